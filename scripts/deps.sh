#!/usr/bin/env bash
# Makes sure the Debian packages that the build and the tests need are
# installed. As root it installs what is missing (waiting up to 5 minutes for
# another apt or dpkg run to let go of its lock); otherwise it names the
# packages and stops.
#   scripts/deps.sh --build [PKG...]   what building the command and its demo needs
#   scripts/deps.sh [PKG...]           that, and what the tests, CI, the
#                                      benchmarks and the fuzzers need
#   scripts/deps.sh --windows          what the Windows build and Wine need
#   scripts/deps.sh --list [--build|--windows]   prints the packages, installs nothing
set -euo pipefail

# Building the library and the command, and running the demo.
BUILD_PACKAGES=(
    cmake g++ make pkg-config
    libncurses-dev libcli11-dev nlohmann-json3-dev libxml2-dev
    libsqlite3-dev libpq-dev nettle-dev
)
# The tests, CI, the benchmarks, the fuzzers and the packaging, beside.
PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-format tmux chromium python3
    valgrind clang libclang-rt-14-dev libexpat1-dev libpugixml-dev
    postgresql dpkg-dev man-db binutils poppler-utils
    python3-pytest python3-pandas python3-psycopg2 python3-venv python3-pip
    doxygen python3-jsonschema lintian
)

# The Windows build (scripts/windows.sh): mingw-w64 and Wine, 32-bit Wine
# from the i386 architecture, and GoogleTest's sources; a virtual X display
# and ImageMagick's import for the test of the library's windows.
WINDOWS_PACKAGES=(
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64
    wine wine32:i386 wine64 googletest
    xvfb xauth imagemagick
)

list=false
build_only=false
windows=false
while [[ $# -gt 0 ]]; do
    case $1 in
    --list) list=true ;;
    --build) build_only=true ;;
    --windows) windows=true ;;
    *) break ;;
    esac
    shift
done
wanted=("${BUILD_PACKAGES[@]}")
if $windows; then
    wanted=("${WINDOWS_PACKAGES[@]}")
elif ! $build_only; then
    wanted+=("${PACKAGES[@]}")
fi
wanted+=("$@")
if $list; then
    printf '%s\n' "${wanted[@]}"
    exit 0
fi

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi
if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Another run of apt or dpkg (an unattended upgrade, a second job) holds
    # its lock for a while: wait for it rather than fail.
    # wine32:i386 needs the i386 architecture.
    if $windows && ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    apt=(apt-get -o DPkg::Lock::Timeout=300 -o Acquire::Retries=3)
    "${apt[@]}" update -qq
    "${apt[@]}" install -y -qq "${missing[@]}" >/dev/null
else
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
