#!/usr/bin/env bash
# The test build of a machine that has not built the Qt for Windows: this
# source tree configured into a scratch folder with an empty cache. The window
# program's tests under Wine must then be one test, which CTest reports as
# skipped (not failed) with its one-line hint, and the configure step must say
# the same hint.
#
#   no_cache_test.sh SOURCE_DIR
set -euo pipefail
source=${1:?usage: no_cache_test.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "no_cache_test: $*" >&2
  exit 1
}

if ! BUNZORA_CACHE=$work/cache cmake -S "$source" -B "$work/build" -DBUILD_TESTING=ON \
  >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  fail "configuring without the cached Qt failed"
fi
hint="the window program's tests under Wine need the Qt for Windows: scripts/build-windows.sh"
grep -qF -- "-- $hint" "$work/configure.log" || fail "the configure step did not print the hint"

# This folder's tests in that build: the skip and this check, nothing else.
listed=$(ctest --test-dir "$work/build" -N -R '^winqt\.' | sed -n 's/^ *Test *#[0-9]*: //p' | sort | tr '\n' ' ')
[ "$listed" = "winqt.no_cache winqt.unavailable " ] || fail "the tests under Wine without the Qt are: $listed"

status=0
ctest --test-dir "$work/build" -R '^winqt\.unavailable$' -V >"$work/run.log" 2>&1 || status=$?
cat "$work/run.log"
((status == 0)) || fail "ctest ended with $status"
grep -qE 'winqt\.unavailable .*Skipped' "$work/run.log" || fail "winqt.unavailable was not reported as skipped"
# What the test printed (CTest puts the test's number before each line; the
# command line it also shows holds the hint in quotes).
printed=$(grep -E '^[0-9]+: winqt: skipped: ' "$work/run.log" || true)
[ "$(printf '%s\n' "$printed" | grep -c .)" = 1 ] || fail "the skip did not print its hint in one line"
grep -qF "winqt: skipped: $hint" <<<"$printed" || fail "the skip's hint is not the configure step's"
echo "no_cache_test: without the Qt for Windows, winqt.unavailable is skipped with its hint"
