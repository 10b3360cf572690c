#!/usr/bin/env bash
# Times linkdiff on the generated netlist pairs against `LC_ALL=C wc -w` on
# the same two files, and prints per shape and size both times, their ratio
# and the growth of linkdiff's time per doubling of the size.
#
#   bench/run_linkdiff.sh [LINKDIFF]
#
# Without LINKDIFF a release build is made in build/bench. The inputs are
# generated into bench/data/diff/ and kept for later runs; a report that does
# not list what the generator predicts is kept in bench/out/. Several runs
# may share the tree at once (each works in a folder of its own), but their
# times then disturb each other. Settings from the environment:
#   SHAPES  shapes to run (default: board components bigparts joined
#           shuffled absorbed)
#   SIZES   pairs per file (default: 400k 1M 2M 4M)
#   RUNS    rounds of one run of each command, taken in turn; the fastest
#           run of each counts (default: 3)
#   BUILD   the build directory (default: build/bench)
#   GEN     a gen_netlists to use instead of building one
# Targets: linkdiff/wc at most 1 on every shape and size, growth per doubling
# at most 2.1.
# A missed target is reported, not an error; the exit status is 1 only when
# a run failed (linkdiff exit status 1) or a report does not list what the
# generator's check predicts.
set -uo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
bench_root=$(dirname "$bench_dir")
# shellcheck source=timing.sh
source "$bench_dir/timing.sh"

SIZES=${SIZES:-"400k 1M 2M 4M"}
setup_comparer "$@"

describe_machine
echo "linkdiff: $linkdiff"
printf '%-11s %9s %11s %9s %7s %7s %7s %7s  %s\n' shape pairs linkdiff_s wc_s ratio growth cpu_s rss_MB report
failed=0
missed=()
for shape in $SHAPES; do
  prev_t=""
  prev_n=""
  for size in $SIZES; do
    n=$(count_of "$size")
    if ! diff_inputs "$shape" "$size"; then
      failed=1
      continue
    fi

    # One run that writes the report, to compare its sections with the check.
    report=$work/$shape-$size.report
    "$linkdiff" "-o$report" "$test_file" "$ref_file" 2>/dev/null
    status=$?
    if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
      printf '%-11s %9s  linkdiff failed with exit status %s\n' "$shape" "$n" "$status"
      failed=1
      continue
    fi
    verdict=ok
    if ! cmp -s <(grep '^report\.' "$stats") <(awk -f "$bench_dir/report_sections.awk" "$report"); then
      verdict="MISMATCH (report kept in bench/out/)"
      cp "$report" "$out/"
      failed=1
    fi

    read -r t w cpu < <(ok_statuses="0 2" interleaved_best "$linkdiff" "$test_file" "$ref_file" \
                      -- env LC_ALL=C wc -w "$test_file" "$ref_file")
    [ "$t" != FAILED ] || failed=1
    r=$(ratio "$t" "$w")
    g=$(growth "$t" "$prev_t" "$n" "$prev_n")
    m=$(peak_memory_mb "$linkdiff" "$test_file" "$ref_file")
    printf '%-11s %9s %11s %9s %7s %7s %7s %7s  %s\n' "$shape" "$n" "$t" "$w" "$r" "$g" "$cpu" "$m" "$verdict"
    if greater "$r" 1; then missed+=("$shape: ratio $r at $size"); fi
    if greater "$g" 2.1; then missed+=("$shape: growth $g at $size"); fi
    prev_t=$t
    prev_n=$n
  done
done

echo "load average at the end: $(load_average)"
if [ ${#missed[@]} -eq 0 ]; then
  echo "targets: all met (ratio <= 1, growth <= 2.1)"
else
  echo "targets missed:"
  printf '  %s\n' "${missed[@]}"
fi
[ "$failed" -eq 0 ] || echo "some runs failed: see above"
exit "$failed"
