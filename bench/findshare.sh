#!/usr/bin/env bash
# The "find and share" commands of verlindo-cli on the archive of 1,000,000
# songs in 2,000 CDs, whole processes, each beside its reference and taking
# turns with it round by round (bench/lib.sh):
#
#   - `duplicates --all` beside `search --all` for a rare text (quetzal);
#   - `search --all --format csv` of the ~900,000 songs holding "mp3" beside
#     the same search printed as text with tabs, both into a file and both to
#     /dev/null;
#   - `which-disc` on a mounted disc image of 20,000 songs (one of the
#     archive's CDs and more) beside `import cd` of the same disc into a copy
#     of the archive, put back before every run;
#   - `search --all --words --accents` beside the plain `search --all`, for
#     the same rare text.
#
# Prints one Markdown table: each measure, its median and spread, its
# reference's, the ratio of the medians and the goal.
#
#   bench/findshare.sh
#
# Needs genisoimage, fuseiso and fusermount, and a usable /dev/fuse: the disc
# image is mounted with fuseiso, where the drive table finds it as a CD drive,
# and unmounted at the end.
# VERLINDO_BENCH_ROUNDS=N sets the rounds (15). VERLINDO_BENCH_DATA=DIR reuses
# (and keeps) the generated archive (DIR/songs-1m, as bench/compare.sh makes
# it), the disc and its image (DIR/findshare) in DIR.
set -euo pipefail

rare=quetzal
disc_files=20000
disc_cd=1000 # the archive's CD whose songs the disc holds
rounds=${VERLINDO_BENCH_ROUNDS:-15}
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup findshare genisoimage fuseiso fusermount cp sync
[[ -r /dev/fuse && -w /dev/fuse ]] || { echo "findshare: /dev/fuse cannot be opened: no disc image can be mounted" >&2; exit 1; }
ninja -C "$build" -j2 alternate make_archive verlindo-cli >&2
cli="$bin/verlindo-cli"

echo "== Archive and disc in $data" >&2
archive="$data/songs-1m"
[[ -f "$archive/config.ini" ]] || "$bin/make_archive" songs "$archive" 2000 >&2
work="$data/findshare"
mkdir -p "$work"
[[ -d "$work/cd-disc" ]] || "$bin/make_archive" cd-disc "$work" "$disc_files" "$archive/data/cdfile_$disc_cd.dat" >&2
image="$work/disc.iso"
[[ -f "$image" ]] || genisoimage -quiet -V VERLINDO_BENCH -R -J -joliet-long -o "$image" "$work/cd-disc"

# The disc image, mounted as tests/support/DiscImage.cpp mounts it: the drive
# table knows it once the kernel lists the mount and fuseiso has recorded the
# image in its own table.
mount_point="$work/mnt"
mkdir -p "$mount_point"
mount_point=$(cd "$mount_point" && pwd -P)
is_mounted() { awk -v m="$mount_point" '$5 == m { found = 1 } END { exit !found }' /proc/self/mountinfo; }
recorded() { awk -v m="$mount_point" '$2 == m { found = 1 } END { exit !found }' "$HOME/.mtab.fuseiso" 2> /dev/null; }
wait_for() { # COMMAND...: up to five seconds
  local tries=0
  until "$@"; do
    (( ++tries <= 250 )) || return 1
    sleep 0.02
  done
}
unmount() {
  if is_mounted; then
    fusermount -u "$mount_point" || true
    wait_for eval '! is_mounted' || echo "findshare: $mount_point is still mounted" >&2
  fi
}
cleanup() {
  unmount
  [[ -n ${VERLINDO_BENCH_DATA:-} ]] || rm -rf "$data"
}
trap cleanup EXIT
unmount # left over from a run cut short
fuseiso "$image" "$mount_point"
wait_for is_mounted || { echo "findshare: fuseiso could not mount $image" >&2; exit 1; }
wait_for recorded || true

# The disc's drive letter: the one whose disc the comparison finds to be
# like CD $disc_cd.
expected="somiglia al CD $disc_cd "
drive_of_disc() {
  local letter
  for letter in d e f g h i j k l m n o p q r s t u v w x y; do
    "$cli" which-disc "$archive" "$letter" 2> /dev/null | tail -n 1 | grep -qF "$expected" && { echo "$letter"; return; }
  done
  return 1
}
drive=$(drive_of_disc) || { echo "findshare: no CD drive holds the disc image mounted at $mount_point" >&2; exit 1; }
echo "== The disc image is drive $drive:" >&2
"$cli" which-disc "$archive" "$drive" > "$out/which-disc.out"

