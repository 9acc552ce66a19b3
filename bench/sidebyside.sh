# Side-by-side timing for the benchmark scripts (sourced, not run).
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
