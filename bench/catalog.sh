#!/usr/bin/env bash
# The catalog import's speed goal, measured beside its reference in the same
# run, on the same songs, with a warm cache:
#
#   import catalog of 2,000 volumes, 1,000,000 songs ("volume TAB path" lines
#   and Virtual Volumes View's CSV export), 2,000 CD collections written in
#   one change
#       verlindo-cli import catalog ARCHIVE tab|csv FILE (whole process)
#   vs  verlindo-cli import playlist ARCHIVE FILE.m3u --no-tags of the same
#       1,000,000 paths (whole process), one list file
#
# Goal: at most 1.5 times the playlist import. The commands take turns over
# 11 rounds (bench/lib.sh's alternate); before each run config.ini is put
# back and the list files a run wrote are removed, so that every run imports
# into the same archive (the removal untimed).
# Prints a Markdown table.
#
#   bench/catalog.sh
#
# VERLINDO_BENCH_DATA=DIR reuses (and keeps) the generated data in DIR.
set -euo pipefail

rounds=11
volumes=2000
per_volume=500
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup catalog awk
ninja -C "$build" -j2 alternate verlindo-cli >&2

config=$'[ESTENSIONI]\r\nest1=*.mp3\r\n\r\n[TITOLI-PLAYLIST]\r\n\r\n[TITOLI-CD]\r\n\r\n[ESCLUDI-CD]\r\n\r\n[ESCLUDI-PLAYLIST]\r\n\r\n'
for name in catarchive csvarchive plarchive; do
  mkdir -p "$data/$name/data"
  printf '%s' "$config" > "$out/$name-config.ini"
done

echo "== Data in $data" >&2
# The same songs three ways: 500 to a volume, a cover beside every tenth.
if [[ ! -f "$data/catalog.tab" ]]; then
  awk -v volumes="$volumes" -v per="$per_volume" 'BEGIN {
    for (v = 1; v <= volumes; ++v)
      for (s = 1; s <= per; ++s) {
        path = sprintf("Artista %04d\\Album %02d\\%03d Brano numero %d.mp3", v, int((s - 1) / 50), s, s)
        printf "Disco %04d\t%s\n", v, path > "'"$data"'/catalog.tab"
        printf "Disco %04d\t%s\n", v, path > "'"$data"'/songs.tab"
        if (s % 10 == 0)
          printf "Disco %04d\tArtista %04d\\copertina %d.jpg\n", v, v, s > "'"$data"'/catalog.tab"
      }
  }'
  awk -F'\t' 'BEGIN { print "#EXTM3U\r" } { printf "%s\r\n", $2 }' "$data/songs.tab" > "$data/playlist.m3u"
  awk -F'\t' 'BEGIN { print "\"Volume\",\"Path\",\"Name\",\"Size\",\"Ext\",\"Last modified\",\"Description\"\r" }
    { n = split($2, part, "\\"); folder = ""; for (i = 1; i < n; ++i) folder = folder "/" part[i]
      printf "\"%s\",\"%s\",\"%s\",4096,\"mp3\",\"2024-02-01 10:00:00\",\"\"\r\n", $1, folder, part[n] }' \
    "$data/catalog.tab" > "$data/catalog.csv"
fi

echo "== Warming the cache" >&2
cat "$data/catalog.tab" "$data/catalog.csv" "$data/playlist.m3u" > /dev/null

prepare="true"
for name in catarchive csvarchive plarchive; do
  prepare+=" && cp '$out/$name-config.ini' '$data/$name/config.ini' && rm -f '$data/$name/data/'*.dat"
done
echo "== Catalog imports and the playlist import" >&2
alternate --prepare "$prepare" "$rounds" \
  "'$bin/verlindo-cli' import catalog '$data/catarchive' tab '$data/catalog.tab' > /dev/null" \
  "'$bin/verlindo-cli' import playlist '$data/plarchive' '$data/playlist.m3u' Prova --no-tags" \
  > "$out/tab.times"
alternate --prepare "$prepare" "$rounds" \
  "'$bin/verlindo-cli' import catalog '$data/csvarchive' csv '$data/catalog.csv' > /dev/null" \
  "'$bin/verlindo-cli' import playlist '$data/plarchive' '$data/playlist.m3u' Prova --no-tags" \
  > "$out/csv.times"

# Every song stored, and only the songs: the volumes' list files end to end
# are the playlist's lines (each import run once more, as the rounds left
# the archives as the last prepare did).
eval "$prepare"
"$bin/verlindo-cli" import catalog "$data/catarchive" tab "$data/catalog.tab" > /dev/null
"$bin/verlindo-cli" import catalog "$data/csvarchive" csv "$data/catalog.csv" > /dev/null
"$bin/verlindo-cli" import playlist "$data/plarchive" "$data/playlist.m3u" Prova --no-tags > /dev/null
for name in catarchive csvarchive; do
  for ((v = 1; v <= volumes; ++v)); do cat "$data/$name/data/cdfile_$v.dat"; done > "$out/$name-all.dat"
  tail -n +2 "$data/plarchive/data/plfile_1.dat" | cmp -s - "$out/$name-all.dat" \
    || { echo "catalog.sh: $name's songs differ from the playlist's" >&2; exit 1; }
done

echo
echo "| measure | value (spread) | reference | reference value (spread) | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
pair_row "import catalog, 2,000 volumes, 1M songs, \"volume TAB path\" (\`verlindo-cli import catalog ... tab\`)" \
  tab "\`verlindo-cli import playlist\` of the same songs" 1.5
pair_row "import catalog, 2,000 volumes, 1M songs, Virtual Volumes View's CSV (\`... csv\`)" \
  csv "\`verlindo-cli import playlist\` of the same songs" 1.5
echo
machine
