#!/usr/bin/env bash
# Millions of songs: the archives of 1, 4 and 10 million songs (make_archive
# songs with 2,000, 8,000 and 20,000 CDs: 71, 302 and 756 MB of list files),
# whole processes, each beside its reference and taking turns with it round
# by round (bench/lib.sh):
#
#   - `verlindo-cli search --all` for a rare word ("quetzal", one song in
#     5,000) beside `grep -F -i -c` over the same list files;
#   - the same for a word in one song in a hundred ("radiohead"), every match
#     printed and counted by `wc -l`, beside `grep -F -i -h ... | wc -l`;
#   - the same for "mp3" (nine songs in ten);
#   - the archive's load (bench_load) beside `wc -l` over the list files;
#   - the main window, start to painted (bench_launch), and its peak memory
#     beside the list files' bytes.
#
# Then how each row grows from 1 to 10 million songs.
#
#   bench/millions.sh
#
# About 1.1 GB of data and ten minutes once it is made. Needs GNU time
# (/usr/bin/time) for the peak memory. VERLINDO_BENCH_ROUNDS=N sets the rounds
# (7). VERLINDO_BENCH_DATA=DIR reuses (and keeps) the archives in DIR
# (DIR/songs-1m, DIR/songs-4m, DIR/songs-10m). bench/compare.sh runs it at
# its end when VERLINDO_BENCH_MILLIONS=1.
set -euo pipefail

rare=quetzal
hundredth=radiohead
rounds=${VERLINDO_BENCH_ROUNDS:-7}
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup millions grep wc cat
[[ -x /usr/bin/time ]] || { echo "millions.sh: /usr/bin/time is missing (Debian package \"time\")" >&2; exit 1; }
ninja -C "$build" -j2 alternate make_archive bench_load bench_launch verlindo-cli >&2
cli="$bin/verlindo-cli"
export QT_QPA_PLATFORM=offscreen

declare -A cds=([1m]=2000 [4m]=8000 [10m]=20000)
scales=(1m 4m 10m)
echo "== Archives in $data" >&2
for scale in "${scales[@]}"; do
  [[ -f "$data/songs-$scale/config.ini" ]] || "$bin/make_archive" songs "$data/songs-$scale" "${cds[$scale]}" >&2
done
echo "== Warming the cache" >&2
cat "$data"/songs-{1m,4m,10m}/data/* > /dev/null

pair() { # NAME COMMAND REFERENCE
  echo "== $1" >&2
  alternate "$rounds" "$2" "$3" > "$out/$1.times"
}
for scale in "${scales[@]}"; do
  archive="$data/songs-$scale"
  list="cd '$archive/data' && LC_ALL=C grep -F -i"
  pair "rare-$scale" "'$cli' search --all '$archive' $rare" "$list -c $rare cdfile_*.dat"
  pair "hundredth-$scale" "'$cli' search --all '$archive' $hundredth | wc -l" \
    "$list -h $hundredth cdfile_*.dat | wc -l"
  pair "mp3-$scale" "'$cli' search --all '$archive' mp3 | wc -l" "$list -h mp3 cdfile_*.dat | wc -l"
  pair "load-$scale" "'$bin/bench_load' '$archive'" "cd '$archive/data' && wc -l cdfile_*.dat"
  pair "window-$scale" "'$bin/bench_launch' verlindo '$archive'" "'$bin/bench_launch' bare"
done

echo
echo "| measure | value (spread) | reference | reference value (spread) | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
for scale in "${scales[@]}"; do
  found=$("$cli" search --all "$data/songs-$scale" "$rare" | tail -n 1)
  pair_row "$scale: \`search --all\` for \"$rare\" ($found)" "rare-$scale" '`grep -F -i -c`' \
    "$([[ $scale == 10m ]] && echo 0.5 || echo -)"
  pair_row "$scale: \`search --all\` for \"$hundredth\", every match printed, \`\\| wc -l\`" "hundredth-$scale" \
    '`grep -F -i -h ... \| wc -l`' "$([[ $scale == 10m ]] && echo 1 || echo -)"
  pair_row "$scale: \`search --all\` for \"mp3\", every match printed, \`\\| wc -l\`" "mp3-$scale" \
    '`grep -F -i -h ... \| wc -l`' "$([[ $scale == 10m ]] && echo 1.5 || echo -)"
  pair_row "$scale: the archive's load (\`bench_load\`)" "load-$scale" '`wc -l` over the list files' -
  pair_row "$scale: start to painted main window (\`bench_launch verlindo\`)" "window-$scale" \
    'a bare Qt window painted' -
done
list_bytes=$(cat "$data/songs-10m/data/"*.dat | wc -c)
peak=$(peak_bytes "$bin/bench_launch" verlindo "$data/songs-10m")
r=$(awk -v a="$peak" -v b="$list_bytes" 'BEGIN { printf "%.3f", a / b }') # three decimals: the goal is tight
echo "| 10m: the main window's peak memory | $(mb "$peak") MB | the list files' bytes | $(mb "$list_bytes") MB | $r | ≤ 1.1 | $(met "$r" 1.1) |"
window_ms=$(times_field window-10m 1 1)
echo "| 10m: start to painted main window | $(times_ms "$window_ms") ms | | | | ≤ 2000 ms | $(met "$window_ms" 2000) |"

echo
echo "| measure | 1m | 10m | growth | goal | met |"
echo "|---|---|---|---|---|---|"
for row in rare hundredth mp3 load window; do
  one=$(times_field "$row-1m" 1 1)
  ten=$(times_field "$row-10m" 1 1)
  g=$(ratio "$ten" "$one")
  echo "| $row | $(times_ms "$one") ms | $(times_ms "$ten") ms | $g | ≤ 11 | $(met "$g" 11) |"
done
echo
echo "Whole processes, medians of $rounds rounds side by side, warm cache; $(machine); load average $(cut -d' ' -f1-3 /proc/loadavg)"
