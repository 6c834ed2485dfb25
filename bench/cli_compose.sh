#!/usr/bin/env bash
# bunzora-cli compose of a 1 MB explanation, timed against a plain
# "iconv -f UTF-8 -t CP932" of the same text: two whole processes, each with
# its own start, whose output goes to /dev/null, timed by hyperfine in the
# same run. Prints one row in the table of bench/run: the ratio of compose to
# iconv (the median of the rounds below); the goal is at most 1.5. hyperfine's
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

# The two are timed in rounds, one right after the other, and each round
# gives the ratio of their medians: the machine's speed drifts over a run of
# several seconds (other work, the host of a virtual machine), and a ratio of
# two commands timed seconds apart takes the drift for a difference between
# them. The row gives the median of the rounds' ratios, with the medians of
# the times over all rounds; the log has every round.
log=$builddir/bench.log
rounds=${CLI_BENCH_ROUNDS:-15}
runs=${CLI_BENCH_RUNS:-10}
ratios=()
: >"$work/all.csv"
for ((r = 1; r <= rounds; ++r)); do
  hyperfine -N --warmup 3 --runs "$runs" --export-csv "$work/times.csv" \
    -n cli "$cli compose --name Bench --explanation $work/explanation.txt" \
    -n iconv "iconv -f UTF-8 -t CP932 $work/explanation.txt" >>"$log" 2>&1
  # CSV: command,mean,stddev,median,user,system,min,max
  tail -n +2 "$work/times.csv" >>"$work/all.csv"
  ratios+=("$(awk -F, '$1 == "cli" { c = $4 } $1 == "iconv" { i = $4 } END { print c / i }' "$work/times.csv")")
done
echo "cli/iconv by round: ${ratios[*]}" >>"$log"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio=$(printf '%s\n' "${ratios[@]}" | median)
measure=$(awk -F, '$1 == "cli" { print $4 }' "$work/all.csv" | median)
iconv=$(awk -F, '$1 == "iconv" { print $4 }' "$work/all.csv" | median)
awk -v m="$measure" -v b="$iconv" -v ratio="$ratio" -v size="$bytes" 'BEGIN {
  goal = 1.5
  printf "%-34s %10s  %-30s %10s  %6.2fx  %-14s %s\n",
         sprintf("cli compose, %.1f MB explanation", size / 1048576), sprintf("%.2f ms", m * 1e3),
         "iconv -t CP932, same text", sprintf("%.2f ms", b * 1e3),
         ratio, sprintf("cost <= %.2fx", goal), ratio <= goal ? "PASS" : "MISS"
}' | tee -a "$log"
