#!/usr/bin/env bash
# Builds the Debian package of one commit twice and checks that the two
# packages are byte-identical: the same SOURCE_DATE_EPOCH (the commit's time),
# but two folders of different depth, two time zones, two umasks and two
# locales. Each build is the release preset, configured with the flags of a
# Debian package build (scripts/buildflags.sh) and built from a clean export
# of the commit, then packed with `cpack -G DEB`.
#
#   scripts/reproducible.sh [commit]     (default HEAD; uncommitted edits are not built)
#
# The compiler cache is off: a cached object would hide a compiler output that
# depends on the build. Exit status 77: not a git checkout, nothing checked.
set -euo pipefail

source=$(cd "$(dirname "$0")/.." && pwd)
commit=${1:-HEAD}
if ! git -C "$source" rev-parse --verify -q "$commit^{commit}" >/dev/null; then
    echo "not a git checkout, or no commit $commit: nothing to check" >&2
    exit 77
fi
epoch=$(git -C "$source" log -1 --format=%ct "$commit")

scratch=$(mktemp -d --tmpdir vallumo-reproducible.XXXXXX)
trap 'chmod -R u+rwX "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT

# The first build runs in the plain C locale, the second in a UTF-8 one.
second_locale=C.UTF-8
if locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    second_locale=de_DE.UTF-8
fi

# build <folder> <time zone> <umask> <locale>
build() {
    local folder=$1
    mkdir -p "$folder"
    (
        umask "$3"
        export TZ=$2 LC_ALL=$4 LANG=$4 SOURCE_DATE_EPOCH=$epoch CCACHE_DISABLE=1
        unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER CMAKE_GENERATOR
        git -C "$source" archive --format=tar "$commit" | tar -x -C "$folder"
        cd "$folder"
        # The flags of a Debian package build, as the package is made.
        . "$source/scripts/buildflags.sh"
        cmake --preset release >/dev/null
        cmake --build --preset release >/dev/null
        cd build/release
        cpack -G DEB >/dev/null
    )
}

start=$SECONDS
one=$scratch/one
two=$scratch/the/second/build/folder
# POSIX zone rules need no time zone data: UTC, and 14 hours east of it.
build "$one" UTC0 022 C
build "$two" LINT-14 077 "$second_locale"

packages_one=("$one"/build/release/vallumo_*.deb)
packages_two=("$two"/build/release/vallumo_*.deb)
if [ ${#packages_one[@]} -ne 1 ] || [ ${#packages_two[@]} -ne 1 ] \
    || [ "$(basename "${packages_one[0]}")" != "$(basename "${packages_two[0]}")" ]; then
    echo "the two builds made different packages: ${packages_one[*]} / ${packages_two[*]}" >&2
    exit 1
fi

if cmp -s "${packages_one[0]}" "${packages_two[0]}"; then
    echo "reproducible: $(basename "${packages_one[0]}")" \
        "$(sha256sum <"${packages_one[0]}" | cut -d' ' -f1)" \
        "(SOURCE_DATE_EPOCH=$epoch, $((SECONDS - start)) s)"
    exit 0
fi

echo "the two packages differ" >&2
if command -v diffoscope >/dev/null; then
    diffoscope "${packages_one[0]}" "${packages_two[0]}" >&2 || true
else
    diff <(dpkg-deb --info "${packages_one[0]}"; dpkg-deb --contents "${packages_one[0]}") \
         <(dpkg-deb --info "${packages_two[0]}"; dpkg-deb --contents "${packages_two[0]}") >&2 || true
    for part in control.tar.xz data.tar.xz; do
        ar p "${packages_one[0]}" "$part" | cmp - <(ar p "${packages_two[0]}" "$part") >&2 || true
    done
fi
exit 1
