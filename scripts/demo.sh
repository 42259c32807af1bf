#!/usr/bin/env bash
# The main job on a fresh machine: installs the missing Debian packages that
# the build and the demo need (as root; otherwise names them; scripts/test.sh
# installs the rest), builds the command, and runs "sesmark demo" on the
# default tool directory ($ZOLVANE_DIR, else ~/.local/share/sesmark/tool/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --build
# The tests and examples are left out: their packages are the test script's.
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSESMARK_BUILD_TESTS=OFF \
    -DSESMARK_BUILD_EXAMPLES=OFF -DSESMARK_BUILD_API_DOCS=OFF >/dev/null
cmake --build build-demo -j "$(nproc)" --target sesmark_cli
build-demo/tools/sesmark demo "$@"
