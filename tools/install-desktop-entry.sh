#!/usr/bin/env bash
# Puts Verlindo into the desktop's menu: a menu entry that starts the program in
# its own folder (where its archive and its help page "aiuto.htm" are) and the
# program's icon, scalable and in PNG sizes, in the user's data folder
# ($XDG_DATA_HOME, else ~/.local/share). tools/run.sh runs it after installing;
# tools/uninstall.sh takes it all away again.
#
#   install-desktop-entry.sh BUILD_DIR PROGRAM_FOLDER
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "Uso: $0 CARTELLA_BUILD CARTELLA_PROGRAMMA" >&2
  exit 2
fi
made="$1/desktop"
folder="$(cd "$2" && pwd -P)"
if [ ! -x "$folder/verlindo" ]; then
  echo "$folder: qui non c'è il programma verlindo" >&2
  exit 1
fi
# A line end cannot stand in an entry, and a "%" cannot stand in a quoted
# program path (menus read it as a field code).
case "$folder" in
  *$'\n'* | *$'\r'* | *%*)
    echo "$folder: un nome di cartella con un a capo o un % non va in un menu" >&2
    exit 1 ;;
esac

data="${XDG_DATA_HOME:-}"
[[ "$data" == /* ]] || data="$HOME/.local/share"

# A string value of a desktop entry: a backslash and a tab are escaped.
string_value() {
  local v=${1//\\/\\\\}
  printf '%s' "${v//$'\t'/\\t}"
}

# The Exec value: the program as one quoted argument (", `, $ and \ escaped
# inside the quotes), then escaped as a string value.
exec_value() {
  local v=$1
  v=${v//\\/\\\\}
  v=${v//\"/\\\"}
  v=${v//\`/\\\`}
  v=${v//\$/\\\$}
  string_value "\"$v\""
}

exec_line="$(exec_value "$folder/verlindo")"
path_line="$(string_value "$folder")"

icons="$data/icons/hicolor"
for icon in "$made"/icons/hicolor/*/apps/verlindo.*; do
  install -D -m 644 "$icon" "$icons/${icon#"$made/icons/hicolor/"}"
done

apps="$data/applications"
mkdir -p "$apps"
entry="$(mktemp "$apps/.verlindo.XXXXXX")"
trap 'rm -f "$entry"' EXIT
while IFS= read -r line || [ -n "$line" ]; do
  line=${line//@EXEC@/"$exec_line"}
  printf '%s\n' "${line//@PATH@/"$path_line"}"
done < "$made/verlindo.desktop.in" > "$entry"
chmod 644 "$entry"
mv -f "$entry" "$apps/verlindo.desktop"
trap - EXIT

# Menus watch these folders; an icon cache that is there already is renewed.
if [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache > /dev/null; then
  gtk-update-icon-cache -q -t -f "$icons" || true
fi
touch "$icons" "$apps"
echo "Verlindo è nel menu: $apps/verlindo.desktop"
