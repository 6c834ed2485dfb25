#!/usr/bin/env bash
# Kills saves at random moments and checks that every target stays whole and
# that no partial temporary file is left behind (tests/profile/save_kill_test.cpp).
#
#   scripts/kill-test.sh [ROUNDS [SIZE_MB [FOLDER]]]
#
# ROUNDS saves of a readme file and ROUNDS stores of a settings file (default
# 200 each), files of SIZE_MB megabytes (default 8), in a temporary folder
# under FOLDER (default $TMPDIR or /tmp). Builds into build/ (BUILD_DIR to
# change) when it is configured, or configures it first.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [[ ! -f $build/CMakeCache.txt ]]; then
  ./scripts/install-deps.sh
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target save_kill_test --parallel 2 >/dev/null
exec "$build/tests/profile/save_kill_test" "${1:-200}" "${2:-8}" ${3:+"$3"}
