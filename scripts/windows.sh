#!/usr/bin/env bash
# The Windows library: sesmark.dll cross-built for 32-bit and 64-bit Windows
# with mingw-w64, and its tests run under Wine (the unit tests, the DLL's
# exports and imports, the example hosts and a host that loads the DLL by
# name); then the release archives sesmark-<version>-win32.zip and -win64.zip.
#   scripts/windows.sh [i686|x86_64]...   (both by default)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --windows
jobs=$(nproc)
arches=("$@")
[[ ${#arches[@]} -gt 0 ]] || arches=(i686 x86_64)
for arch in "${arches[@]}"; do
    dir=build-windows-$arch
    echo "== Windows $arch: build"
    cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$dir" -j"$jobs"
    echo "== Windows $arch: tests under Wine"
    (cd "$dir" && ctest -j"$jobs" --output-on-failure)
    cmake --build "$dir" --target sesmark_zip
    ls -l "$dir"/sesmark-*.zip
done
