#!/usr/bin/env bash
# The importers' speed goals, each measured beside its reference in the same
# run, on the same files, with a warm cache:
#
#   CD scan of a disc of 20,000 files in 500 folders, three patterns
#       bench_importers Importers/CdScan   vs  find DISC -type f ( -iname ... )
#   folder count (CheckNFile) of a 200,000-file tree, recursive
#       bench_importers Importers/FolderCount  vs  the same find on the tree
#   playlist import of a 200,000-line .m3u, list file written
#       verlindo-cli import playlist (whole process)  vs  grep -v '^#EXTINF:' FILE > OUT
#
# The two scans and their `find` take turns over three rounds (the benchmark's
# median of five repetitions, then hyperfine's median of ten runs of find);
# each figure is the median of its three rounds. The playlist import and grep
# take turns over 21 rounds (bench/lib.sh), config.ini put back before each
# run. Prints a Markdown table.
#
#   bench/importers.sh
#
# VERLINDO_BENCH_DATA=DIR reuses (and keeps) the generated data in DIR.
set -euo pipefail

rounds=3
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup importers hyperfine grep find
ninja -C "$build" -j2 alternate make_archive bench_importers verlindo-cli >&2

echo "== Data in $data" >&2
[[ -d "$data/disc" ]] || "$bin/make_archive" disc "$data" 20000 >&2
[[ -d "$data/tree" ]] || "$bin/make_archive" tree "$data" 200000 >&2
[[ -f "$data/playlist.m3u" ]] || "$bin/make_archive" playlist "$data" 200000 >&2
cp "$data/plarchive/config.ini" "$out/plarchive-config.ini"

echo "== Warming the cache" >&2
find "$data/disc" "$data/tree" > /dev/null
cat "$data/playlist.m3u" > /dev/null

find_command() { # FOLDER
  echo "find '$1' -type f \\( -iname '*.mp3' -o -iname '*.wma' -o -iname '*.ogg' \\) > '$out/find.out'"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The median of a benchmark's repetitions, in milliseconds.
bench_ms() { # FILTER
  "$bin/bench_importers" --benchmark_filter="$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv "$data" 2> /dev/null | awk -F, '$1 ~ /_median"$/ { print $3 }'
}
# hyperfine's median of COMMAND, in milliseconds.
reference_ms() { # NAME COMMAND
  hyperfine --warmup 2 --runs 10 --style=none --export-csv "$out/ref-$1.csv" "$2" > /dev/null
  awk -F, 'NR == 2 { printf "%.3f\n", $4 * 1000 }' "$out/ref-$1.csv"
}

scan_values=() ; scan_refs=() ; count_values=() ; count_refs=()
for round in $(seq "$rounds"); do
  echo "== Round $round of $rounds: CD scan and find, folder count and find" >&2
  scan_values+=("$(bench_ms '^Importers/CdScan$')")
  scan_refs+=("$(reference_ms find-disc "$(find_command "$data/disc")")")
  count_values+=("$(bench_ms '^Importers/FolderCount$')")
  count_refs+=("$(reference_ms find-tree "$(find_command "$data/tree")")")
done

echo "== Playlist import and grep" >&2
archive="$data/plarchive"
alternate --prepare "cp '$out/plarchive-config.ini' '$archive/config.ini'" 21 \
  "'$bin/verlindo-cli' import playlist '$archive' '$data/playlist.m3u' Prova" \
  "LC_ALL=C grep -a -v '^#EXTINF:' '$data/playlist.m3u' > '$out/grep.out'" > "$out/playlist.times"
# The import writes the very lines grep keeps.
cmp -s "$archive/data/plfile_1.dat" "$out/grep.out" || { echo "importers.sh: the list file differs from grep's output" >&2; exit 1; }
import_ms=$(awk 'NR == 1 { print $1 }' "$out/playlist.times")
grep_ms=$(awk 'NR == 2 { print $1 }' "$out/playlist.times")

row() { # MEASURE VALUE REFERENCE REF_VALUE GOAL
  local r
  r=$(ratio "$2" "$4")
  printf '| %s | %s ms | %s | %s ms | %s | ≤ %s | %s |\n' "$1" "$(number "$2")" "$3" "$(number "$4")" "$r" "$5" \
    "$(awk -v r="$r" -v g="$5" 'BEGIN { print (r <= g ? "yes" : "NO") }')"
}

echo
echo "| measure | value | reference | reference value | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
row "CD scan, 20,000 files in 500 folders, three patterns (scanDisc)" \
  "$(printf '%s\n' "${scan_values[@]}" | median)" '`find -type f ( -iname ... )` into a file' \
  "$(printf '%s\n' "${scan_refs[@]}" | median)" 1
row "folder count, 200,000 files, recursive (CheckNFile: countFolder)" \
  "$(printf '%s\n' "${count_values[@]}" | median)" '`find` as above' \
  "$(printf '%s\n' "${count_refs[@]}" | median)" 1
row "playlist import, 200,000-line .m3u, list file written (\`verlindo-cli import playlist\`, whole process)" \
  "$import_ms" "\`LC_ALL=C grep -a -v '^#EXTINF:' FILE > OUT\`" "$grep_ms" 2
echo
machine
