#!/usr/bin/env bash
# Builds the benchmarks (Release), generates the synthetic archives, warms the
# cache and measures each figure side by side with its reference: whole
# processes take turns in the same rounds (bench/lib.sh); the figures
# measured inside one process (memory, search) run beside their reference in
# the same benchmark run. Prints one Markdown table: each measure, its median
# and spread, its reference's, the ratio of the medians and the goal.
#
#   bench/compare.sh
#
# Needs cmake and ninja, and GNU time (/usr/bin/time, Debian package "time")
# for the peak memory.
# VERLINDO_BENCH_DATA=DIR reuses (and keeps) the generated data in DIR;
# otherwise it goes to a temporary folder under /tmp that is removed at the end.
# VERLINDO_BENCH_ROUNDS=N sets the rounds of each side-by-side row (15; three
# times that at the 10k and 100k scales). VERLINDO_BENCH_MILLIONS=1 adds the
# archives of 1, 4 and 10 million songs (bench/millions.sh).
set -euo pipefail

rare=quetzal
rounds=${VERLINDO_BENCH_ROUNDS:-15}
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup compare grep find wc
have_time=1
[[ -x /usr/bin/time ]] || { have_time=0; echo "compare.sh: /usr/bin/time is missing (Debian package \"time\"): no peak memory" >&2; }
ninja -C "$build" -j2 alternate make_archive bench_catalogue bench_view bench_load bench_launch verlindo-cli >&2

echo "== Archives in $data" >&2
declare -A cds=([10k]=20 [100k]=200 [1m]=2000)
scales=(10k 100k 1m)
for scale in "${scales[@]}"; do
  [[ -f "$data/songs-$scale/config.ini" ]] || "$bin/make_archive" songs "$data/songs-$scale" "${cds[$scale]}" >&2
done
[[ -f "$data/scan/config.ini" ]] || "$bin/make_archive" tree "$data" 200000 >&2
# The auto-scan archive's C: is DATA_DIR: the command-line program maps C: to
# the home folder, so it gets the tree by its absolute path (Z:\...) instead.
tree_archive="$data/scan-cli"
mkdir -p "$tree_archive/data"
sed "s|^Autofolderpath=.*|Autofolderpath=Z:$(sed 's|/|\\\\|g' <<< "$data/tree")|" "$data/scan/config.ini" > "$tree_archive/config.ini"

