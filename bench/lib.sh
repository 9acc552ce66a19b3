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
