# What the benchmark scripts share (sourced, not run).
#
#   bench_setup NAME [TOOL...]
#
# Sets `repo`, `build` (build-bench), `bin`, `data` (VERLINDO_BENCH_DATA, kept
# and reused, or a temporary folder under /tmp removed at the end) and `out`
# (DATA/results-NAME); checks that cmake, ninja, awk and the TOOLs are there;
# configures the Release build of the benchmarks.
#
#   alternate ROUNDS COMMAND...
#
# Runs each command twice to warm up, then ROUNDS rounds in which every
# command runs once, their order turned round from one round to the next, so
# that ours and the reference always meet the same moment of a shared,
# noisy machine. Each command is a whole process (a shell command line; the
# shell's own start is measured alongside and taken off, as hyperfine does).
# Prints, per command, one line: median, fastest and slowest run, in
# milliseconds. Needs the `alternate` target built.

#   ratio A B, met RATIO GOAL, number X, mb BYTES, bench_field FILE ROW COLUMN,
#   machine
#
# The pieces of the scripts' tables: A / B to two decimals ("-" when B is
# not above 0); "yes" or "NO"; three significant digits; bytes as MB; a
# column of a Google Benchmark CSV row in $out/FILE.csv; the date, processor
# and cores the table was measured on.

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
met() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "yes" : "NO") }'; }
number() { awk -v x="$1" 'BEGIN { printf "%.3g", x }'; }
mb() { awk -v b="$1" 'BEGIN { printf "%.4f", b / 1048576 }'; }
bench_field() {
  awk -F, -v row="\"$2\"" -v column="$3" '
    NR == 1 { for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); index_of[$i] = i } next }
    $1 == row { print $(index_of[column]); exit }' "$out/$1.csv"
}
machine() {
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores"
}

#   pair_row MEASURE NAME REFERENCE GOAL
#
# One row of a side-by-side table from $out/NAME.times, as `alternate` wrote
# it (its first line ours, its second the reference's): each median and
# spread in milliseconds, the ratio of the medians, the goal and whether it
# is met ("-" for a row with no goal).

times_field() { sed -n "${2}p" "$out/$1.times" | cut -d' ' -f"$3"; } # NAME LINE COLUMN: 1 median, 2 fastest, 3 slowest
times_ms() { awk -v x="$1" 'BEGIN { if (x >= 100) printf "%.0f", x; else printf "%.3g", x }'; }
times_spread() { echo "$(times_ms "$(times_field "$1" "$2" 2)")–$(times_ms "$(times_field "$1" "$2" 3)")"; }
pair_row() {
  local r goal=- verdict=-
  r=$(ratio "$(times_field "$2" 1 1)" "$(times_field "$2" 2 1)")
  if [[ $4 != - ]]; then
    goal="≤ $4"
    verdict=$(met "$r" "$4")
  fi
  printf '| %s | %s ms (%s) | %s | %s ms (%s) | %s | %s | %s |\n' "$1" "$(times_ms "$(times_field "$2" 1 1)")" \
    "$(times_spread "$2" 1)" "$3" "$(times_ms "$(times_field "$2" 2 1)")" "$(times_spread "$2" 2)" "$r" "$goal" \
    "$verdict"
}

# Peak resident memory in bytes, the largest of three runs of a command
# (GNU time, /usr/bin/time).
peak_bytes() {
  local peak=0 kb
  for _ in 1 2 3; do
    kb=$( { /usr/bin/time -f '%M' "$@" > /dev/null; } 2>&1 | tail -n 1)
    (( kb > peak )) && peak=$kb
  done
  echo $((peak * 1024))
}

# Runs bench/alternate.cpp (built by bench_setup's callers into $bin).
alternate() {
  "$bin/alternate" "$@"
}

bench_setup() {
  local name=$1 tool
  shift
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build="$repo/build-bench"
  bin="$build/bin"
  if [[ -n "${VERLINDO_BENCH_DATA:-}" ]]; then
    data=$VERLINDO_BENCH_DATA
    mkdir -p "$data"
  else
    data=$(mktemp -d /tmp/verlindo-bench.XXXXXX)
    trap 'rm -rf "$data"' EXIT
  fi
  out="$data/results-$name"
  mkdir -p "$out"
  for tool in cmake ninja awk "$@"; do
    command -v "$tool" > /dev/null || { echo "$name: $tool is missing" >&2; exit 1; }
  done
  echo "== Build (Release) in $build" >&2
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERLINDO_BUILD_TESTS=OFF \
    -DVERLINDO_BUILD_BENCH=ON > "$out/cmake.log"
}

# Builds (once, kept in $data) the program as it was at a git revision, from
# its own sources, in Release: bench_revision DIR REVISION [BENCH] TARGET...
# (BENCH: "bench" to build its benchmarks too, "-" not to). Its binaries are
# then in DIR/build/bin.
bench_revision() {
  local dir=$1 rev=$2 with_bench=$3
  shift 3
  local target missing=0
  for target in "$@"; do
    [[ -e "$dir/build/bin/$target" ]] || missing=1
  done
  ((missing)) || return 0
  echo "== $rev in $dir" >&2
  rm -rf "$dir" && mkdir -p "$dir/src"
  git -C "$repo" archive "$rev" | tar -x -C "$dir/src"
  local bench_flag=OFF
  [[ $with_bench == bench ]] && bench_flag=ON
  cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERLINDO_BUILD_TESTS=OFF \
    -DVERLINDO_BUILD_BENCH=$bench_flag > "$out/$(basename "$dir")-cmake.log"
  ninja -C "$dir/build" -j2 "$@" >&2
}
