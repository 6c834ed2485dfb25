#!/usr/bin/env bash
# bunzora-cli compose of a 1 MB explanation, timed against a plain
# "iconv -f UTF-8 -t CP932" of the same text: two whole processes, each with
# its own start, whose output goes to /dev/null, timed by hyperfine in the
# same run. Prints one row in the table of bench/run: the median of compose
# against the median of iconv; the goal is at most 1.5 times that. hyperfine's
# details go to the log.
#
#   bench/cli_compose.sh [BUILD_DIR]   (default: build-bench/ beside this folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builddir=$(realpath -m "${1:-$root/build-bench}")

"$root/scripts/install-deps.sh" hyperfine

cmake -S "$root" -B "$builddir" -DCMAKE_BUILD_TYPE=Release -DBUNZORA_BENCH=ON >/dev/null
cmake --build "$builddir" --target bunzora-cli --parallel "${BENCH_JOBS:-2}" >/dev/null
cli=$builddir/bunzora-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# About 1 MB of UTF-8: Japanese and ASCII mixed, as an explanation is
# written; every character has a CP932 code, so iconv converts all of it.
line='■ このソフトはテキストを整形します。Version 1.10 (2024/03/05) ※【注意】 C++Builder 5'
lines=$((1024 * 1024 / $(printf '%s\n' "$line" | wc -c)))
for ((i = 0; i < lines; ++i)); do printf '%s\n' "$line"; done >"$work/explanation.txt"
bytes=$(wc -c <"$work/explanation.txt")

# The commands must succeed on the text before they are timed.
"$cli" compose --name Bench --explanation "$work/explanation.txt" >/dev/null
iconv -f UTF-8 -t CP932 "$work/explanation.txt" >/dev/null

log=$builddir/bench.log
hyperfine -N --warmup 5 --runs "${CLI_BENCH_RUNS:-60}" --export-csv "$work/times.csv" \
  -n cli "$cli compose --name Bench --explanation $work/explanation.txt" \
  -n iconv "iconv -f UTF-8 -t CP932 $work/explanation.txt" >>"$log" 2>&1

# CSV: command,mean,stddev,median,user,system,min,max
median() { awk -F, -v name="$1" '$1 == name { print $4 }' "$work/times.csv"; }
measure=$(median cli)
iconv=$(median iconv)
awk -v m="$measure" -v b="$iconv" -v size="$bytes" 'BEGIN {
  ratio = m / b; goal = 1.5
  printf "%-34s %10s  %-30s %10s  %6.2fx  %-14s %s\n",
         sprintf("cli compose, %.1f MB explanation", size / 1048576), sprintf("%.2f ms", m * 1e3),
         "iconv -t CP932, same text", sprintf("%.2f ms", b * 1e3),
         ratio, sprintf("cost <= %.2fx", goal), ratio <= goal ? "PASS" : "MISS"
}' | tee -a "$log"
