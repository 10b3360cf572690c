#!/usr/bin/env bash
# Times linkdiff on the generated netlist pairs against `LC_ALL=C wc -w` on
# the same two files, and prints per shape and size both times, their ratio
# and the growth of each program's time per doubling of the input (the bytes
# of both files).
#
#   bench/run_linkdiff.sh [LINKDIFF]
#
# Without LINKDIFF a release build is made in build/bench. The inputs are
# generated into bench/data/diff/ and kept for later runs; a report that does
# not list what the generator predicts is kept in bench/out/. Several runs
# may share the tree at once (each works in a folder of its own), but their
# times then disturb each other. Settings from the environment:
#   SHAPES  shapes to run (default: board components bigparts joined
#           shuffled absorbed manynets; manynets is compared with -l)
#   SIZES   pairs per file (default: 400k 1M 2M 4M)
#   RUNS    rounds, each of which runs linkdiff and then wc -w once on
#           every size of a shape in turn; the fastest run of each counts
#           (default: 3)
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
echo "growth: per doubling of the input (the bytes of both files)"
printf '%-11s %9s %11s %9s %7s %7s %9s %10s %7s %7s  %s\n' \
  shape pairs linkdiff_s wc_s ratio growth wc_growth med_growth cpu_s rss_MB report
failed=0
missed=()
for shape in $SHAPES; do
  # First each size's inputs and one run that writes the report, to compare
  # its sections with the check.
  sizes=() pairs=() bytes=() tests=() refs=() verdicts=()
  set_shape_options "$shape"
  for size in $SIZES; do
    n=$(count_of "$size")
    if ! diff_inputs "$shape" "$size"; then
      failed=1
      continue
    fi
    report=$work/$shape-$size.report
    "$linkdiff" "${shape_options[@]}" "-o$report" "$test_file" "$ref_file" 2>/dev/null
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
    sizes+=("$size")
    pairs+=("$n")
    bytes+=("$(( $(wc -c < "$test_file") + $(wc -c < "$ref_file") ))")
    tests+=("$test_file")
    refs+=("$ref_file")
    verdicts+=("$verdict")
  done

  # Then every size of the shape in each round, so that the times that a
  # growth figure divides are taken in the same stretches of the machine's
  # load, as are the two of a ratio.
  best=() best_wc=() best_cpu=() times=()
  for ((round = 0; round < RUNS; round++)); do
    for i in "${!sizes[@]}"; do
      [ "${best[i]:-}" != FAILED ] || continue
      read -r t w cpu < <(RUNS=1 ok_statuses="0 2" interleaved_best "$linkdiff" "${shape_options[@]}" "${tests[i]}" "${refs[i]}" \
                        -- env LC_ALL=C wc -w "${tests[i]}" "${refs[i]}")
      if [ "$t" = FAILED ]; then
        best[i]=FAILED
        failed=1
        continue
      fi
      times[i]="${times[i]:-} $t"
      if [ -z "${best[i]:-}" ] || greater "${best[i]}" "$t"; then
        best[i]=$t
        best_cpu[i]=$cpu
      fi
      if [ -z "${best_wc[i]:-}" ] || greater "${best_wc[i]}" "$w"; then best_wc[i]=$w; fi
    done
  done

  for i in "${!sizes[@]}"; do
    t=${best[i]}
    w=${best_wc[i]:--}
    if [ "$t" = FAILED ]; then
      printf '%-11s %9s  linkdiff failed\n' "$shape" "${pairs[i]}"
      continue
    fi
    r=$(ratio "$t" "$w")
    g=-
    gw=-
    gm=-
    if [ "$i" -gt 0 ]; then
      g=$(growth "$t" "${best[i - 1]}" "${bytes[i]}" "${bytes[i - 1]}")
      gw=$(growth "$w" "${best_wc[i - 1]:--}" "${bytes[i]}" "${bytes[i - 1]}")
      [ "${best[i - 1]}" = FAILED ] ||
        gm=$(median_growth "${times[i]}" "${times[i - 1]}" "${bytes[i]}" "${bytes[i - 1]}")
    fi
    m=$(peak_memory_mb "$linkdiff" "${shape_options[@]}" "${tests[i]}" "${refs[i]}")
    printf '%-11s %9s %11s %9s %7s %7s %9s %10s %7s %7s  %s\n' \
      "$shape" "${pairs[i]}" "$t" "$w" "$r" "$g" "$gw" "$gm" "${best_cpu[i]}" "$m" "${verdicts[i]}"
    if greater "$r" 1; then missed+=("$shape: ratio $r at ${sizes[i]}"); fi
    if greater "$g" 2.1; then missed+=("$shape: growth $g at ${sizes[i]}"); fi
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
