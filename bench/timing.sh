# Shared by run_linkdiff.sh, run_linkport.sh and count_instructions.sh:
# building the programs, making the comparer's inputs, timing commands, and
# the arithmetic of the tables. Sourced, not run.

# Settings that both scripts share; the sourcing script sets bench_dir and
# bench_root first.
RUNS=${RUNS:-3}
BUILD=${BUILD:-$bench_root/build/bench}
out=$bench_dir/out
mkdir -p "$out"
# Each run works in a folder of its own, so that runs at the same time in one
# tree never read each other's half-written files; finished inputs are
# renamed into bench/data/ in one step.
work=$(mktemp -d "$out/run.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The number that a size such as 125k, 4M or 25M stands for.
count_of() {
  case $1 in
    *k) echo $(( ${1%k} * 1000 )) ;;
    *M) echo $(( ${1%M} * 1000000 )) ;;
    *G) echo $(( ${1%G} * 1000000000 )) ;;
    *) echo "$1" ;;
  esac
}

# Configures a release build in $BUILD (without the tests) and builds the
# targets given, if any; exits when the build fails.
build_release() {
  [ $# -gt 0 ] || return 0
  if ! cmake -S "$bench_root" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINK_BUILD_TESTS=OFF >/dev/null ||
     ! cmake --build "$BUILD" --target "$@" >/dev/null; then
    echo "building $* in $BUILD failed" >&2
    exit 1
  fi
}

# Runs "$@" once with its output discarded and prints "SECONDS CPU_SECONDS
# STATUS": the wall-clock time, the processor time (user and system, of all
# its threads) and the exit status.
time_once() {
  local out status
  out=$( { TIMEFORMAT='%R %U %S'; time { "$@" >/dev/null 2>&1; echo "status $?" >&2; }; } 2>&1 )
  status=$(printf '%s\n' "$out" | sed -n 's/^status //p')
  printf '%s %s\n' "$(printf '%s\n' "$out" | grep -v '^status ' | tail -n 1 |
                       awk '{ printf "%s %.3f", $1, $2 + $3 }')" "$status"
}

# Runs the command before "--" and the one after it in turn, $RUNS rounds of
# one run each, so that a change in the machine's load hits both alike, and
# prints "SECONDS_A SECONDS_B CPU_SECONDS_A": the fastest run of each, and the
# processor time of the first command's fastest run. A run of the first
# command whose exit status is not one of $ok_statuses (default "0") makes it
# print "FAILED FAILED FAILED" and return 1.
interleaved_best() {
  local first=() second=() arg after=0
  for arg in "$@"; do
    if [ "$after" -eq 0 ] && [ "$arg" = "--" ]; then
      after=1
    elif [ "$after" -eq 0 ]; then
      first+=("$arg")
    else
      second+=("$arg")
    fi
  done
  local best_first="" cpu_first="" best_second="" t cpu status i
  for ((i = 0; i < RUNS; i++)); do
    read -r t cpu status < <(time_once "${first[@]}")
    case " ${ok_statuses:-0} " in *" $status "*) ;; *) echo "FAILED FAILED FAILED"; return 1 ;; esac
    if [ -z "$best_first" ] || greater "$best_first" "$t"; then
      best_first=$t
      cpu_first=$cpu
    fi
    read -r t cpu status < <(time_once "${second[@]}")
    if [ -z "$best_second" ] || greater "$best_second" "$t"; then best_second=$t; fi
  done
  echo "$best_first $best_second $cpu_first"
}

