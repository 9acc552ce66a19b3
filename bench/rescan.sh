#!/usr/bin/env bash
# The rescan of the auto-scan folder, whole processes, each beside `find` over
# the same tree and taking turns with it round by round (bench/lib.sh):
#
#   - `verlindo-cli search` on an archive whose auto-scan folder holds 200,000
#     files in some 4,000 folders, nothing changed since the last scan: the
#     scan reads no folder again, it stats them;
#   - the same after one folder changed: before each run (of either command)
#     one album folder gets a new song in place of the last one added, so
#     that the scan reads that folder again and the archive's list and record
#     are written anew;
#   - for comparison, the same search with the record removed before each
#     run: every folder read, as a first scan does.
#
#   bench/rescan.sh
#
# VERLINDO_BENCH_ROUNDS=N sets the rounds (15). VERLINDO_BENCH_DATA=DIR reuses
# (and keeps) the generated tree in DIR.
set -euo pipefail

rounds=${VERLINDO_BENCH_ROUNDS:-15}
rare=quetzal
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup rescan find
ninja -C "$build" -j2 alternate make_archive verlindo-cli >&2
cli="$bin/verlindo-cli"

# 200,000 files, 18 albums an artist: some 4,100 folders.
generated="$data/rescan"
echo "== Tree in $generated" >&2
made=0
if [[ ! -f "$generated/scan/config.ini" ]]; then
  "$bin/make_archive" tree "$generated" 200000 18 >&2
  made=1
fi
# The command-line program maps C: to the home folder, so the archive names
# the tree by its absolute path (Z:\...), as compare.sh does.
tree="$generated/tree"
archive="$generated/cli"
mkdir -p "$archive/data"
sed "s|^Autofolderpath=.*|Autofolderpath=Z:$(sed 's|/|\\\\|g' <<< "$tree")|" "$generated/scan/config.ini" > "$archive/config.ini"
folders=$(find "$tree" -type d | wc -l)
songs=$(find "$tree" -type f | wc -l)
# The album folder that changes: the first one, in name order.
changing=$(find "$tree" -mindepth 3 -maxdepth 3 -type d | LC_ALL=C sort | sed -n 1p)
rm -f "$changing"/zz-nuova-*.mp3

echo "== Warming the cache" >&2
find "$tree" > /dev/null
# A folder is trusted only once it had settled for a few seconds before the
# scan that recorded it: a tree made just now waits that long, then one scan
# records it.
((made)) && sleep 6
rm -f "$archive/autfold.scan"
"$cli" search "$archive" "$rare" > /dev/null
"$cli" search "$archive" "$rare" > /dev/null

change="rm -f '$changing'/zz-nuova-*.mp3; : > '$changing/zz-nuova-\$\$.mp3'"
find_mp3="find '$tree' -name '*.mp3'"
search="'$cli' search '$archive' $rare"

echo "== side by side: nothing changed" >&2
alternate "$rounds" "$search" "$find_mp3" > "$out/unchanged.times"
echo "== side by side: one folder changed" >&2
alternate "$rounds" "$change; $search" "$change; $find_mp3" > "$out/one-folder.times"
rm -f "$changing"/zz-nuova-*.mp3
echo "== side by side: no record" >&2
alternate "$rounds" "rm -f '$archive/autfold.scan'; $search" "$find_mp3" > "$out/no-record.times"
"$cli" search "$archive" "$rare" > /dev/null
record_bytes=$(stat -c %s "$archive/autfold.scan")
list_bytes=$(stat -c %s "$archive/data/autfold.dat")

echo
machine
echo "Tree: $songs files in $folders folders; three patterns (*.mp3, *.wma, *.ogg); record $(mb "$record_bytes") MB beside a list of $(mb "$list_bytes") MB."
echo
echo "| measure | value (spread) | reference | reference value (spread) | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
pair_row "\`verlindo-cli search\`, the auto-scan folder unchanged since its last scan" unchanged \
  "\`find DIR -name '*.mp3'\`" 0.35
pair_row "the same, one folder changed before each run (and before each \`find\`)" one-folder \
  "\`find DIR -name '*.mp3'\`" 0.4
pair_row "the same with no record: every folder read, as a first scan" no-record "\`find DIR -name '*.mp3'\`" -
