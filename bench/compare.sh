#!/usr/bin/env bash
# Builds the benchmarks (Release), generates the synthetic archives, warms the
# cache, runs every benchmark and, in the same run, times the reference tools
# on the same files; prints one Markdown table of each measure, its reference,
# the ratio and the goal (the goals hold at 1M songs).
#
#   bench/compare.sh
#
# Needs hyperfine and GNU time (/usr/bin/time, Debian package "time").
# VERLINDO_BENCH_DATA=DIR reuses (and keeps) the generated data in DIR;
# otherwise it goes to a temporary folder under /tmp that is removed at the end.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-bench"
bin="$build/bin"
rare=quetzal

if [[ -n "${VERLINDO_BENCH_DATA:-}" ]]; then
  data=$VERLINDO_BENCH_DATA
  mkdir -p "$data"
else
  data=$(mktemp -d /tmp/verlindo-bench.XXXXXX)
  trap 'rm -rf "$data"' EXIT
fi
out="$data/results"
mkdir -p "$out"

for tool in hyperfine cmake ninja awk; do
  command -v "$tool" > /dev/null || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done
have_time=1
[[ -x /usr/bin/time ]] || { have_time=0; echo "compare.sh: /usr/bin/time is missing (Debian package \"time\"): no peak memory" >&2; }

echo "== Build (Release) in $build" >&2
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERLINDO_BUILD_TESTS=OFF \
  -DVERLINDO_BUILD_BENCH=ON > "$out/cmake.log"
ninja -C "$build" -j2 make_archive bench_catalogue bench_scan bench_view verlindo-cli >&2

echo "== Archives in $data" >&2
declare -A cds=([10k]=20 [100k]=200 [1m]=2000)
scales=(10k 100k 1m)
for scale in "${scales[@]}"; do
  [[ -f "$data/songs-$scale/config.ini" ]] || "$bin/make_archive" songs "$data/songs-$scale" "${cds[$scale]}" >&2
done
[[ -f "$data/scan/config.ini" ]] || "$bin/make_archive" tree "$data" 200000 >&2

