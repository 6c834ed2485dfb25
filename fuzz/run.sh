#!/usr/bin/env bash
# Builds the fuzz targets with clang as libFuzzer programs, with the libraries
# they test (readme, sjis, profile, bunzora-cli's text and JSON) built with the same AddressSanitizer,
# UndefinedBehaviorSanitizer and coverage flags, and runs each target for the
# given number of seconds, two at a time (the machine has two cores).
#
#   fuzz/run.sh SECONDS [--merge] [TARGET...]
#
#   SECONDS   how long each target runs
#   --merge   afterwards, add the new inputs that reach new code to the kept
#             corpus fuzz/corpus/<target>/ (keep it small: review before
#             committing)
#   TARGET    read, codec, profile, compose, cli_json, cli_utf8, safefile,
#             draft, exeinfo (default: all)
#
# Environment: BUILD_DIR (default build-fuzz in the repository, ignored by
# git), JOBS (fuzzers at once, default 2).
#
# Each run works on a copy of the kept corpus in $BUILD_DIR/work/<target>, so
# the repository is not touched unless --merge is given. A crash is written to
# $BUILD_DIR/crashes/<target>/; copy it into fuzz/corpus/<target>/ so that the
# replay test of the normal build runs it from then on. The executions each
# target reached are printed at the end and kept in $BUILD_DIR/summary.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

seconds=${1:?usage: fuzz/run.sh SECONDS [--merge] [TARGET...]}
shift
merge=0
if [[ ${1:-} == --merge ]]; then
  merge=1
  shift
fi
targets=("$@")
((${#targets[@]})) || targets=(read codec profile compose cli_json cli_utf8 safefile draft exeinfo)
build=${BUILD_DIR:-$repo/build-fuzz}
jobs=${JOBS:-2}

# clang with its libFuzzer and sanitizer runtimes, besides the usual packages.
"$repo/scripts/install-deps.sh" clang libclang-rt-14-dev

cxx=$(command -v clang++ || command -v clang++-14 || true)
cc=$(command -v clang || command -v clang-14 || true)
if [[ -z $cxx || -z $cc ]]; then
  echo "clang is needed for the fuzzers (Debian package clang)" >&2
  exit 1
fi

# The build-time table generator runs instrumented too; it keeps its tables
# until it exits, which the leak checker need not hear about.
export ASAN_OPTIONS=detect_leaks=0
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DBUNZORA_SANITIZE=ON -DBUNZORA_FUZZ=ON >/dev/null
# Only the fuzz targets and what they link: the windows are not needed.
cmake --build "$build" --parallel 2 --target "${targets[@]/#/fuzz_}"
unset ASAN_OPTIONS

# Longest input per target. libFuzzer grows its inputs slowly from the kept
# corpus's longest; the codec's fast paths work in blocks and chains that only
# long texts reach, so it gets room for them from the start (len_control=0:
# long inputs from the first run on).
declare -A max_len=([codec]=65536 [exeinfo]=16384)
declare -A len_control=([codec]=0)

run_one() {
  local t=$1 work=$build/work/$t crashes=$build/crashes/$t
  local extra=()
  [[ -n ${max_len[$t]:-} ]] && extra+=(-max_len="${max_len[$t]}")
  [[ -n ${len_control[$t]:-} ]] && extra+=(-len_control="${len_control[$t]}")
  mkdir -p "$work" "$crashes"
  cp -n "$repo/fuzz/corpus/$t/"* "$work/" 2>/dev/null || true
  # A check that fails aborts; ASan and UBSan reports stop the run too.
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=20 -rss_limit_mb=4096 \
      "${extra[@]}" -artifact_prefix="$crashes/" "$work" >"$build/fuzz-$t.log" 2>&1 || true
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-$t.log" | grep -o '[0-9]*$' || echo '?')
  local found
  found=$(find "$crashes" -type f ! -name 'slow-unit-*' | wc -l)  # a slow unit is no failure
  local cov corpus
  cov=$(grep -o 'cov: [0-9]*' "$build/fuzz-$t.log" | tail -1 | grep -o '[0-9]*$' || echo '?')
  corpus=$(find "$work" -type f | wc -l)
  echo "$t: $runs executions in ${seconds}s, coverage $cov, corpus $corpus inputs," \
    "$found crash(es) in $crashes" | tee -a "$build/summary.txt"
  if ((merge)); then
    "$build/fuzz/fuzz_$t" -merge=1 "$repo/fuzz/corpus/$t" "$work" >>"$build/fuzz-$t.log" 2>&1 || true
  fi
}

: >"$build/summary.txt"
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  while (($(jobs -rp | wc -l) >= jobs)); do
    wait -n || true
  done
done
wait
echo "logs: $build/fuzz-<target>.log"
if grep -q ' [1-9][0-9]* crash' "$build/summary.txt"; then
  exit 1
fi
