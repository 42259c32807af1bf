#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are installed.
# As root it installs what is missing; otherwise it names the packages and stops.
set -euo pipefail

PACKAGES=(
    cmake g++ make pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libncurses-dev libcli11-dev nlohmann-json3-dev libxml2-dev
    clang-format tmux zsh chromium python3
    valgrind clang libclang-rt-14-dev libexpat1-dev libpugixml-dev
    libsqlite3-dev libpq-dev nettle-dev postgresql dpkg-dev man-db binutils poppler-utils
    python3-pytest python3-pandas python3-psycopg2 python3-venv python3-pip
    doxygen python3-jsonschema lintian
)
if [[ $# -gt 0 ]]; then
    PACKAGES+=("$@")
fi

missing=()
for p in "${PACKAGES[@]}"; do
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
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
else
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
