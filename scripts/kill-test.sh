#!/usr/bin/env bash
# Kills saves at random moments on every path a save takes (rename, hard link,
# read-only folder, sticky folder, settings store) and checks that no target
# is torn without a whole backup, that no file under a backup's name holds a
# partial copy, and that a later save removes the temporary files the kills
# left (tests/files/save_kill_test.cpp).
#
#   scripts/kill-test.sh [ROUNDS [SIZE_MB [FOLDER]]]
#
# ROUNDS kills of each kind (default 200), files of SIZE_MB megabytes
# (default 8), in a temporary folder under FOLDER (default $TMPDIR or /tmp).
# FOLDER may be a small full file system (a tmpfs of a few file sizes): saves
# refused there for want of room are right, and rounds where the old content
# itself does not fit are counted apart; no target may still be torn without
# a whole backup.
# Run as root to include the kinds saved by another user. Builds into build/
# (BUILD_DIR to change), configuring it first when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [[ ! -f $build/CMakeCache.txt ]] || ! grep -q '^BUILD_TESTING:BOOL=ON' "$build/CMakeCache.txt"; then
  ./scripts/install-deps.sh --test
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
fi
cmake --build "$build" --target save_kill_test --parallel 2 >/dev/null
exec "$build/tests/files/save_kill_test" "${1:-200}" "${2:-8}" ${3:+"$3"}
