# shellcheck shell=bash
# Sourced by the scripts that make the Debian package, before they configure
# the build they pack:
#
#   . scripts/buildflags.sh        (in the folder of the sources being built)
#
# Exports the compiler and linker flags of a Debian package build as
# dpkg-buildflags gives them, with every hardening feature on
# (DEB_BUILD_MAINT_OPTIONS=hardening=+all unless the caller sets its own:
# Debian 12's defaults leave out immediate binding, which hardening-check
# asks for), for DEB_HOST_ARCH when that is set. CMake takes CXXFLAGS and
# LDFLAGS into a build folder when it first configures it, and
# cmake/VallumoHardening.cmake adds nothing those flags decide. CMake does
# not read CPPFLAGS (-D_FORTIFY_SOURCE=2): they go into CFLAGS and CXXFLAGS,
# as debhelper does for CMake. -ffile-prefix-map maps the current folder away
# in the paths the compiler records, so the package does not depend on where
# it was built. Without dpkg-buildflags nothing is exported, and the build
# hardens itself.
if command -v dpkg-buildflags >/dev/null; then
    export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
    CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
    CFLAGS="$(dpkg-buildflags --get CFLAGS) $CPPFLAGS"
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
    LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
    export CFLAGS CXXFLAGS LDFLAGS
    unset CPPFLAGS
fi
