#!/usr/bin/env bash
# Sets up, builds both editions and starts the English one. The release
# preset fetches the rates from the European Central Bank's daily feed.
# VALLUMO_EDITION=german starts the German edition instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh run
cmake --preset release >/dev/null
cmake --build --preset release
exec "build/release/${VALLUMO_EDITION:-english}/Vallumo" "$@"
