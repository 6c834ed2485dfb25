#!/usr/bin/env bash
# bunzora-cli compose of a 1 MB explanation, timed against a plain
# "iconv -f UTF-8 -t CP932" of the same text plus the start of a process
# that loads Qt Core and does nothing (the start-up any Qt Core program pays,
# which iconv does not). All are whole processes whose output goes to
# /dev/null, timed by hyperfine in the same run. Prints one row in the table
# of bench/run: the median of compose against the sum of the two medians;
# the goal is at most 1.5 times that. The ratio to iconv alone goes to the
# log with the details.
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

# A process that loads Qt Core and returns.
printf '%s\n' '#include <QString>' 'int main(int argc, char**) { return QString::number(argc).size() - 1; }' \
  >"$work/qtstart.cpp"
c++ -O2 -fPIC "$work/qtstart.cpp" $(pkg-config --cflags --libs Qt6Core) -o "$work/qtstart"

# The commands must succeed on the text before they are timed.
"$cli" compose --name Bench --explanation "$work/explanation.txt" >/dev/null
iconv -f UTF-8 -t CP932 "$work/explanation.txt" >/dev/null
"$work/qtstart"

log=$builddir/bench.log
hyperfine -N --warmup 5 --runs "${CLI_BENCH_RUNS:-60}" --export-csv "$work/times.csv" \
  -n cli "$cli compose --name Bench --explanation $work/explanation.txt" \
  -n iconv "iconv -f UTF-8 -t CP932 $work/explanation.txt" \
  -n qtstart "$work/qtstart" >>"$log" 2>&1

# CSV: command,mean,stddev,median,user,system,min,max
median() { awk -F, -v name="$1" '$1 == name { print $4 }' "$work/times.csv"; }
measure=$(median cli)
iconv=$(median iconv)
qtstart=$(median qtstart)
awk -v m="$measure" -v i="$iconv" -v q="$qtstart" 'BEGIN {
  printf "cli compose %.2f ms, iconv %.2f ms (ratio %.2fx), Qt Core start %.2f ms\n", m * 1e3, i * 1e3, m / i, q * 1e3
}' >>"$log"
awk -v m="$measure" -v b="$(awk -v i="$iconv" -v q="$qtstart" 'BEGIN { print i + q }')" -v size="$bytes" 'BEGIN {
  ratio = m / b; goal = 1.5
  printf "%-34s %10s  %-30s %10s  %6.2fx  %-14s %s\n",
         sprintf("cli compose, %.1f MB explanation", size / 1048576), sprintf("%.2f ms", m * 1e3),
         "iconv same text + Qt Core start", sprintf("%.2f ms", b * 1e3),
         ratio, sprintf("cost <= %.2fx", goal), ratio <= goal ? "PASS" : "MISS"
}'
