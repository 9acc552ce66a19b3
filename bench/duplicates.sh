#!/usr/bin/env bash
# Duplicates at millions of songs: the archives of 1 and 10 million songs
# (make_archive songs with 2,000 and 20,000 CDs: 71 and 756 MB of list
# files), whole processes, each beside its reference and taking turns with it
# round by round (bench/lib.sh):
#
#   - `verlindo-cli duplicates --all` beside an `awk` that writes every song's
#     key (the folder and file name, A to Z folded; no key for an empty line, a
#     line that begins with "#" or a path that ends in a separator) and
#     `sort | uniq -d` over them, in the archive's data folder; the script
#     checks that both find the same number of groups;
#   - its peak memory (GNU time's maximum resident size, the largest of three
#     runs) beside the list files' bytes;
#   - how it grows from 1 to 10 million songs;
#   - the duplicates window (bench_duplicates_window): the archive loaded as
#     the main window loads it, then from the command to the window's rows
#     painted, offscreen; the median of the rounds.
#
#   bench/duplicates.sh
#
# About 0.8 GB of data and some ten minutes once it is made (the reference
# takes 15 to 30 s a run at 10M). Needs GNU time (/usr/bin/time).
# VERLINDO_BENCH_ROUNDS=N sets the rounds (5). VERLINDO_BENCH_DATA=DIR reuses
# (and keeps) the archives in DIR (DIR/songs-1m, DIR/songs-10m).
# VERLINDO_BENCH_BEFORE=CLI also times another build's verlindo-cli (an older
# revision) in the same rounds, and checks that its output and ours are the
# same bytes.
set -euo pipefail

rounds=${VERLINDO_BENCH_ROUNDS:-5}
before=${VERLINDO_BENCH_BEFORE:-}
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup duplicates sort uniq cmp
[[ -x /usr/bin/time ]] || { echo "duplicates.sh: /usr/bin/time is missing (Debian package \"time\")" >&2; exit 1; }
ninja -C "$build" -j2 alternate make_archive verlindo-cli bench_duplicates_window >&2
cli="$bin/verlindo-cli"
export QT_QPA_PLATFORM=offscreen

declare -A cds=([1m]=2000 [10m]=20000)
scales=(1m 10m)
echo "== Archives in $data" >&2
for scale in "${scales[@]}"; do
  [[ -f "$data/songs-$scale/config.ini" ]] || "$bin/make_archive" songs "$data/songs-$scale" "${cds[$scale]}" >&2
done
echo "== Warming the cache" >&2
cat "$data"/songs-{1m,10m}/data/* > /dev/null

# The reference: every song's key, one a line, as the duplicates compare it.
cat > "$out/key.awk" <<'AWK'
{ sub(/\r$/, "") }
$0 == "" || /^#/ { next }
{
  n = split($0, part, /[\\\/]/)
  if (part[n] == "") next
  key = part[n]
  if (n > 1 && part[n - 1] != "" && part[n - 1] !~ /^.:$/) key = part[n - 1] "\\" part[n]
  print tolower(key)
}
AWK
reference() { # ARCHIVE
  echo "cd '$1/data' && LC_ALL=C awk -f '$out/key.awk' cdfile_*.dat | LC_ALL=C sort | LC_ALL=C uniq -d"
}
groups() { # the groups verlindo-cli's last line counts
  awk 'END { print ($1 ~ /^[0-9]+$/ ? $1 : 0) }'
}

for scale in "${scales[@]}"; do
  archive="$data/songs-$scale"
  echo "== Same groups at $scale" >&2
  "$cli" duplicates --all "$archive" > "$out/ours-$scale.txt"
  ours=$(groups < "$out/ours-$scale.txt")
  theirs=$(sh -c "$(reference "$archive")" | wc -l)
  [[ $ours == "$theirs" ]] || { echo "duplicates.sh: $ours groups at $scale, the reference $theirs" >&2; exit 1; }
  if [[ -n $before ]]; then
    "$before" duplicates --all "$archive" > "$out/before-$scale.txt"
    cmp "$out/before-$scale.txt" "$out/ours-$scale.txt" >&2
  fi
  echo "== duplicates-$scale" >&2
  commands=("'$cli' duplicates --all '$archive'" "$(reference "$archive")")
  [[ -n $before ]] && commands+=("'$before' duplicates --all '$archive'")
  alternate "$rounds" "${commands[@]}" > "$out/duplicates-$scale.times"
done

echo "== The window at 10m" >&2
window_ms=()
for _ in $(seq "$rounds"); do
  window_ms+=("$("$bin/bench_duplicates_window" "$data/songs-10m" | tee -a "$out/window.txt" | cut -d' ' -f1)")
done
window=$(printf '%s\n' "${window_ms[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
window_spread="$(printf '%s\n' "${window_ms[@]}" | sort -n | head -n 1)–$(printf '%s\n' "${window_ms[@]}" | sort -n | tail -n 1)"

echo
echo "| measure | value (spread) | reference | reference value (spread) | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
for scale in "${scales[@]}"; do
  pair_row "$scale: \`duplicates --all\` ($(tail -n 1 "$out/ours-$scale.txt"))" "duplicates-$scale" \
    '`awk` keys \| `sort \| uniq -d`' "$([[ $scale == 10m ]] && echo 0.25 || echo -)"
done
list_bytes=$(cat "$data/songs-10m/data/"*.dat | wc -c)
peak=$(peak_bytes "$cli" duplicates --all "$data/songs-10m")
r=$(awk -v a="$peak" -v b="$list_bytes" 'BEGIN { printf "%.3f", a / b }')
echo "| 10m: \`duplicates --all\`, peak memory | $(mb "$peak") MB | the list files' bytes | $(mb "$list_bytes") MB | $r | ≤ 0.3 | $(met "$r" 0.3) |"
if [[ -n $before ]]; then
  peak_before=$(peak_bytes "$before" duplicates --all "$data/songs-10m")
  echo "| 10m: the build before, peak memory | $(mb "$peak_before") MB | the list files' bytes | $(mb "$list_bytes") MB | $(awk -v a="$peak_before" -v b="$list_bytes" 'BEGIN { printf "%.3f", a / b }') | - | - |"
fi
echo "| 10m: the duplicates window, command to rows painted ($(tail -n 1 "$out/window.txt" | cut -d' ' -f3-)) | $window ms ($window_spread) | | | | ≤ 2000 ms | $(met "$window" 2000) |"

echo
echo "| measure | 1m | 10m | growth | goal | met |"
echo "|---|---|---|---|---|---|"
one=$(times_field duplicates-1m 1 1)
ten=$(times_field duplicates-10m 1 1)
g=$(ratio "$ten" "$one")
echo "| \`duplicates --all\` | $(times_ms "$one") ms | $(times_ms "$ten") ms | $g | ≤ 10 | $(met "$g" 10) |"
if [[ -n $before ]]; then
  one=$(times_field duplicates-1m 3 1)
  ten=$(times_field duplicates-10m 3 1)
  echo "| the build before | $(times_ms "$one") ms | $(times_ms "$ten") ms | $(ratio "$ten" "$one") | - | - |"
  echo
  echo "The build before, side by side in the same rounds: $(times_ms "$(times_field duplicates-10m 3 1)") ms ($(times_spread duplicates-10m 3)) at 10m, $(times_ms "$(times_field duplicates-1m 3 1)") ms at 1m; the same output, byte for byte."
fi
echo
echo "Whole processes, medians of $rounds rounds side by side, warm cache; $(machine); load average $(cut -d' ' -f1-3 /proc/loadavg)"
