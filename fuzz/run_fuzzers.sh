#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs both at once for
# SECONDS each (default 60), with their dictionaries, starting from the seed
# corpus in fuzz/corpus/. New inputs that the fuzzers find stay in
# build/fuzz/corpus/, outside the tree; they are kept between runs there.
#
# A finding (a property broken, a crash, a sanitizer report, a leak, a
# timeout) fails the run, and libFuzzer keeps its input as
# fuzz/corpus/TARGET/finding-crash-<sha1> (or finding-leak-..., and so on):
# from then on the test suite's corpus replay runs it, so commit it with the
# fix.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

targets=(linkdiff linkport)
pids=()
for target in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus/$target"
  build/fuzz/fuzz/fuzz_$target -dict="fuzz/$target.dict" -max_len=8192 -timeout=25 \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="fuzz/corpus/$target/finding-" \
    "build/fuzz/corpus/$target" "fuzz/corpus/$target" >"build/fuzz/fuzz_$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log=build/fuzz/fuzz_$target.log
  if wait "${pids[$i]}"; then
    echo "fuzz_$target: no finding in ${seconds}s"
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || true
    grep -E '^stat::number_of_executed_units' "$log" || true
  else
    status=1
    echo "fuzz_$target: FINDING (log: $log)"
    grep -E '^finding:|ERROR:|SUMMARY:' "$log" || tail -n 30 "$log"
    grep -E 'Test unit written to' "$log" || true
  fi
done
exit "$status"