# For the comparer's scripts, given their arguments: SHAPES (all shapes
# unless set), data (the inputs' folder), linkdiff (the first argument, or a
# release build made here) and gen ($GEN, or a release build made here).
setup_comparer() {
  SHAPES=${SHAPES:-"board components bigparts joined shuffled absorbed manynets"}
  data=$bench_dir/data/diff
  mkdir -p "$data"
  local targets=()
  [ -n "${GEN:-}" ] || targets+=(gen_netlists)
  [ $# -ge 1 ] || targets+=(linkdiff)
  build_release "${targets[@]}"
  linkdiff=${1:-$BUILD/linkdiff/linkdiff}
  gen=${GEN:-$BUILD/bench/gen_netlists}
}

# Sets shape_options to the comparer's options for shape $1 (as words): -l
# for the shape with more nets than the format's limit, none for the others.
# The generator's check takes the same.
set_shape_options() {
  shape_options=()
  [ "$1" != manynets ] || shape_options=(-l)
}

# Sets test_file, ref_file and stats to the comparer's inputs of shape $1 at
# size $2 in $data and the generator's check of them, made with $gen where
# they are missing or older than it, and shape_options to the comparer's
# options for them. Returns 1, saying so, when that fails.
diff_inputs() {
  test_file=$data/$1-$2.test.net
  ref_file=$data/$1-$2.ref.net
  stats=$data/$1-$2.stats
  set_shape_options "$1"
  [ ! -s "$stats" ] || [ "$gen" -nt "$stats" ] || return 0
  if ! "$gen" diff "$1" "$2" "$work/test.net" "$work/ref.net" ||
     ! "$gen" check "${shape_options[@]}" "$work/test.net" "$work/ref.net" > "$work/stats"; then
    echo "$1 $2: generating the inputs failed" >&2
    return 1
  fi
  mv "$work/test.net" "$test_file"
  mv "$work/ref.net" "$ref_file"
  mv "$work/stats" "$stats"
}

# The load average now, for the head and the foot of a table.
load_average() { [ -r /proc/loadavg ] && cut -d ' ' -f 1-3 /proc/loadavg; }

# a / b with two decimals, or "-" when either is missing or b is 0.
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f\n", a / b }'
}

# The growth of a time per doubling of the size: (t / t_prev) raised to
# 1 / log2(n / n_prev), so that sizes need not double exactly.
growth() {
  local t=$1 tp=$2 n=$3 np=$4
  awk -v t="$t" -v tp="$tp" -v n="$n" -v np="$np" 'BEGIN {
    if (tp == "" || tp == "-" || t == "-" || tp + 0 == 0 || t + 0 == 0 || n + 0 <= np + 0) { print "-"; exit }
    printf "%.2f\n", exp(log(t / tp) * log(2) / log(n / np)) }'
}

# The middle one of the growths, as growth() works them out, of the rounds
# in which both sizes ran: `times` and `times_before` list each round's time
# in the same order. Two sizes timed in the same round share its stretch of
# the machine's load, which two fastest times of different rounds need not.
median_growth() {
  awk -v a="$1" -v b="$2" -v n="$3" -v np="$4" 'BEGIN {
    k = split(a, t, " "); split(b, tp, " "); m = 0
    if (n + 0 <= np + 0) { print "-"; exit }
    for (j = 1; j <= k; j++) {
      if (t[j] + 0 > 0 && tp[j] + 0 > 0) g[++m] = exp(log(t[j] / tp[j]) * log(2) / log(n / np))
    }
    if (m == 0) { print "-"; exit }
    for (x = 2; x <= m; x++) {
      v = g[x]
      for (y = x - 1; y >= 1 && g[y] > v; y--) g[y + 1] = g[y]
      g[y + 1] = v
    }
    printf "%.2f\n", m % 2 ? g[(m + 1) / 2] : (g[m / 2] + g[m / 2 + 1]) / 2 }'
}

# Whether a is greater than b (as numbers); false when either is "-".
greater() {
  awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "-" && b != "-" && a + 0 > b + 0) }'
}

# The machine, for the head of a table.
describe_machine() {
  local cpu
  cpu=$(grep -m 1 'model name' /proc/cpuinfo 2>/dev/null | sed 's/.*: //')
  echo "machine: $(nproc 2>/dev/null || echo '?') cores, ${cpu:-unknown CPU}; best of $RUNS runs"
  # Other work on the machine disturbs the times: say how busy it was.
  [ -r /proc/loadavg ] && echo "load average at the start: $(load_average)"
}

# The largest resident size of one run of "$@" in MB, or "-" where GNU time
# is not installed.
peak_memory_mb() {
  if [ -x /usr/bin/time ] && /usr/bin/time -f %M true >/dev/null 2>&1; then
    local file
    file=$(mktemp)
    /usr/bin/time -f %M -o "$file" "$@" >/dev/null 2>&1 || true
    awk '{ kb = $1 } END { printf "%.0f\n", kb / 1024 }' "$file"
    rm -f "$file"
  else
    echo "-"
  fi
}
