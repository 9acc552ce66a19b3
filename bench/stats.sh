#!/usr/bin/env bash
# The statistics at a million songs, each measure side by side with its
# reference in the same run: builds Release, generates the archive (2,000
# CDs, 986,707 songs, 200 CDs excluded, three patterns, the CD chart as the
# preferred one), warms the cache and prints one Markdown table. Then the
# same archive with tag files of 300 genres and 500 artists: the window
# opened on each of the largest charts, beside `verlindo-cli stats --tags`.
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

# ---- The largest charts: 300 genres, 500 artists, the decades, 1,800 CDs ----

# One archive folder per preferred chart, sharing the list files and the tag files.
charts="$data/stats-charts"
if [[ ! -d "$charts-5/tags" ]]; then
  echo "== Tag files of 300 genres and 500 artists" >&2
  for kind in 4 5 6 7; do
    mkdir -p "$charts-$kind"
    ln -sfn "$list" "$charts-$kind/data"
    sed "s/^Tipo=[0-9]*/Tipo=$kind/" "$archive/config.ini" > "$charts-$kind/config.ini"
  done
  "$bin/make_archive" chart-tags "$charts-5" 1 >&2
  for kind in 4 6 7; do ln -sfn "$charts-5/tags" "$charts-$kind/tags"; done
fi
cat "$charts-5"/tags/* > /dev/null
cli_tags="'$bin/verlindo-cli' stats --tags '$charts-5' > /dev/null"
for kind in 5 6 7 4; do
  echo "== The window on chart $kind beside verlindo-cli stats --tags" >&2
  : > "$out/window-$kind.err"
  hyperfine --warmup 3 --min-runs 20 --shell=bash --style=none --export-csv "$out/window-$kind.csv" \
    -n window "'$bin/stats_window_bench' '$charts-$kind' 2>> '$out/window-$kind.err'" -n cli "$cli_tags" > /dev/null
done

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
# The in-process times the window reported: their median. [NAME, window by default]
window_inside_ms() {
  grep -o 'shown in [0-9]*' "$out/${1:-window}.err" | awk '{ print $3 }' | sort -n |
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

# A row whose goal is a time: MEASURE VALUE REFERENCE REF_VALUE GOAL_MS
time_row() {
  printf '| %s | %s ms | %s | %s ms | %s | ≤ %s ms | %s |\n' "$1" "$(times_ms "$2")" "$3" "$(times_ms "$4")" \
    "$(ratio "$2" "$4")" "$5" "$(awk -v v="$2" -v g="$5" 'BEGIN { print (v <= g ? "yes" : "NO") }')"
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
chart_names=([5]='300 genres' [6]='500 artists (20 and "Altri")' [7]='8 decades' [4]='1,800 CDs')
for kind in 5 6 7 4; do
  time_row "the window opened with tags, chart of ${chart_names[$kind]} painted, whole process" \
    "$(median_ms "window-$kind" window)" '`verlindo-cli stats --tags`, whole process' "$(median_ms "window-$kind" cli)" 500
  time_row 'of which from the window'"'"'s creation to its chart painted' "$(window_inside_ms "window-$kind")" \
    '`verlindo-cli stats --tags`, whole process' "$(median_ms "window-$kind" cli)" 500
done
echo
# The processor time of the window's runs (user and system, the mean), which
# the machine's other work moves less than their median.
for kind in 5 6 7 4; do
  awk -F, -v kind="$kind" '$1 == "window" { printf "chart %s: %.0f ms of processor time (user %.0f, system %.0f)\n", kind, ($5 + $6) * 1000, $5 * 1000, $6 * 1000 }' "$out/window-$kind.csv"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "$(machine); archive: $(grep -c . "$list"/cdfile_*.dat | awk -F: '{ s += $2 } END { print s }') songs in $(ls "$list"/cdfile_*.dat | wc -l) list files, $list_bytes bytes"
