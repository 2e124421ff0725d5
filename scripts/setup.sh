#!/usr/bin/env bash
# Installs, when missing, the Debian packages that one kind of work needs:
#   setup.sh run     build and run the program (the default)
#   setup.sh test    also the test suite, the sanitizer build and the fuzzers
#   setup.sh bench   also the benchmarks and the start-up measurement
set -euo pipefail

run=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
    libcurl4-openssl-dev libpng-dev zlib1g-dev libxcb1-dev ca-certificates
    fonts-liberation fonts-dejavu-core fonts-wine
    iso-codes libicu-dev
)
test=(
    libcpp-httplib-dev libssl-dev
    clang libclang-rt-14-dev clang-format
    desktop-file-utils appstream file
    python3-pyatspi at-spi2-core dbus xvfb xauth xdotool orca
    weston qt6-wayland python3-xlib
    lintian devscripts
)
bench=(
    libbenchmark-dev
    xvfb xauth python3-xlib
    valgrind
)

case "${1:-run}" in
    run) packages=("${run[@]}") ;;
    test) packages=("${run[@]}" "${test[@]}") ;;
    bench) packages=("${run[@]}" "${test[@]}" "${bench[@]}") ;;
    *) echo "usage: $0 [run|test|bench]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
