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
# noisy machine. Each command is a whole process (a shell command line).
# Prints, per command, one line: median, fastest and slowest run, in
# milliseconds.

# Milliseconds one run of COMMAND takes (its output thrown away).
run_ms() {
  local start end
  start=$EPOCHREALTIME
  eval "$1" > /dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }'
}

alternate() {
  local rounds=$1
  shift
  local commands=("$@") n=$# i r k
  local -a samples
  for ((i = 0; i < n; ++i)); do
    run_ms "${commands[i]}" > /dev/null
    run_ms "${commands[i]}" > /dev/null
    samples[i]=""
  done
  for ((r = 0; r < rounds; ++r)); do
    for ((k = 0; k < n; ++k)); do
      ((r % 2 == 0)) && i=$k || i=$((n - 1 - k))
      samples[i]+="$(run_ms "${commands[i]}") "
    done
  done
  for ((i = 0; i < n; ++i)); do
    tr ' ' '\n' <<< "${samples[i]}" | awk 'NF' | sort -g | awk '
      { v[NR] = $1 }
      END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'
  done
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
