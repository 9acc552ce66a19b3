#!/usr/bin/env bash
# The print preview of a collection at 5,000 and at 100,000 songs: from
# "Anteprima di stampa ..." to its first page painted, and to its last page
# laid out while it is open (bench/print_preview_bench.cpp, a Release build
# on the offscreen platform). Prints one Markdown table.
#
#   bench/print.sh
#
# VERLINDO_BENCH_ROUNDS=N sets the previews opened per size (7).
set -euo pipefail

# shellcheck source=bench/lib.sh
source "$(dirname "$0")/lib.sh"
bench_setup print
rounds=${VERLINDO_BENCH_ROUNDS:-7}
ninja -C "$build" -j2 print_preview_bench >&2
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$out/runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

for songs in 5000 100000; do
  echo "== $songs songs" >&2
  "$bin/print_preview_bench" "$songs" "$rounds" > "$out/preview-$songs.txt"
done
echo "== 5000 songs, the build before (Qt's print preview of the HTML page)" >&2
"$bin/print_preview_bench" --before 5000 3 > "$out/preview-before-5000.txt"

# A field of a result line: SONGS NAME [OFFSET], the value OFFSET places after NAME.
field() { awk -v name="$2" -v at="${3:-1}" '{ for (i = 1; i <= NF; ++i) if ($i == name) print $(i + at) }' "$out/preview-$1.txt"; }

echo
echo "| measure | median (fastest–slowest) | goal | met |"
echo "|---|---|---|---|"
for songs in 5000 100000; do
  first=$(field "$songs" first-page)
  goal=-
  verdict=-
  if [[ $songs == 100000 ]]; then
    goal='≤ 2000 ms'
    verdict=$(met "$(ratio "$first" 2000)" 1)
  fi
  printf '| %s songs: command to first page painted (%s songs laid out by then) | %s ms (%s–%s) | %s | %s |\n' \
    "$songs" "$(field "$songs" rows-at-first-page)" "$(times_ms "$first")" "$(times_ms "$(field "$songs" first-page 2)")" \
    "$(times_ms "$(field "$songs" first-page 3)")" "$goal" "$verdict"
  printf '| %s songs: command to every page laid out (%s pages), the window answering | %s ms | - | - |\n' \
    "$songs" "$(field "$songs" pages)" "$(times_ms "$(field "$songs" all-pages)")"
done
printf '| 5000 songs, the build before: Qt'"'"'s print preview of the HTML page, to its first page painted | %s ms (%s–%s) | - | - |\n' \
  "$(times_ms "$(field before-5000 first-page)")" "$(times_ms "$(field before-5000 first-page 2)")" \
  "$(times_ms "$(field before-5000 first-page 3)")"
echo
echo "$(machine); $rounds previews per size (3 of the build before)"
