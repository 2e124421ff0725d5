# Cross-builds for 64-bit ARM Debian (arm64) on an x86-64 Debian machine with
# crossbuild-essential-arm64, the arm64 libraries (multiarch) and
# qemu-user-static: scripts/cross.sh arm64 installs them and uses this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# moc, uic and rcc are the build machine's own (qt6-base-dev-tools).
set(QT_HOST_PATH /usr)
# Build-time programs (the picture packer) and the tests run under emulation.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# pkg-config reads the target's .pc files, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
