#!/usr/bin/env bash
# The statistics at a million songs, each measure side by side with its
# reference in the same run: builds Release, generates the archive (2,000
# CDs, 986,707 songs, 200 CDs excluded, three patterns, the CD chart as the
# preferred one), warms the cache and prints one Markdown table.
#
#   bench/stats.sh
#
# Needs hyperfine and GNU time (/usr/bin/time, Debian package "time").
# VERLINDO_BENCH_DATA=DIR reuses (and keeps) the generated archive in DIR;
# otherwise it goes to a temporary folder under /tmp that is removed at the end.
set -euo pipefail

# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup stats hyperfine /usr/bin/time
archive="$data/stats-1m"
list="$archive/data"
ninja -C "$build" -j2 make_archive bench_stats stats_window_bench verlindo-cli >&2

echo "== Archive in $archive" >&2
[[ -f "$archive/config.ini" ]] || "$bin/make_archive" songs "$archive" 2000 --stats >&2
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$out/runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

echo "== Warming the cache" >&2
cat "$archive/config.ini" "$list"/* > /dev/null

list_bytes=$(cat "$list"/cdfile_*.dat | wc -c)
grep_mp3="cd '$list' && LC_ALL=C grep -F -i -c .mp3 cdfile_*.dat"
cli="'$bin/verlindo-cli' stats '$archive' > /dev/null"
window="'$bin/stats_window_bench' '$archive' 2>> '$out/window.err'"

# ---- Side by side: each measure and its reference in one run ----

echo "== LoadSGen and its three counts (Google Benchmark), then grep -c" >&2
"$bin/bench_stats" --benchmark_filter='^LoadSGen' --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv "$archive" > "$out/load.csv" 2> "$out/load.err"
hyperfine --warmup 3 --min-runs 20 --shell=bash --style=none --export-csv "$out/grep-load.csv" -n grep "$grep_mp3" > /dev/null

echo "== Memory held (a process of its own)" >&2
"$bin/bench_stats" --benchmark_filter='^Memory' --benchmark_format=csv "$archive" > "$out/memory.csv" 2> "$out/memory.err"

echo "== verlindo-cli stats beside grep -c" >&2
hyperfine --warmup 3 --min-runs 20 --shell=bash --style=none --export-csv "$out/cli.csv" \
  -n cli "$cli" -n grep "$grep_mp3" > /dev/null

echo "== The window beside verlindo-cli stats" >&2
: > "$out/window.err"
hyperfine --warmup 3 --min-runs 20 --shell=bash --style=none --export-csv "$out/window.csv" \
  -n window "$window" -n cli "$cli" > /dev/null

# Peak resident memory of the command, in bytes (the largest of three runs).
peak=0
for _ in 1 2 3; do
  kb=$( { /usr/bin/time -f '%M' "$bin/verlindo-cli" stats "$archive" > /dev/null; } 2>&1 | tail -n 1)
  (( kb > peak )) && peak=$kb
done
peak=$((peak * 1024))

# ---- Reading the results ----

# The median of a named hyperfine command, in milliseconds: FILE NAME.
median_ms() { awk -F, -v name="$2" '$1 == name { printf "%.3f", $4 * 1000 }' "$out/$1.csv"; }
# The in-process times the window reported: their median.
window_inside_ms() {
  grep -o 'shown in [0-9]*' "$out/window.err" | awk '{ print $3 }' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

row() { # MEASURE VALUE UNIT REFERENCE REF_VALUE GOAL
  local r
  r=$(ratio "$2" "$5")
  if [[ -n $6 ]]; then
    printf '| %s | %s %s | %s | %s %s | %s | ≤ %s | %s |\n' "$1" "$(number "$2")" "$3" "$4" "$(number "$5")" "$3" "$r" "$6" "$(met "$r" "$6")"
  else
    printf '| %s | %s %s | %s | %s %s | %s | | |\n' "$1" "$(number "$2")" "$3" "$4" "$(number "$5")" "$3" "$r"
  fi
}

echo
echo "| measure | value | reference | reference value | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
row 'the full load `LoadSGen` with the three per-pattern counts, warm cache' \
  "$(bench_field load LoadSGen_median real_time)" ms '`LC_ALL=C grep -F -i -c .mp3` over the list files' \
  "$(median_ms grep-load grep)" 3
row 'memory held by `ArchiveStatistics` (its own count)' "$(mb "$(bench_field memory Memory/iterations:1 held_bytes)")" MB \
  "the list files' bytes" "$(mb "$list_bytes")" 1.5
row 'memory held: resident memory growth over the load' "$(mb "$(bench_field memory Memory/iterations:1 rss_growth)")" MB \
  "the list files' bytes" "$(mb "$list_bytes")" 1.5
row '`verlindo-cli stats`, whole process' "$(median_ms cli cli)" ms '`LC_ALL=C grep -F -i -c .mp3`' \
  "$(median_ms cli grep)" 4
row '`verlindo-cli stats`, peak resident memory' "$(mb "$peak")" MB "the list files' bytes" "$(mb "$list_bytes")" 2.5
row 'the statistics window opened, kind 4 chart of 1,800 CDs painted, whole process' "$(median_ms window window)" ms \
  '`verlindo-cli stats`, whole process' "$(median_ms window cli)" 2
row 'of which from the window'"'"'s creation to its chart painted' "$(window_inside_ms)" ms \
  '`verlindo-cli stats`, whole process' "$(median_ms window cli)" ''
echo
echo "$(machine); archive: $(grep -c . "$list"/cdfile_*.dat | awk -F: '{ s += $2 } END { print s }') songs in $(ls "$list"/cdfile_*.dat | wc -l) list files, $list_bytes bytes"
