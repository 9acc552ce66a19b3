#!/usr/bin/env bash
# Single song addition to an archive of 100,000 single songs, timed side by
# side with the plain tools doing the same kind of work on the same files:
# `grep -c -x -F SONG filelist.dat` (the duplicate test) plus `cat` of both
# list files into new files (writing them back). Prints a Markdown table.
#
#   bench/singles.sh
#
# Builds verlindo-cli (Release) into build-bench. The two take turns over 21
# rounds (bench/lib.sh).
# VERLINDO_SINGLES=N changes the number of single songs (100000).
set -euo pipefail

songs=${VERLINDO_SINGLES:-100000}
goal=3
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup singles
cli="$bin/verlindo-cli"
data="$out"
ninja -C "$build" -j2 alternate verlindo-cli >&2

# The archive as it stands before every run: the first-run sections, IsList
# on, and N single songs with their titles, CR LF line ends, one path in ten
# with UTF-8 accents.
echo "== Archive of $songs single songs in $data/base" >&2
mkdir -p "$data/base/data" "$data/work/data"
printf '[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.wma\r\nest3=*.ogg\r\n\r\n[TITOLI-PLAYLIST]\r\n\r\n[TITOLI-CD]\r\n\r\n' > "$data/base/config.ini"
printf '[TITOLO-FILE]\r\nIsList=1\r\n\r\n[ESCLUDI-CD]\r\n\r\n[ESCLUDI-PLAYLIST]\r\n\r\n' >> "$data/base/config.ini"
awk -v n="$songs" 'BEGIN {
  split("mp3 mp3 mp3 mp3 mp3 mp3 mp3 mp3 wma ogg", ext, " ")
  for (i = 1; i <= n; ++i)
    printf "C:\\Musica\\Artista %d\\Album %d%s\\%02d - Brano numero %d.%s\r\n", i % 997, i % 89,
      (i % 10 == 3 ? " (città)" : ""), i % 16 + 1, i, ext[i % 10 + 1]
}' > "$data/base/data/filelist.dat"
awk -v n="$songs" 'BEGIN { for (i = 1; i <= n; ++i) printf "Canzone singola %d\r\n", i }' > "$data/base/data/filetitle.dat"

work="$data/work"
list="$work/data/filelist.dat"
titles="$work/data/filetitle.dat"
song='C:\Nuove\brano nuovo.mp3'
# Before every run the archive is put back and flushed to disk, as an archive
# written some time ago is: otherwise the first flush of a run (the addition
# makes its writes durable, `cat` does not) would also pay for the copy.
restore="cp $data/base/config.ini $work/config.ini && cp $data/base/data/filelist.dat $data/base/data/filetitle.dat $work/data/ && rm -f $data/list.out $data/titles.out && sync"

# The command must do its work: a new song on line N + 1, on both files.
sh -c "$restore"
printf '%s\n' "filelist	$((songs + 1))" > "$data/expected"
"$cli" add "$work" "$song" Nuovo > "$data/got"
cmp -s "$data/expected" "$data/got" || { echo "singles.sh: unexpected output: $(cat "$data/got")" >&2; exit 1; }
[[ $(wc -l < "$titles") -eq $((songs + 1)) ]] || { echo "singles.sh: the titles file did not grow" >&2; exit 1; }

echo "== Timing" >&2
alternate --prepare "$restore" 21 "$cli add $work '$song' Nuovo" \
  "grep -c -x -F '$song' $list; cat $list > $data/list.out; cat $titles > $data/titles.out" > "$data/times"

value=$(awk 'NR == 1 { printf "%.2f", $1 }' "$data/times")
reference=$(awk 'NR == 2 { printf "%.2f", $1 }' "$data/times")
ratio=$(ratio "$value" "$reference")
met=$(met "$ratio" "$goal")
bytes=$(( $(stat -c %s "$data/base/data/filelist.dat") + $(stat -c %s "$data/base/data/filetitle.dat") ))

echo
echo "| measure | value | reference | reference value | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
printf '| `verlindo-cli add` of a new song to %s single songs (%s MB of list files), whole process | %s ms | `grep -c -x -F SONG filelist.dat` plus `cat` of both files into new files, one `sh -c` | %s ms | %s | ≤ %s | %s |\n' \
  "$songs" "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }')" "$value" "$reference" "$ratio" "$goal" "$met"
echo
echo "$(machine); medians of 21 rounds side by side, warm cache"
