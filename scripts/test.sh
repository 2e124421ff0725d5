#!/usr/bin/env bash
# Sets up, checks the house style, builds both editions with their tests and
# runs the whole suite: once plainly, once under AddressSanitizer and
# UndefinedBehaviorSanitizer, then every fuzz target for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test

echo "== house style"
bash scripts/check-format.sh

echo "== tests"
cmake --preset dev
cmake --build --preset dev
# The whole suite, with the release builds that the everyday preset leaves out.
ctest --preset all

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset asan

echo "== fuzzing"
FUZZ_SECONDS=${FUZZ_SECONDS:-20} bash scripts/fuzz.sh
