#!/usr/bin/env bash
# Runs a full recording session (with a memo copy), a replay and a print of the
# memorised trace, and a vehicle-data rewrite under valgrind memcheck. Any
# memory error or definite/indirect leak fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh valgrind libexpat1-dev libpugixml-dev
cmake -S . -B build-valgrind -DCMAKE_BUILD_TYPE=Debug -DSESMARK_BUILD_BENCH=ON \
    -DSESMARK_BUILD_TESTS=OFF -DSESMARK_BUILD_EXAMPLES=OFF -DSESMARK_BUILD_TOOLS=OFF >/dev/null
cmake --build build-valgrind -j "$(nproc)" --target sesmark_bench >/dev/null
work=$(mktemp -d /tmp/sesmark-valgrind-XXXXXX)
trap 'rm -rf "$work"' EXIT
valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --quiet build-valgrind/bench/sesmark_bench session "$work" 40
echo "valgrind: no memory errors, no definite or indirect leaks"
