#!/usr/bin/env bash
# The tag reader process, whole processes, each beside its reference and
# taking turns with it round by round (bench/lib.sh):
#
#   - `read-tags` of a playlist of 20,000 tagged MP3 files in 500 folders,
#     TagLib in the reader process, beside the same command built from the
#     program that ran TagLib in itself (VERLINDO_BENCH_TODAY, 5a2e5ef unless
#     given);
#   - `read-tags` of a folder of 100 tagged songs with a 4 GiB sparse file
#     of no audio named ".mp3" among them, beside the same 100 songs alone.
#
#   bench/tagreader.sh
#
# VERLINDO_BENCH_ROUNDS=N sets the rounds (15). VERLINDO_BENCH_DATA=DIR reuses
# (and keeps) the generated files and the revision's build in DIR.
set -euo pipefail

tagged_files=20000
rounds=${VERLINDO_BENCH_ROUNDS:-15}
today_rev=${VERLINDO_BENCH_TODAY:-5a2e5ef}
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup tagreader git tar truncate
ninja -C "$build" -j2 alternate make_archive verlindo-cli verlindo-tag-reader >&2
cli="$bin/verlindo-cli"
today="$data/today-$today_rev"
bench_revision "$today" "$today_rev" bench verlindo-cli bench_launch
today_cli="$today/build/bin/verlindo-cli"

echo "== Files in $data" >&2
work="$data/tags"
mkdir -p "$work"
[[ -d "$work/tagged" ]] || "$bin/make_archive" tagged-tree "$work" "$tagged_files" >&2
# One archive a program: each writes its own tag file.
for who in today process; do
  archive="$work/mp3s-$who"
  if [[ ! -f "$archive/data/plfile_1.dat" ]]; then
    rm -rf "$archive" && mkdir -p "$archive/data"
    printf '[ESTENSIONI]\r\nest1=*.mp3\r\n' > "$archive/config.ini"
    "$cli" import folder "$archive" "$work/tagged" "Taggati" --recurse --no-tags >&2
  fi
done
# 100 songs, and the same with a 4 GiB file of zeros among them.
few="$work/few"
if [[ ! -d "$few/alone" ]]; then
  mkdir -p "$few/alone" "$few/with-big"
  find "$work/tagged" -type f -name '*.mp3' | sort | sed -n 1,100p | while read -r song; do
    cp "$song" "$few/alone/"
    cp "$song" "$few/with-big/"
  done
  truncate -s 4G "$few/with-big/big.mp3"
fi
for folder in alone with-big; do
  archive="$few/archive-$folder"
  if [[ ! -f "$archive/data/plfile_1.dat" ]]; then
    rm -rf "$archive" && mkdir -p "$archive/data"
    printf '[ESTENSIONI]\r\nest1=*.mp3\r\n' > "$archive/config.ini"
    "$cli" import folder "$archive" "$few/$folder" "Pochi" --no-tags >&2
  fi
done

echo "== Warming the cache" >&2
find "$work/tagged" "$few/alone" -type f -print0 | xargs -0 cat > /dev/null
read_out=$("$cli" read-tags "$work/mp3s-process" Playlist 1)
big_out=$("$cli" read-tags "$few/archive-with-big" Playlist 1)

pair() { # NAME COMMAND REFERENCE
  echo "== $1" >&2
  alternate "$rounds" "$2" "$3" > "$out/$1.times"
}
pair read-tags "'$cli' read-tags '$work/mp3s-process' Playlist 1" \
  "'$today_cli' read-tags '$work/mp3s-today' Playlist 1"
pair big-file "'$cli' read-tags '$few/archive-with-big' Playlist 1" \
  "'$cli' read-tags '$few/archive-alone' Playlist 1"

more_ms=$(awk -v a="$(times_field big-file 1 1)" -v b="$(times_field big-file 2 1)" 'BEGIN { printf "%.0f", a - b }')
echo
machine
echo
echo "| measure | value (spread) | reference | reference value (spread) | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
pair_row "\`read-tags\` of $tagged_files tagged MP3 files through the reader process (it prints: $read_out)" read-tags \
  "the same, TagLib in the program ($today_rev)" 1.2
pair_row "\`read-tags\` of 100 songs and a 4 GiB sparse \".mp3\" of zeros (it prints: $big_out)" big-file \
  'the 100 songs alone' -
echo
echo "The 4 GiB file costs $more_ms ms more (goal: at most 2,000 ms): $( ((more_ms <= 2000)) && echo met || echo NOT met)."