echo "== Warming the cache" >&2
cat "$data"/songs-*/config.ini "$data"/songs-*/data/* > /dev/null
find "$data/tree" > /dev/null

# ---- The benchmarks: median of five repetitions, milliseconds ----

run_bench() { # NAME BINARY FILTER [OPTIONS...]
  local name=$1 binary=$2 filter=$3
  shift 3
  echo "== $name" >&2
  "$bin/$binary" --benchmark_filter="$filter" --benchmark_format=csv "$@" "$data" > "$out/$name.csv" 2> "$out/$name.err"
}
repeat=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true)
# Memory first and in a process of its own, so that no earlier load has grown the heap.
run_bench memory bench_catalogue '^Memory/'
run_bench load bench_catalogue '^Load/' "${repeat[@]}"
run_bench search bench_catalogue '^SearchRare/' "${repeat[@]}"
run_bench memmem bench_catalogue '^MemmemRare/' "${repeat[@]}"
run_bench view bench_view '^SearchMp3Shown/' "${repeat[@]}"
run_bench scan bench_scan '^AutoScan/' --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

# A column of a benchmark's CSV row: FILE ROW COLUMN.
bench_field() {
  awk -F, -v row="\"$2\"" -v column="$3" '
    NR == 1 { for (i = 1; i <= NF; ++i) { gsub(/"/, "", $i); index_of[$i] = i } next }
    $1 == row { print $(index_of[column]); exit }' "$out/$1.csv"
}
bench_ms() { bench_field "$1" "$2" real_time; }

# ---- The references, whole processes timed by hyperfine: median, milliseconds ----

reference() { # NAME COMMAND
  echo "== reference $1" >&2
  hyperfine --warmup 3 --min-runs 10 --shell=bash --style=none --export-csv "$out/ref-$1.csv" "$2" > /dev/null
}
reference_ms() { awk -F, 'NR == 2 { printf "%.3f", $4 * 1000 }' "$out/ref-$1.csv"; }

for scale in "${scales[@]}"; do
  list="$data/songs-$scale/data"
  reference "wc-$scale" "cd '$list' && wc -l cdfile_*.dat"
  reference "grep-mp3-$scale" "cd '$list' && LC_ALL=C grep -F -i mp3 cdfile_*.dat > '$out/grep-mp3.out'"
  reference "grep-rare-$scale" "cd '$list' && LC_ALL=C grep -F -i -c $rare cdfile_*.dat"
  reference "cli-$scale" "'$bin/verlindo-cli' search --all '$data/songs-$scale' $rare"
done
reference find "find '$data/tree' -type f \\( -iname '*.mp3' -o -iname '*.wma' -o -iname '*.ogg' \\) > '$out/find.out'"

# Peak memory of the command-line search, in bytes (the largest of three runs).
peak_bytes() {
  local peak=0 kb
  for _ in 1 2 3; do
    kb=$( { /usr/bin/time -f '%M' "$bin/verlindo-cli" search --all "$data/songs-$1" "$rare" > /dev/null; } 2>&1 | tail -n 1)
    (( kb > peak )) && peak=$kb
  done
  echo $((peak * 1024))
}

# ---- The table ----

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
verdict() { # RATIO GOAL SCALE: the goals hold at the full scale only
  [[ -n $2 && $3 != 10k && $3 != 100k ]] || { echo "-"; return; }
  awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "met" : "MISSED") }'
}
number() { awk -v x="$1" 'BEGIN { printf "%.3g", x }'; }
row() { # MEASURE SCALE VALUE UNIT REFERENCE REF_VALUE GOAL
  local r
  r=$(ratio "$3" "$6")
  printf '| %s | %s | %s %s | %s | %s %s | %s | %s | %s |\n' "$1" "$2" "$(number "$3")" "$4" "$5" "$(number "$6")" "$4" \
    "$r" "${7:+≤ $7}" "$(verdict "$r" "${7:-}" "$2")"
}
mb() { awk -v b="$1" 'BEGIN { printf "%.4f", b / 1048576 }'; }

echo
echo "| measure | scale | value | reference | reference value | ratio | goal | at full scale |"
echo "|---|---|---|---|---|---|---|---|"
for scale in "${scales[@]}"; do
  row "catalogue load (readOptions + LoadAll), warm cache" "$scale" "$(bench_ms load "Load/${scale}_median")" ms \
    '`wc -l` over the list files' "$(reference_ms "wc-$scale")" 4
done
for scale in "${scales[@]}"; do
  list_bytes=$(bench_field memory "Memory/$scale/iterations:1" list_bytes)
  row "memory held: Catalogue::memoryUsed()" "$scale" "$(mb "$(bench_field memory "Memory/$scale/iterations:1" held_bytes)")" MB \
    "the list files' bytes" "$(mb "$list_bytes")" 2
  row "memory held: resident memory growth" "$scale" "$(mb "$(bench_field memory "Memory/$scale/iterations:1" rss_growth)")" MB \
    "the list files' bytes" "$(mb "$list_bytes")" 2
done
for scale in "${scales[@]}"; do
  row "search for a rare text over all songs" "$scale" "$(bench_ms search "SearchRare/${scale}_median")" ms \
    'one `memmem` pass over the catalogue'"'"'s bytes' "$(bench_ms memmem "MemmemRare/${scale}_median")" 3
done
for scale in "${scales[@]}"; do
  row 'search for "mp3" and showing the rows in `lista`' "$scale" "$(bench_ms view "SearchMp3Shown/${scale}_median")" ms \
    '`LC_ALL=C grep -F -i mp3` into a file' "$(reference_ms "grep-mp3-$scale")" 1
done
row "auto-scan of 200,000 files, three patterns (CaricaAutofolder)" "200k files" "$(bench_ms scan "AutoScan/load_median")" ms \
  '`find -type f ( -iname ... )` into a file' "$(reference_ms find)" 1
row "of which the walk (findFilesByPatterns)" "200k files" "$(bench_ms scan "AutoScan/findFilesByPatterns_median")" ms \
  '`find` as above' "$(reference_ms find)"
for scale in "${scales[@]}"; do
  row "\`verlindo-cli search --all\` for a rare text, whole process" "$scale" "$(reference_ms "cli-$scale")" ms \
    '`LC_ALL=C grep -F -i -c`' "$(reference_ms "grep-rare-$scale")" 5
done
if (( have_time )); then
  for scale in "${scales[@]}"; do
    row "\`verlindo-cli search --all\`, peak memory" "$scale" "$(mb "$(peak_bytes "$scale")")" MB \
      "the list files' bytes" "$(mb "$(bench_field memory "Memory/$scale/iterations:1" list_bytes)")" 2.5
  done
fi
echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores"
