#!/usr/bin/env bash
# Builds Verlindo, installs it into its own folder (the archive lives beside the
# program, so a rebuild never touches it), puts it into the desktop's menu and
# verlindo-cli's bash completion where bash-completion finds a user's
# completions, and starts it there.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh
prefix="${VERLINDO_HOME:-$HOME/Verlindo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERLINDO_BUILD_TESTS=OFF
cmake --build build
cmake --install build --prefix "$prefix"
./tools/install-desktop-entry.sh build "$prefix"
data="${XDG_DATA_HOME:-}"
[[ "$data" == /* ]] || data="$HOME/.local/share"
install -D -m 644 tools/completion/verlindo-cli.bash "$data/bash-completion/completions/verlindo-cli"
cd "$prefix"
exec ./verlindo "$@"
