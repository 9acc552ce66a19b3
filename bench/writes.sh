#!/usr/bin/env bash
# The commands that read or write the archive under its lock, whole
# processes, each beside its reference and taking turns with it round by
# round (bench/lib.sh): `verlindo-cli list` of 1,000,000 songs in 2,000 CDs
# beside `wc -l` over the same list files; `verlindo-cli delete` of CD 1 of
# 5,000, journal included, beside a plain loop of 4,999 renames and one
# rewrite of config.ini (bench/rename_loop.cpp); `verlindo-cli add` (100,000
# single songs) and `verlindo-cli import playlist` (200,000 lines) beside the
# same commands built from the program as it was before the lock and the
# journal (VERLINDO_BENCH_BASELINE, a git revision, ce56c2e unless given),
# the import without reading its songs' tags (which that revision had not);
# and the peak memory of `verlindo-cli retitle` on the 1,000,000 songs.
#
# Then the same writers, `verlindo-cli search --all` on the 1,000,000 songs
# and the main window's start on them (bench_launch), each beside the same
# built from the program before the writer file, the reads at one moment and
# the flushes of every folder (VERLINDO_BENCH_TODAY, 5a2e5ef unless given).
# Prints two Markdown tables.
#
#   bench/writes.sh
#
# VERLINDO_BENCH_ROUNDS=N sets the rounds (21). VERLINDO_BENCH_DATA=DIR reuses
# (and keeps) the generated archives and the baseline build in DIR.
set -euo pipefail

# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup writes git tar wc
rounds=${VERLINDO_BENCH_ROUNDS:-21}
baseline_rev=${VERLINDO_BENCH_BASELINE:-ce56c2e}
today_rev=${VERLINDO_BENCH_TODAY:-5a2e5ef}
ninja -C "$build" -j2 alternate make_archive bench_collections rename_loop bench_launch verlindo-cli >&2
cli="$bin/verlindo-cli"
export QT_QPA_PLATFORM=offscreen

# The program as it was, built from its own sources: the reference of the
# writers that now take the lock and write the journal.
baseline="$data/baseline-$baseline_rev"
bench_revision "$baseline" "$baseline_rev" - verlindo-cli
old_cli="$baseline/build/bin/verlindo-cli"

# The program as it was before the writer file and the flushes of every
# folder, with its window's start: the reference of the second table.
today="$data/today-$today_rev"
bench_revision "$today" "$today_rev" bench verlindo-cli bench_launch
today_cli="$today/build/bin/verlindo-cli"

echo "== Archives in $data" >&2
[[ -f "$data/songs-2000/config.ini" ]] || "$bin/make_archive" songs "$data/songs-2000" 2000 >&2
[[ -f "$data/playlist.m3u" ]] || "$bin/make_archive" playlist "$data" 200000 >&2
[[ -f "$data/collections/singles/data/filetitle.dat" ]] || "$bin/bench_collections" make "$data/collections" >&2
echo "== Warming the cache" >&2
cat "$data/songs-2000/data/"* "$data/playlist.m3u" "$data/collections/delete/data/"* \
  "$data/collections/singles/data/"* > /dev/null

times() { # NAME COMMAND REFERENCE [PREPARE]
  echo "== $1" >&2
  if [[ -n ${4:-} ]]; then
    alternate --prepare "$4" "$rounds" "$2" "$3" > "$out/$1.times"
  else
    alternate "$rounds" "$2" "$3" > "$out/$1.times"
  fi
}
median_ms() { # NAME LINE
  sed -n "${2}p" "$out/$1.times" | awk '{ printf "%.2f", $1 }'
}

# The listing: only the settings and the line counts are read.
times list "'$cli' list '$data/songs-2000' > /dev/null" "cd '$data/songs-2000/data' && wc -l cdfile_*.dat > /dev/null"

# The delete, on a fresh copy each time, flushed as an archive written some
# time ago is (the copy is not timed).
work="$data/delete-work"
times delete "'$cli' delete '$work' CD 1 > /dev/null" "'$bin/rename_loop' '$work' 5000" \
  "rm -rf '$work' && cp -a '$data/collections/delete' '$work' && sync -f '$work'"
rm -rf "$work" && cp -a "$data/collections/delete" "$work"
"$cli" delete "$work" CD 1 > /dev/null
[[ ! -e "$work/data/cdfile_5000.dat" && ! -e "$work/verlindo.journal" \
  && "$(cat "$work/data/cdfile_1.dat")" == "$(cat "$data/collections/delete/data/cdfile_2.dat")" ]] \
  || { echo "writes.sh: the delete did not renumber" >&2; exit 1; }
rm -rf "$work"

# The addition of a single song, the archive put back before every run.
singles="$data/singles-work"
restore_singles="rm -rf '$singles' && cp -a '$data/collections/singles' '$singles' && sync -f '$singles'"
song='C:\Nuove\brano nuovo.mp3'
times add "'$cli' add '$singles' '$song' Nuovo > /dev/null" "'$old_cli' add '$singles' '$song' Nuovo > /dev/null" \
  "$restore_singles"

