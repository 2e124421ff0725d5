# Cross-builds for IBM Z Debian (s390x), a big-endian machine, on an x86-64
# Debian machine with crossbuild-essential-s390x, the s390x libraries
# (multiarch) and qemu-user-static: scripts/cross.sh s390x installs them and
# uses this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
# moc, uic and rcc are the build machine's own (qt6-base-dev-tools).
set(QT_HOST_PATH /usr)
# Build-time programs (the picture packer) and the tests run under emulation.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-s390x-static)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# pkg-config reads the target's .pc files, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/s390x-linux-gnu/pkgconfig:/usr/share/pkgconfig)