# The import's archive: a copy of the 2,000 CDs, put back before every run
# (its settings restored, the new CD's list removed, all flushed), so every
# import adds CD 2001 to the same archive.
import_work="$work/import-work"
rm -rf "$import_work" && cp -a "$archive" "$import_work"
restore="cp '$archive/config.ini' '$import_work/config.ini' && rm -f '$import_work/data/cdfile_2001.dat' && sync -f '$import_work'"
"$cli" import cd "$import_work" "$drive" "Disco di prova" > "$out/import.out"
[[ "$(cat "$out/import.out")" == cd2001 && "$(wc -l < "$import_work/data/cdfile_2001.dat")" -eq $disc_files ]] \
  || { echo "findshare: the import did not store the disc as CD 2001" >&2; exit 1; }

echo "== Warming the cache" >&2
cat "$archive/config.ini" "$archive/data/"* > /dev/null
find "$mount_point" > /dev/null

# What the rows print, once, for the table's words.
"$cli" duplicates --all "$archive" > "$out/duplicates.out"
"$cli" search --all "$archive" mp3 > "$out/mp3.tsv"
"$cli" search --all --format csv "$archive" mp3 > "$out/mp3.csv"
mp3_rows=$(($(wc -l < "$out/mp3.csv") - 1))
[[ $mp3_rows -eq $(($(wc -l < "$out/mp3.tsv") - 1)) ]] || { echo "findshare: csv and tsv differ in rows" >&2; exit 1; }
songs=$(tail -n 1 "$out/mp3.tsv" | awk '{ print $NF }')
rm -f "$out/mp3.tsv" "$out/mp3.csv"
plain_found=$("$cli" search --all "$archive" "$rare" | tail -n 1)
folded_found=$("$cli" search --all --words --accents "$archive" "$rare" | tail -n 1)

pair() { # NAME COMMAND REFERENCE [PREPARE]
  echo "== $1" >&2
  if [[ -n ${4:-} ]]; then
    alternate --prepare "$4" "$rounds" "$2" "$3" > "$out/$1.times"
  else
    alternate "$rounds" "$2" "$3" > "$out/$1.times"
  fi
}

pair duplicates "'$cli' duplicates --all '$archive'" "'$cli' search --all '$archive' $rare"
pair csv-file "'$cli' search --all --format csv '$archive' mp3 > '$out/timed.csv'" \
  "'$cli' search --all '$archive' mp3 > '$out/timed.tsv'"
pair csv-null "'$cli' search --all --format csv '$archive' mp3" "'$cli' search --all '$archive' mp3"
pair which-disc "'$cli' which-disc '$archive' $drive" "'$cli' import cd '$import_work' $drive 'Disco di prova'" \
  "$restore"
pair words "'$cli' search --all --words --accents '$archive' $rare" "'$cli' search --all '$archive' $rare"

# The drive still names the disc: no other disc image came and took its letter meanwhile.
"$cli" which-disc "$archive" "$drive" | tail -n 1 | grep -qF "$expected" \
  || { echo "findshare: drive $drive: no longer holds the disc image; the which-disc row is void" >&2; exit 1; }
rm -rf "$import_work" "$out/timed.csv" "$out/timed.tsv"


echo
echo "| measure | value (spread) | reference | reference value (spread) | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
pair_row "\`duplicates --all\`, $songs songs (it prints: $(tail -n 1 "$out/duplicates.out"))" duplicates \
  "\`search --all\` for \"$rare\" ($plain_found)" 2
pair_row "\`search --all --format csv\` for \"mp3\", $mp3_rows rows, into a file" csv-file \
  'the same search as text with tabs, into a file' 1.5
pair_row "\`search --all --format csv\` for \"mp3\", $mp3_rows rows, to /dev/null" csv-null \
  'the same search as text with tabs, to /dev/null' 1.5
pair_row "\`which-disc\`: a disc image of $disc_files songs (CD $disc_cd's $(awk -F'\t' '{ print $4 }' "$out/which-disc.out" | head -n 1) and more) against 2,000 CDs" \
  which-disc '`import cd` of the same disc into a copy of the archive (put back before every run)' 1.5
pair_row "\`search --all --words --accents\` for \"$rare\" ($folded_found)" words \
  "the plain \`search --all\` for \"$rare\"" 2
echo
echo "Whole processes, medians of $rounds rounds side by side, warm cache; $(machine); load average $(cut -d' ' -f1-3 /proc/loadavg)"
