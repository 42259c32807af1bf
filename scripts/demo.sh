#!/usr/bin/env bash
# The main job on a fresh machine: installs the missing Debian packages (as
# root; otherwise names them), builds, and runs "sesmark demo" on the default
# tool directory ($ZOLVANE_DIR, else ~/.local/share/sesmark/tool/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target sesmark_cli
build/tools/sesmark demo "$@"
