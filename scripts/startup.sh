#!/usr/bin/env bash
# Builds the English edition as released (preset bench) and prints its fresh
# start's time to map and peak memory against the bare Qt window of
# bench/qt-floor.cpp, with the load average they were measured under.
# Arguments go to bench/startup, for instance --runs 30, --cases fresh,stale
# with --stale-program, or --callgrind FOLDER for instruction counts.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh bench
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake --preset bench "${launcher[@]}" >/dev/null
cmake --build --preset bench --target vallumo_en >/dev/null
exec /usr/bin/python3 bench/startup --cases fresh --program build/bench/english/Vallumo "$@"
