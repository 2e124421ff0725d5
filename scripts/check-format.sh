#!/usr/bin/env bash
# Fails when a C++ file differs from .clang-format, naming the files.
# scripts/check-format.sh --fix rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(find app main controls data online about tests bench fuzz tools \
    -name '*.cpp' -o -name '*.h' | sort)

if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi

differing=()
for file in "${files[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || differing+=("$file")
done
if ((${#differing[@]})); then
    echo "These files differ from .clang-format (scripts/check-format.sh --fix rewrites them):"
    printf '  %s\n' "${differing[@]}"
    exit 1
fi
echo "All ${#files[@]} C++ files follow .clang-format."
