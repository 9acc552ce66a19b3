#!/usr/bin/env bash
# The collection commands beside their references, each pair timed side by
# side, taking turns round by round (whole processes, medians): the listing of 5,000
# collections holding 1,000,000 songs beside `wc -l` over the same list
# files; deleting CD 1 of 5,000 (4,999 renames and one commit) beside a plain
# loop of 4,999 renames and one rewrite of config.ini (bench/rename_loop.cpp);
# the single song editor's load of 100,000 songs beside reading both files
# line by line (bench/read_lines.cpp); and, alternated in one process, the
# editor's window opening on them beside the same reading
# (bench/bench_editor_window.cpp). Prints one Markdown table.
#
#   bench/collections.sh
#
# VERLINDO_BENCH_ROUNDS=N sets the rounds (21). VERLINDO_BENCH_DATA=DIR reuses (and keeps) the generated
# archives in DIR/collections; otherwise they go to a temporary folder under
# /tmp that is removed at the end.
set -euo pipefail

# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup collections
rounds=${VERLINDO_BENCH_ROUNDS:-21}
archives="$data/collections"
ninja -C "$build" -j2 alternate bench_collections rename_loop read_lines bench_editor_window >&2

if [[ ! -f "$archives/singles/data/filetitle.dat" ]]; then
  echo "== Archives in $archives" >&2
  rm -rf "$archives"
  "$bin/bench_collections" make "$archives"
fi
echo "== Warming the cache" >&2
cat "$archives"/*/config.ini "$archives"/*/data/* > /dev/null

# Times COMMAND and REFERENCE side by side, taking turns round by round
# (bench/lib.sh): NAME COMMAND REFERENCE [PREPARE], PREPARE run untimed before
# every run of either.
side_by_side() {
  local name=$1 command=$2 reference=$3 prepare=${4:-}
  echo "== $name" >&2
  if [[ -n $prepare ]]; then
    alternate --prepare "$prepare" "$rounds" "$command" "$reference" > "$out/$name.times"
  else
    alternate "$rounds" "$command" "$reference" > "$out/$name.times"
  fi
}
median_ms() { # NAME ROW(ours|reference)
  local line=1
  [[ $2 == reference ]] && line=2
  sed -n "${line}p" "$out/$1.times" | awk '{ printf "%.2f", $1 }'
}

side_by_side list "'$bin/bench_collections' list '$archives/list'" \
  "cd '$archives/list/data' && wc -l plfile_*.dat cdfile_*.dat"

# Each delete runs on a fresh copy of the 5,000 CDs (the copy is not timed).
work="$archives/delete-work"
side_by_side delete "'$bin/bench_collections' delete '$work'" "'$bin/rename_loop' '$work' 5000" \
  "rm -rf '$work' && cp -a '$archives/delete' '$work' && sync -f '$work'"
# What a delete leaves: 4,999 CDs, the old CD 2 now CD 1.
rm -rf "$work" && cp -a "$archives/delete" "$work"
"$bin/bench_collections" delete "$work" > /dev/null
[[ ! -e "$work/data/cdfile_5000.dat" && "$(cat "$work/data/cdfile_1.dat")" == "$(cat "$archives/delete/data/cdfile_2.dat")" ]] \
  || { echo "collections.sh: the delete did not renumber" >&2; exit 1; }
grep -q '^cd5000=' "$work/config.ini" && { echo "collections.sh: cd5000 is still there" >&2; exit 1; }
rm -rf "$work"

side_by_side editor "'$bin/bench_collections' editor '$archives/singles'" \
  "'$bin/read_lines' '$archives/singles/data/filelist.dat' '$archives/singles/data/filetitle.dat'"

echo "== editor window" >&2
read -r _ window_ms _ window_reference_ms < <("$bin/bench_editor_window" "$archives/singles" 21 2> /dev/null)

row() { # MEASURE NAME REFERENCE GOAL
  local value reference r
  value=$(median_ms "$2" ours)
  reference=$(median_ms "$2" reference)
  r=$(ratio "$value" "$reference")
  printf '| %s | %s ms | %s | %s ms | %s | ≤ %s | %s |\n' "$1" "$value" "$3" "$reference" "$r" "$4" "$(met "$r" "$4")"
}

echo
echo "| measure | value | reference | reference value | ratio | goal | met |"
echo "|---|---|---|---|---|---|---|"
row "\`CaricaElenco\` over 5,000 collections holding 1,000,000 songs" list \
  '`wc -l` over the same list files' 2
row "delete of CD 1 of 5,000 (4,999 renames and one commit)" delete \
  'a plain loop of 4,999 `rename` calls and one rewrite of config.ini (`rename_loop`)' 2
row "the single song editor opening on 100,000 single songs" editor \
  'reading both files line by line (`read_lines`)' 2
r=$(ratio "$window_ms" "$window_reference_ms")
printf '| %s | %s ms | %s | %s ms | %s | ≤ %s | %s |\n' \
  "the same, the whole window (\`TfrmFileEdit\` made, shown, painted, freed), in one process" "$window_ms" \
  'reading both files line by line into strings, alternated in the same process' "$window_reference_ms" "$r" 2 "$(met "$r" 2)"
echo
echo "Whole processes, medians of $rounds rounds side by side (the window row: medians of 21 alternated rounds in one process); $(machine)"
