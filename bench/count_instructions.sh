#!/usr/bin/env bash
# Counts the instructions that linkdiff and `LC_ALL=C wc -w` execute on the
# same generated netlist pairs, with valgrind's callgrind, and prints them per
# byte of input. Unlike a time, the count is the same on a busy machine as on
# a quiet one: it shows what a change to the code costs or saves, whatever
# else runs. The count covers every thread of the program.
#
#   bench/count_instructions.sh [LINKDIFF]
#
# Settings from the environment, as for run_linkdiff.sh:
#   SHAPES  shapes to count (default: board components bigparts joined
#           shuffled absorbed)
#   SIZES   pairs per file (default: 400k; callgrind runs some fifty times
#           slower than the program)
#   BUILD, GEN  as for run_linkdiff.sh
set -uo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
bench_root=$(dirname "$bench_dir")
# shellcheck source=timing.sh
source "$bench_dir/timing.sh"

if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed" >&2
  exit 1
fi

SIZES=${SIZES:-"400k"}
setup_comparer "$@"

# The instructions that callgrind counts for one run of "$@".
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

echo "linkdiff: $linkdiff"
printf '%-11s %9s %11s %13s %13s %9s %9s\n' shape pairs bytes linkdiff_ins wc_ins \
  linkdiff/B wc/B
failed=0
for shape in $SHAPES; do
  for size in $SIZES; do
    if ! diff_inputs "$shape" "$size"; then
      failed=1
      continue
    fi
    bytes=$(cat "$test_file" "$ref_file" | wc -c)
    l=$(instructions "$linkdiff" "${shape_options[@]}" "$test_file" "$ref_file")
    w=$(LC_ALL=C instructions wc -w "$test_file" "$ref_file")
    if [ -z "$l" ] || [ -z "$w" ]; then
      echo "$shape $size: callgrind gave no count" >&2
      failed=1
      continue
    fi
    printf '%-11s %9s %11s %13s %13s %9s %9s\n' "$shape" "$(count_of "$size")" "$bytes" "$l" "$w" \
      "$(ratio "$l" "$bytes")" "$(ratio "$w" "$bytes")"
  done
done
exit "$failed"
