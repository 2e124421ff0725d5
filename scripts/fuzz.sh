#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan, UBSan) and runs each over its
# corpus for a bounded time: FUZZ_SECONDS each (default 20). Inputs that once
# crashed a target live in fuzz/regressions/<target>/ and are replayed first;
# a target with fuzz/dictionaries/<target>.dict fuzzes with that dictionary.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
for corpus in fuzz/corpus/*/; do
    name=$(basename "$corpus")
    target=build/fuzz/fuzz/fuzz_$name
    [ -x "$target" ] || { echo "no fuzz target for corpus $name"; status=1; continue; }
    if [ -d "fuzz/regressions/$name" ]; then
        echo "== fuzz_$name: replaying regressions"
        "$target" -runs=0 "fuzz/regressions/$name"/* || status=1
    fi
    echo "== fuzz_$name: ${seconds}s"
    dict=()
    [ -f "fuzz/dictionaries/$name.dict" ] && dict=(-dict="fuzz/dictionaries/$name.dict")
    mkdir -p "$work/$name"
    cp "$corpus"/* "$work/$name"/
    "$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 "${dict[@]}" \
        -artifact_prefix="$work/" -print_final_stats=1 "$work/$name" 2>"$work/$name.log" \
        || { status=1; tail -n 40 "$work/$name.log"; ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* 2>/dev/null; }
    grep -E '^stat::number_of_executed_units' "$work/$name.log" || true
done
exit $status