# The import of a playlist into an archive without collections.
plwork="$data/plarchive-work"
restore_playlist="rm -rf '$plwork' && cp -a '$data/plarchive' '$plwork' && sync -f '$plwork'"
times import "'$cli' import playlist '$plwork' '$data/playlist.m3u' Lista --no-tags > /dev/null" \
  "'$old_cli' import playlist '$plwork' '$data/playlist.m3u' Lista > /dev/null" "$restore_playlist"

# The same three writers beside today's build, every flush of both.
times add-today "'$cli' add '$singles' '$song' Nuovo > /dev/null" "'$today_cli' add '$singles' '$song' Nuovo > /dev/null" \
  "$restore_singles"
times import-today "'$cli' import playlist '$plwork' '$data/playlist.m3u' Lista --no-tags > /dev/null" \
  "'$today_cli' import playlist '$plwork' '$data/playlist.m3u' Lista --no-tags > /dev/null" "$restore_playlist"
times delete-today "'$cli' delete '$work' CD 1 > /dev/null" "'$today_cli' delete '$work' CD 1 > /dev/null" \
  "rm -rf '$work' && cp -a '$data/collections/delete' '$work' && sync -f '$work'"
rm -rf "$singles" "$plwork" "$work"

# The readers beside today's build: the search with the lock held only while
# it reads and the snapshot checked, a rare word and every song printed; the
# window's start.
songs_dir="$data/songs-2000"
times search-rare "'$cli' search --all '$songs_dir' quetzal > /dev/null" \
  "'$today_cli' search --all '$songs_dir' quetzal > /dev/null"
times search-mp3 "'$cli' search --all '$songs_dir' mp3 > /dev/null" "'$today_cli' search --all '$songs_dir' mp3 > /dev/null"
times window "'$bin/bench_launch' verlindo '$songs_dir'" "'$today/build/bin/bench_launch' verlindo '$songs_dir'"

# The retitle's peak memory: the settings alone are read.
echo "== retitle" >&2
retitle="$data/retitle-work"
rm -rf "$retitle" && cp -a "$data/songs-2000" "$retitle"
peak_kb=$( { /usr/bin/time -f '%M' "$cli" retitle "$retitle" CD 1 Nuovo --include > /dev/null; } 2>&1 | tail -n 1)
rm -rf "$retitle"
songs=$(cat "$data/songs-2000/data/"cdfile_*.dat | wc -l)

row() { # MEASURE NAME REFERENCE GOAL
  local value reference r
  value=$(median_ms "$2" 1)
  reference=$(median_ms "$2" 2)
  r=$(ratio "$value" "$reference")
  printf '| %s | %s ms | %s | %s ms | %s | ≤ %s | %s |\n' "$1" "$value" "$3" "$reference" "$r" "$4" "$(met "$r" "$4")"
}

echo
echo "| measure | value | reference | reference value | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
row "\`verlindo-cli list\`, $songs songs in 2,000 CDs" list '`wc -l` over the same list files' 1.3
row "\`verlindo-cli delete\` of CD 1 of 5,000, journal included" delete \
  'a plain loop of 4,999 `rename` calls and one rewrite of config.ini (`rename_loop`)' 2
row "\`verlindo-cli add\` of a new song to 100,000 single songs, with lock and journal" add \
  "the same command built from $baseline_rev, before them" 1.1
row "\`verlindo-cli import playlist\` of 200,000 lines, with lock and journal" import \
  "the same command built from $baseline_rev, before them" 1.1
printf '| `verlindo-cli retitle` on %s songs in 2,000 CDs: peak memory | %s MB | | | | ≤ 40 MB | %s |\n' \
  "$songs" "$(awk -v k="$peak_kb" 'BEGIN { printf "%.1f", k / 1024 }')" \
  "$(awk -v k="$peak_kb" 'BEGIN { print (k / 1024 <= 40 ? "yes" : "NO") }')"
echo
echo "Whole processes, medians of $rounds rounds side by side, warm cache; $(machine)"
echo
echo "| measure | value | reference | reference value | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
today_ref="the same built from $today_rev"
pair_row "\`verlindo-cli add\` of a new song to 100,000 single songs, every flush" add-today "$today_ref" 1.3
pair_row "\`verlindo-cli import playlist\` of 200,000 lines, every flush" import-today "$today_ref" 1.3
pair_row "\`verlindo-cli delete\` of CD 1 of 5,000, every flush" delete-today "$today_ref" 1.3
pair_row "\`verlindo-cli search --all\` for \"quetzal\", $songs songs, lock and snapshot" search-rare "$today_ref" 1.05
pair_row "\`verlindo-cli search --all\` for \"mp3\", every song printed, lock and snapshot" search-mp3 "$today_ref" 1.05
pair_row "the main window's start on $songs songs, to painted (\`bench_launch\`)" window "$today_ref" 1.05
echo
echo "Whole processes, medians (fastest–slowest) of $rounds rounds side by side, warm cache; $(machine)"
