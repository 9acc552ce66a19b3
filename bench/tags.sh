#!/usr/bin/env bash
# The songs' tags, whole processes, each beside its reference and taking
# turns with it round by round (bench/lib.sh):
#
#   - `read-tags` of a playlist of 20,000 tagged MP3 files in 500 folders
#     (TagLib reads them, the tag file is written) beside reading the first
#     64 KiB of every one of those files (`head -c 65536` through xargs);
#   - the start of the program, to its painted window, on an archive whose
#     auto-scan folder holds 200,000 unchanged files with their tags kept,
#     beside the same start on the same archive without tags; and
#     `verlindo-cli search` on the two, which scans the folder too;
#   - `search --all --tags` at 1,000,000 songs with tags beside the plain
#     `search --all` on the same archive, for a rare text;
#   - the load of those 1,000,000 songs with their tags (bench_load) beside
#     the load of the same archive without its tags folder; and its peak
#     memory beside the bytes of the list files and the tag files.
#
# The check that follows a load (every auto-scan file looked at, the changed
# ones read) runs beside the window; its own time on the 200,000 unchanged
# files is printed below the table.
#
#   bench/tags.sh
#
# Needs GNU time (/usr/bin/time) for the peak memory.
# VERLINDO_BENCH_ROUNDS=N sets the rounds (15). VERLINDO_BENCH_DATA=DIR reuses
# (and keeps) the generated archives in DIR (DIR/songs-1m and DIR/tree as
# bench/compare.sh makes them; the rest under DIR/tags).
set -euo pipefail

rare=quetzal
tagged_files=20000
rounds=${VERLINDO_BENCH_ROUNDS:-15}
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup tags find xargs head cp
[[ -x /usr/bin/time ]] || { echo "tags.sh: /usr/bin/time is missing (Debian package \"time\")" >&2; exit 1; }
ninja -C "$build" -j2 alternate make_archive bench_load bench_launch verlindo-cli verlindo-tag-reader >&2
cli="$bin/verlindo-cli"
export QT_QPA_PLATFORM=offscreen

echo "== Archives in $data" >&2
work="$data/tags"
mkdir -p "$work"
# 1,000,000 songs, and the same with tag files.
plain="$data/songs-1m"
[[ -f "$plain/config.ini" ]] || "$bin/make_archive" songs "$plain" 2000 >&2
tagged="$work/songs-1m-tags"
if [[ ! -d "$tagged/tags" ]]; then
  rm -rf "$tagged" && cp -a "$plain" "$tagged"
  "$bin/make_archive" tags "$tagged" 1 >&2
fi
# The auto-scan folder of 200,000 files, named by its absolute path (Z:\...)
# as the programs map it; with tags kept, and without.
[[ -d "$data/tree" ]] || "$bin/make_archive" tree "$data" 200000 >&2
scan="$work/scan"
scan_tags="$work/scan-tags"
for archive in "$scan" "$scan_tags"; do
  mkdir -p "$archive/data"
  sed "s|^Autofolderpath=.*|Autofolderpath=Z:$(sed 's|/|\\\\|g' <<< "$data/tree")|" "$data/scan/config.ini" \
    > "$archive/config.ini"
done
if [[ ! -f "$scan_tags/tags/autfold.seen" ]]; then
  # A first check reads every file and keeps their stamps; the tags are then
  # those a tagger would have written.
  "$cli" tags "$scan_tags" auto > /dev/null 2>&1 || true
  "$cli" search --tags "$scan_tags" x > /dev/null
  "$bin/make_archive" tags "$scan_tags" 1 >&2
  rm -f "$scan_tags/tags/filelist.tags"
fi
"$cli" search "$scan" x > /dev/null
# 20,000 tagged MP3 files, imported once as a playlist without their tags.
[[ -d "$work/tagged" ]] || "$bin/make_archive" tagged-tree "$work" "$tagged_files" >&2
mp3s="$work/mp3s"
if [[ ! -f "$mp3s/data/plfile_1.dat" ]]; then
  rm -rf "$mp3s" && mkdir -p "$mp3s/data"
  printf '[ESTENSIONI]\r\nest1=*.mp3\r\n' > "$mp3s/config.ini"
  "$cli" import folder "$mp3s" "$work/tagged" "Taggati" --recurse --no-tags >&2
