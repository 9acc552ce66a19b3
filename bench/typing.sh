#!/usr/bin/env bash
# Search as you type, and the search without accents, at ten million songs
# (make_archive songs with 20,000 CDs: 756 MB of list files):
#
#   - the main window with "Cerca mentre scrivi" on (bench_typing): a rare
#     word ("quetzal", one song in 5,000) and then "mp3" (nine songs in ten)
#     typed letter by letter, each keystroke timed to its count shown and its
#     rows painted, and the longest time the window did not answer; beside
#     "Cerca" pressed for the same texts one after the other, as the window
#     searches without the choice;
#   - `verlindo-cli search --all --accents` and `--all --words --accents` for
#     the rare word beside the plain `search --all`, whole processes taking
#     turns round by round (bench/lib.sh).
#
#   bench/typing.sh
#
# VERLINDO_BENCH_ROUNDS=N sets the rounds (5); VERLINDO_BENCH_DATA=DIR reuses
# (and keeps) the archive DIR/songs-10m, as bench/millions.sh does.
set -euo pipefail

rare=quetzal
rounds=${VERLINDO_BENCH_ROUNDS:-5}
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup typing
ninja -C "$build" -j2 alternate make_archive bench_typing verlindo-cli >&2
cli="$bin/verlindo-cli"
export QT_QPA_PLATFORM=offscreen

archive="$data/songs-10m"
[[ -f "$archive/config.ini" ]] || "$bin/make_archive" songs "$archive" 20000 >&2
echo "== Warming the cache" >&2
cat "$archive"/data/* > /dev/null

for word in "$rare" mp3; do
  echo "== typing \"$word\"" >&2
  "$bin/bench_typing" "$archive" "$word" "$rounds" | tee "$out/typing-$word.log" >&2
done
pair() { # NAME COMMAND REFERENCE
  echo "== $1" >&2
  alternate "$rounds" "$2" "$3" > "$out/$1.times"
}
pair accents "'$cli' search --all --accents '$archive' $rare" "'$cli' search --all '$archive' $rare"
pair words-accents "'$cli' search --all --words --accents '$archive' $rare" "'$cli' search --all '$archive' $rare"

# typing_field WORD typing|cerca COLUMN: 2 median, 3 slowest, 4 longest stall, 5 median to the first rows
typing_field() { awk -v mode="$2" -v col="$3" '$1 == mode && NF == 5 { print $col }' "$out/typing-$1.log"; }

echo
echo "| measure | typing | \"Cerca\" for each text | goal | met |"
echo "|---|---|---|---|---|"
for word in "$rare" mp3; do
  median=$(typing_field "$word" typing 2)
  slowest=$(typing_field "$word" typing 3)
  goal_median=100 goal_max=250
  [[ $word == mp3 ]] && goal_median=150 goal_max=150
  echo "| \"$word\" typed: keystroke to count and rows painted, median | $median ms | $(typing_field "$word" cerca 2) ms | ≤ $goal_median ms | $(met "$median" "$goal_median") |"
  echo "| \"$word\" typed: the slowest keystroke | $slowest ms | $(typing_field "$word" cerca 3) ms | ≤ $goal_max ms | $(met "$slowest" "$goal_max") |"
  echo "| \"$word\" typed: keystroke to the first rows painted, median | $(typing_field "$word" typing 5) ms | $(typing_field "$word" cerca 5) ms | - | - |"
  echo "| \"$word\" typed: the longest time the window did not answer | $(typing_field "$word" typing 4) ms | $(typing_field "$word" cerca 4) ms | - | - |"
done
echo
echo "| measure | value (spread) | reference | reference value (spread) | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
pair_row "\`search --all --accents\` for \"$rare\"" accents "\`search --all\`" 1.2
pair_row "\`search --all --words --accents\` for \"$rare\"" words-accents "\`search --all\`" 1.2
echo
echo "Typing: $rounds rounds of each word in one window, every keystroke; processes: medians of $rounds rounds side by side, warm cache; $(machine); load average $(cut -d' ' -f1-3 /proc/loadavg)"
