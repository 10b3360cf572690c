#!/usr/bin/env bash
# Times linkport on large generated inputs of each format against
# `LC_ALL=C wc -w` on the same file, and prints the ratio per format and size.
#
#   bench/run_linkport.sh [LINKPORT [LINKDIFF]]
#
# Without the programs a release build is made in build/bench. The inputs go
# to bench/data/port/ and are kept for later runs; the converted netlist is
# written to x.net in a folder of the run's own under bench/out/, and kept
# as bench/out/x.net when it is wrong. For the smallest size of each format
# the converted netlist is also compared with the native netlist that the
# generator expects: its tokens must be the same, in the same order, and
# linkdiff must find the two equal (status 0). Settings from the environment:
#   FORMATS  formats to run (default: fnh fn2 fn4 nv2 dnm sch d356 kicad tdx geda prt asc tel)
#   SIZES    input sizes in bytes (default: 25M 50M 100M 200M)
#   RUNS     rounds of one run of each command, taken in turn; the fastest
#            run of each counts (default: 3)
#   BUILD    the build directory (default: build/bench)
#   GEN      a gen_netlists to use instead of building one
# Target: linkport/wc at most 0.8. A missed target is reported, not an error;
# the exit status is 1 only when a conversion failed or a round trip differs.
set -uo pipefail

bench_dir=$(cd "$(dirname "$0")" && pwd)
bench_root=$(dirname "$bench_dir")
# shellcheck source=timing.sh
source "$bench_dir/timing.sh"

FORMATS=${FORMATS:-"fnh fn2 fn4 nv2 dnm sch d356 kicad tdx geda prt asc tel"}
SIZES=${SIZES:-"25M 50M 100M 200M"}
data=$bench_dir/data/port
mkdir -p "$data"

targets=()
[ -n "${GEN:-}" ] || targets+=(gen_netlists)
[ $# -ge 1 ] || targets+=(linkport)
[ $# -ge 2 ] || targets+=(linkdiff)
build_release "${targets[@]}"
linkport=${1:-$BUILD/linkport/linkport}
linkdiff=${2:-$BUILD/linkdiff/linkdiff}
gen=${GEN:-$BUILD/bench/gen_netlists}
smallest=${SIZES%% *}

# The tokens of a native netlist, one a line, without continuation marks.
tokens() { tr -s ' \t\\\n' '\n\n\n\n' < "$1" | sed '/^$/d'; }

describe_machine
echo "linkport: $linkport"
printf '%-6s %6s %11s %9s %7s %7s %7s  %s\n' format MB linkport_s wc_s ratio growth rss_MB round_trip
failed=0
missed=()
for format in $FORMATS; do
  case $format in
    dnm) option=-h ;;
    sch) option=-s ;;
    d356) option=-i ;;
    kicad) option=-k ;;
    tdx) option=-t ;;
    geda) option=-g ;;
    prt) option=-p ;;
    asc) option=-d ;;
    tel) option=-e ;;
    *) option=-f ;;
  esac
  prev_t=""
  prev_n=""
  for size in $SIZES; do
    n=$(count_of "$size")
    input=$data/$format-$size.in
    expected=$data/$format-$size.expected.net
    want_expected=""
    [ "$size" = "$smallest" ] && want_expected=$expected
    if [ ! -s "$input" ] || [ "$gen" -nt "$input" ] || { [ -n "$want_expected" ] && [ ! -s "$expected" ]; }; then
      if ! "$gen" port "$format" "$size" "$work/input" ${want_expected:+"$work/expected.net"}; then
        echo "$format $size: generating the input failed" >&2
        failed=1
        continue
      fi
      [ -z "$want_expected" ] || mv "$work/expected.net" "$expected"
      mv "$work/input" "$input"
    fi

    converted=$work/x.net
    if ! "$linkport" "$option" "-o$converted" "$input" 2>/dev/null; then
      printf '%-6s %6s  linkport failed\n' "$format" "$size"
      failed=1
      continue
    fi
    verdict=-
    if [ -n "$want_expected" ]; then
      verdict=clean
      if ! cmp -s <(tokens "$converted") <(tokens "$expected"); then
        verdict="TOKENS-DIFFER (kept as bench/out/x.net)"
        cp "$converted" "$out/x.net"
        failed=1
      elif ! "$linkdiff" "-o$work/x.report" "$converted" "$expected" 2>/dev/null; then
        verdict="LINKDIFF-DIFFERS (kept as bench/out/x.net)"
        cp "$converted" "$out/x.net"
        failed=1
      fi
    fi

    read -r t w _ < <(interleaved_best "$linkport" "$option" "-o$converted" "$input" \
                      -- env LC_ALL=C wc -w "$input")
    [ "$t" != FAILED ] || failed=1
    r=$(ratio "$t" "$w")
    g=$(growth "$t" "$prev_t" "$n" "$prev_n")
    m=$(peak_memory_mb "$linkport" "$option" "-o$converted" "$input")
    mb=$(awk -v b="$(wc -c < "$input")" 'BEGIN { printf "%.0f\n", b / 1e6 }')
    printf '%-6s %6s %11s %9s %7s %7s %7s  %s\n' "$format" "$mb" "$t" "$w" "$r" "$g" "$m" "$verdict"
    if greater "$r" 0.8; then missed+=("$format: ratio $r at $size"); fi
    prev_t=$t
    prev_n=$n
  done
done

echo "load average at the end: $(load_average)"
if [ ${#missed[@]} -eq 0 ]; then
  echo "target: met (ratio <= 0.8 everywhere)"
else
  echo "target missed:"
  printf '  %s\n' "${missed[@]}"
fi
[ "$failed" -eq 0 ] || echo "some runs failed: see above"
exit "$failed"