fi

echo "== Warming the cache" >&2
cat "$plain/data/"* "$tagged/data/"* "$tagged/tags/"* > /dev/null
find "$data/tree" "$work/tagged" > /dev/null
find "$work/tagged" -type f -print0 | xargs -0 cat > /dev/null

# What the rows print, once, for the table's words.
read_out=$("$cli" read-tags "$mp3s" Playlist 1)
tag_found=$("$cli" search --all --tags "$tagged" "$rare" | tail -n 1)
plain_found=$("$cli" search --all "$tagged" "$rare" | tail -n 1)
list_bytes=$(cat "$tagged/data/"*.dat | wc -c)
tag_bytes=$(cat "$tagged/tags/"* | wc -c)
peak_kb=$(/usr/bin/time -f %M "$bin/bench_load" "$tagged" 2>&1 > /dev/null | tail -n 1)
seen_before=$(md5sum < "$scan_tags/tags/autfold.seen")
check_start=$(date +%s%N)
"$cli" tags "$scan_tags" auto > /dev/null
check_ms=$((($(date +%s%N) - check_start) / 1000000))
[[ "$(md5sum < "$scan_tags/tags/autfold.seen")" == "$seen_before" ]] \
  || { echo "tags.sh: the check of unchanged files read some again" >&2; exit 1; }

pair() { # NAME COMMAND REFERENCE
  echo "== $1" >&2
  alternate "$rounds" "$2" "$3" > "$out/$1.times"
}
pair read-tags "'$cli' read-tags '$mp3s' Playlist 1" \
  "find '$work/tagged' -type f -print0 | xargs -0 head -q -c 65536 > /dev/null"
pair scan-window "'$bin/bench_launch' verlindo '$scan_tags'" "'$bin/bench_launch' verlindo '$scan'"
pair scan-cli "'$cli' search '$scan_tags' $rare" "'$cli' search '$scan' $rare"
pair search-tags "'$cli' search --all --tags '$tagged' $rare" "'$cli' search --all '$tagged' $rare"
pair load "'$bin/bench_load' '$tagged'" "'$bin/bench_load' '$plain'"


echo
echo "| measure | value (spread) | reference | reference value (spread) | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
pair_row "\`read-tags\` of $tagged_files tagged MP3 files in 500 folders (it prints: $read_out)" read-tags \
  'the first 64 KiB of every file read (`head -c 65536`)' 1.5
pair_row 'start to painted window, auto-scan of 200,000 unchanged files, tags kept' scan-window \
  'the same start without tags' 1.1
pair_row "\`search\` for \"$rare\" on the same archive, which scans the folder" scan-cli \
  'the same without tags' 1.1
pair_row "\`search --all --tags\` for \"$rare\", 1,000,000 songs with tags ($tag_found)" search-tags \
  "\`search --all\` on the same archive ($plain_found)" 2
pair_row "the load of 1,000,000 songs with tags (bench_load)" load 'the load of the same list files without tags' 1.3
memory_ratio=$(ratio "$((peak_kb * 1024))" "$((list_bytes + tag_bytes))")
printf '| peak memory of that load | %s MB | list files + tag files | %s + %s MB | %s | ≤ 1.5 | %s |\n' \
  "$(mb "$((peak_kb * 1024))")" "$(mb "$list_bytes")" "$(mb "$tag_bytes")" "$memory_ratio" "$(met "$memory_ratio" 1.5)"
echo
echo "The check after a load of the 200,000 unchanged files (\`tags ARCHIVE auto\`, every file looked at, none read), once: $check_ms ms."
echo "Whole processes, medians of $rounds rounds side by side, warm cache; $(machine); load average $(cut -d' ' -f1-3 /proc/loadavg)"