echo "== Warming the cache" >&2
cat "$data"/songs-*/config.ini "$data"/songs-*/data/* > /dev/null
find "$data/tree" > /dev/null

export QT_QPA_PLATFORM=offscreen

# ---- Inside one process: memory, the search beside memmem, the shown search ----

run_bench() { # NAME BINARY FILTER [OPTIONS...]
  local name=$1 binary=$2 filter=$3
  shift 3
  echo "== $name" >&2
  "$bin/$binary" --benchmark_filter="$filter" --benchmark_format=csv "$@" "$data" > "$out/$name.csv" 2> "$out/$name.err"
}
repeat=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
# Memory first and in a process of its own, so that no earlier load has grown the heap.
run_bench memory bench_catalogue '^Memory/'
# The search and memmem take turns: one benchmark run holds both, scale by scale.
run_bench search bench_catalogue '^(SearchRare|MemmemRare)/' "${repeat[@]}"
run_bench view bench_view '^SearchMp3Shown/' "${repeat[@]}"

bench_ms() { bench_field "$1" "$2" real_time; }
# The spread of a benchmark's repetitions is given as its standard deviation.
bench_spread() { awk -v s="$(bench_field "$1" "${2/_median/_stddev}" real_time)" 'BEGIN { printf "± %.3g", s }'; }

# ---- Whole processes, taking turns ----

pair() { # NAME ROUNDS COMMAND... : one line per command into $out/NAME.times
  echo "== side by side: $1" >&2
  local name=$1 n=$2
  shift 2
  alternate "$n" "$@" > "$out/$name.times"
}
field() { sed -n "${2}p" "$out/$1.times" | cut -d' ' -f"$3"; } # NAME LINE COLUMN: 1 median, 2 fastest, 3 slowest
spread() { echo "$(number "$(field "$1" "$2" 2)")–$(number "$(field "$1" "$2" 3)")"; }

for scale in "${scales[@]}"; do
  list="$data/songs-$scale/data"
  # Runs of a few milliseconds move the most from round to round, and cost
  # little: the smaller scales take three times the rounds.
  n=$rounds
  [[ $scale == 1m ]] || n=$((3 * rounds))
  pair "load-$scale" "$n" "'$bin/bench_load' '$data/songs-$scale'" "cd '$list' && wc -l cdfile_*.dat"
  pair "cli-$scale" "$n" "'$bin/verlindo-cli' search --all '$data/songs-$scale' $rare" \
    "cd '$list' && LC_ALL=C grep -F -i -c $rare cdfile_*.dat"
  pair "mp3-$scale" "$n" "cd '$list' && LC_ALL=C grep -F -i mp3 cdfile_*.dat > '$out/grep-mp3.out'"
done
pair scan "$rounds" "'$bin/verlindo-cli' search '$tree_archive' $rare" \
  "find '$data/tree' -type f \\( -iname '*.mp3' -o -iname '*.wma' -o -iname '*.ogg' \\) > '$out/find.out'"
pair launch "$rounds" "'$bin/bench_launch' verlindo '$data/songs-1m'" "'$bin/bench_launch' bare" \
  "cd '$data/songs-1m/data' && wc -l cdfile_*.dat"

# Peak memory of the command-line search at a scale, in bytes (the largest of three runs).
search_peak_bytes() {
  peak_bytes "$bin/verlindo-cli" search --all "$data/songs-$1" "$rare"
}

# ---- The table ----

verdict() { # RATIO GOAL
  [[ -n $2 ]] || { echo "-"; return; }
  awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "met" : "MISSED") }'
}
row() { # MEASURE SCALE VALUE SPREAD UNIT REFERENCE REF_VALUE REF_SPREAD GOAL
  local r
  r=$(ratio "$3" "$7")
  printf '| %s | %s | %s %s (%s) | %s | %s %s (%s) | %s | %s | %s |\n' "$1" "$2" "$(number "$3")" "$5" "$4" "$6" \
    "$(number "$7")" "$5" "$8" "$r" "${9:+≤ $9}" "$(verdict "$r" "${9:-}")"
}
goal_at() { # SCALE GOAL_10K GOAL_100K GOAL_1M
  case $1 in 10k) echo "$2" ;; 100k) echo "$3" ;; 1m) echo "$4" ;; esac
}

echo
echo "| measure | scale | value (spread) | reference | reference value (spread) | ratio | goal | |"
echo "|---|---|---|---|---|---|---|---|"
for scale in "${scales[@]}"; do
  row "the archive's load (\`bench_load\`: loadArchive), whole process" "$scale" "$(field "load-$scale" 1 1)" \
    "$(spread "load-$scale" 1)" ms '`wc -l` over the list files' "$(field "load-$scale" 2 1)" "$(spread "load-$scale" 2)" \
    "$(goal_at "$scale" "" "" 1.5)"
done
for scale in "${scales[@]}"; do
  list_bytes=$(bench_field memory "Memory/$scale/iterations:1" list_bytes)
  row "memory held: Catalogue::memoryUsed()" "$scale" "$(mb "$(bench_field memory "Memory/$scale/iterations:1" held_bytes)")" \
    "one load" MB "the list files' bytes" "$(mb "$list_bytes")" "-" "$(goal_at "$scale" "" "" 2)"
  row "memory held: resident memory growth" "$scale" "$(mb "$(bench_field memory "Memory/$scale/iterations:1" rss_growth)")" \
    "one load" MB "the list files' bytes" "$(mb "$list_bytes")" "-" "$(goal_at "$scale" "" "" 2)"
done
for scale in "${scales[@]}"; do
  row "search for a rare text over all songs, in process" "$scale" "$(bench_ms search "SearchRare/${scale}_median")" \
    "$(bench_spread search "SearchRare/${scale}_median")" ms 'one `memmem` pass over the same bytes, in process' \
    "$(bench_ms search "MemmemRare/${scale}_median")" "$(bench_spread search "MemmemRare/${scale}_median")" \
    "$(goal_at "$scale" "" "" 3)"
done
for scale in "${scales[@]}"; do
  row 'search for "mp3" and showing the rows in `lista`, in process' "$scale" "$(bench_ms view "SearchMp3Shown/${scale}_median")" \
    "$(bench_spread view "SearchMp3Shown/${scale}_median")" ms '`LC_ALL=C grep -F -i mp3` into a file, whole process' \
    "$(field "mp3-$scale" 1 1)" "$(spread "mp3-$scale" 1)" "$(goal_at "$scale" "" "" 1)"
done
for scale in "${scales[@]}"; do
  row "\`verlindo-cli search --all\` for a rare text, whole process" "$scale" "$(field "cli-$scale" 1 1)" \
    "$(spread "cli-$scale" 1)" ms '`LC_ALL=C grep -F -i -c`' "$(field "cli-$scale" 2 1)" "$(spread "cli-$scale" 2)" \
    "$(goal_at "$scale" 3 "" 1.5)"
done
row "auto-scan of 200,000 files, three patterns: \`verlindo-cli search\` on an archive that scans them, whole process" \
  "200k files" "$(field scan 1 1)" "$(spread scan 1)" ms '`find -type f ( -iname ... )` into a file' \
  "$(field scan 2 1)" "$(spread scan 2)" 1
launch_reference=$(awk -v b="$(field launch 2 1)" -v w="$(field launch 3 1)" 'BEGIN { printf "%.3f", b + 2 * w }')
row "start-up to the main window painted with the song count (\`bench_launch verlindo\`)" 1m "$(field launch 1 1)" \
  "$(spread launch 1)" ms "a bare Qt Widgets window painted ($(number "$(field launch 2 1)") ms) + 2 × \`wc -l\` ($(number "$(field launch 3 1)") ms)" \
  "$launch_reference" "sum of medians" 1
if (( have_time )); then
  for scale in "${scales[@]}"; do
    row "\`verlindo-cli search --all\`, peak memory" "$scale" "$(mb "$(search_peak_bytes "$scale")")" "largest of 3" MB \
      "the list files' bytes" "$(mb "$(bench_field memory "Memory/$scale/iterations:1" list_bytes)")" "-" \
      "$(goal_at "$scale" "" "" 2.5)"
  done
fi
echo
echo "$(machine); $rounds rounds side by side ($((3 * rounds)) at 10k and 100k); load average $(cut -d' ' -f1-3 /proc/loadavg)"
# The archives of 4 and 10 million songs only when asked: 1.1 GB of data and
# ten minutes more (bench/millions.sh, in the same data folder).
if [[ ${VERLINDO_BENCH_MILLIONS:-0} == 1 ]]; then
  echo
  VERLINDO_BENCH_DATA=$data "$repo/bench/millions.sh"
fi
