#!/usr/bin/env bash
# Cross-builds Vallumo for another Debian architecture on an x86-64 Debian
# machine, runs the test suite there under user-mode emulation (qemu-user)
# and makes that architecture's Debian package:
#
#   scripts/cross.sh arm64     64-bit ARM
#   scripts/cross.sh s390x     IBM Z, big-endian
#
# 1. installs what it needs: the host's test tools (scripts/setup.sh test),
#    the cross compilers, qemu-user-static, and the target's libraries
#    through Debian's multiarch; this is the only place that adds the
#    foreign architecture to dpkg (dpkg --add-architecture);
# 2. builds the release (build/cross-<arch>/release, with the target's flags
#    of a Debian package build: scripts/buildflags.sh) and the tests
#    (build/cross-<arch>/dev) with cmake/toolchains/<arch>.cmake;
# 3. runs the suite under the emulator on the offscreen platform, with the
#    whole-program checks on a display (AT-SPI on Xvfb, Wayland in a nested
#    Weston); what cannot run under emulation is left out with its reason
#    printed;
# 4. packs build/cross-<arch>/release/vallumo_<version>_<arch>.deb and checks
#    it as the host's package is checked: lintian, hardening-check, and
#    `file` naming the target machine for every executable.
#
# CROSS_STEPS (default "install build test pack") picks steps; JOBS the
# parallel build jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:-}
case "$arch" in
    arm64) triplet=aarch64-linux-gnu; qemu=qemu-aarch64-static; machine='ARM aarch64' ;;
    s390x) triplet=s390x-linux-gnu; qemu=qemu-s390x-static; machine='IBM S/390' ;;
    *) echo "usage: $0 arm64|s390x" >&2; exit 2 ;;
esac
steps=" ${CROSS_STEPS:-install build test pack} "
jobs=${JOBS:-$(nproc)}
build=build/cross-$arch
toolchain=$PWD/cmake/toolchains/$arch.cmake
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

step() { [[ $steps == *" $1 "* ]]; }
say() { printf '\n== %s (%s)\n' "$1" "$arch"; }

if step install; then
    say "installing"
    bash scripts/setup.sh test
    if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
    fi
    host=(crossbuild-essential-"$arch" qemu-user-static dpkg-dev file lintian devscripts
          weston qt6-wayland python3-xlib)
    # libicu-dev for the currency-name packer, which is built for the target
    # and run through the emulator like the picture packer; libxcb1-dev for
    # the session-bus check's X types (the library itself is loaded on demand).
    target=(qt6-base-dev libgl-dev libcurl4-openssl-dev libpng-dev zlib1g-dev libxcb1-dev
            libcpp-httplib-dev libssl-dev qt6-wayland libicu-dev)
    missing=()
    for package in "${host[@]}" "${target[@]/%/:$arch}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        "${sudo_cmd[@]}" apt-get update -q
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" \
            apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
fi

if step build; then
    say "building the release and the tests"
    # The presets' settings, in folders of their own and with the cross
    # toolchain; ccache, when CMAKE_CXX_COMPILER_LAUNCHER says so, works as
    # with the host's builds.
    # The release is what the pack step packs: configured with the flags of
    # a Debian package build for the target architecture.
    (
        export DEB_HOST_ARCH=$arch
        . scripts/buildflags.sh
        cmake --preset release -B "$build/release" --toolchain "$toolchain" >/dev/null
    )
    cmake --build "$build/release" --parallel "$jobs"
    cmake --preset dev -B "$build/dev" --toolchain "$toolchain" >/dev/null
    cmake --build "$build/dev" --parallel "$jobs"
fi

if step test; then
    say "running the suite under $qemu"
    # The test presets' settings, with more time: emulation runs the code
    # several times slower. The tests that cannot run under the emulator
    # report themselves skipped, with the reason: the two that build the
    # project again for the host, and the four that start child processes
    # with QProcess (cmake, cpack, dpkg-deb, lintian, the built program):
    # Qt 6.4 asks clone() for a pidfd (CLONE_PIDFD) once its probe,
    # waitid(P_PIDFD), reached the host's kernel, and Debian 12's qemu-user
    # (7.2) rejects that clone with EINVAL. The pack step below makes and
    # checks this architecture's package instead. The AT-SPI, Orca and
    # Wayland checks start the program through the emulator.
    echo "Skipped under the emulator, each with its reason in its output:"
    echo "- build_default_generator, package_reproducible: they build for the host."
    echo "- test_install, test_package, test_program, test_program_refresh: qemu-user"
    echo "  cannot start the child processes they start (clone with CLONE_PIDFD)."
    ctest --test-dir "$build/dev" --output-on-failure --parallel "$jobs" --timeout 1200
fi

if step pack; then
    say "packing"
    rm -f "$build"/release/vallumo_*.deb
    (cd "$build/release" && DEB_HOST_ARCH=$arch cpack -G DEB)
    package=$(ls "$build"/release/vallumo_*_"$arch".deb)
    echo "$package"
    [ "$(dpkg-deb --field "$package" Architecture)" = "$arch" ]
    lintian --fail-on error,warning --display-info --pedantic "$package"
    unpacked=$(mktemp -d)
    trap 'rm -rf "$unpacked"' EXIT
    dpkg-deb --extract "$package" "$unpacked"
    for program in "$unpacked"/usr/lib/vallumo/*/Vallumo; do
        description=$(file -b "$program")
        echo "${program#"$unpacked"}: $description"
        if [[ $description != *"$machine"* ]]; then
            echo "not an executable for $machine" >&2
            exit 1
        fi
        hardening-check --nocfprotection "$program"
    done
    echo "made $package"
fi
