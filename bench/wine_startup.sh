#!/usr/bin/env bash
# bunzora.exe's start-up to its first idle moment (every window shown and
# painted) under Wine, against a plain Qt program with the same controls,
# texts and fonts built the same way (static Qt for Windows, MinGW-w64): both
# timed as whole processes, in alternating order, on one private X server with
# a warm wineserver. Prints each median and the ratio; the ratio is the cost
# of the program's own start-up work, Wine's loader being the same for both.
#
#   bench/wine_startup.sh [RUNS]      (default 15)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-15}
build=$root/build-windows-bench
"$root/scripts/build-windows.sh" "$build" -DBUILD_TESTING=ON -DBUNZORA_BENCH=ON >/dev/null

if [ -z "${DISPLAY:-}" ] || [ "${BUNZORA_ON_XVFB:-}" != 1 ]; then
  exec env BUNZORA_ON_XVFB=1 "$root/tests/gui/on-xvfb.sh" "$0" "$@"
fi
# shellcheck source=../tests/winqt/wine-env.sh
. "$root/tests/winqt/wine-env.sh" "$build/wine-prefix"
"$wine" wineboot --init >/dev/null 2>&1 || true
"$server" -p30 &  # stays up between the runs
trap '"$server" -k 2>/dev/null || true' EXIT
work=$(mktemp -d)
trap '"$server" -k 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$build/bench/bench_startup_bunzora.exe" "$build/bench/bench_startup_plain.exe" "$work/"

timed() {  # whole-process milliseconds
  local start end
  start=$(date +%s%N)
  "$wine" "$work/$1" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

timed bench_startup_plain.exe >/dev/null  # warm the caches once
: >"$work/bunzora.ms"
: >"$work/plain.ms"
for i in $(seq "$runs"); do
  if ((i % 2)); then
    timed bench_startup_bunzora.exe >>"$work/bunzora.ms"
    timed bench_startup_plain.exe >>"$work/plain.ms"
  else
    timed bench_startup_plain.exe >>"$work/plain.ms"
    timed bench_startup_bunzora.exe >>"$work/bunzora.ms"
  fi
done
b=$(median <"$work/bunzora.ms")
p=$(median <"$work/plain.ms")
awk -v b="$b" -v p="$p" -v n="$runs" 'BEGIN {
  printf "start-up under Wine to the first idle, median of %d: bunzora.exe %.0f ms, plain Qt program %.0f ms, %.2fx\n", n, b, p, b / p }'
