#!/usr/bin/env bash
# Builds Verlindo, installs it into its own folder (the archive lives beside the
# program, so a rebuild never touches it), puts it into the desktop's menu and
# starts it there.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh
prefix="${VERLINDO_HOME:-$HOME/Verlindo}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERLINDO_BUILD_TESTS=OFF
cmake --build build
cmake --install build --prefix "$prefix"
./tools/install-desktop-entry.sh build "$prefix"
cd "$prefix"
exec ./verlindo "$@"
