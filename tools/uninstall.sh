#!/usr/bin/env bash
# Takes Verlindo away: its menu entry, icons and verlindo-cli's bash completion
# from the user's data folder ($XDG_DATA_HOME, else ~/.local/share) and the
# program's own files from its folder (~/Verlindo, or the folder VERLINDO_HOME
# or the first argument names).
# The archive, config.ini and the folder data beside the program, stays: delete
# it by hand only if you no longer want your catalogue.
#
#   uninstall.sh [PROGRAM_FOLDER]
set -euo pipefail

folder="${1:-${VERLINDO_HOME:-$HOME/Verlindo}}"
data="${XDG_DATA_HOME:-}"
[[ "$data" == /* ]] || data="$HOME/.local/share"

rm -f "$data/applications/verlindo.desktop"
rm -f "$data"/icons/hicolor/*/apps/verlindo.png "$data/icons/hicolor/scalable/apps/verlindo.svg"
rm -f "$data/bash-completion/completions/verlindo-cli"
for file in verlindo verlindo-cli verlindo-http.so verlindo-tag-reader aiuto.htm; do
  rm -f "$folder/$file"
done
echo "Verlindo è stato tolto. L'archivio resta in $folder (config.ini e data)."
