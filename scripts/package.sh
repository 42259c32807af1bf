#!/usr/bin/env bash
# Builds the Debian packages (libsesmark1, libsesmark-dev, sesmark), checks
# them with lintian (no error and no warning; the overrides in debian/ say
# why each is there) and tries them on this machine: dpkg -i, then the
# installed command (sesmark --version, init and demo on a scratch tool
# directory, its man page and completions), a program built against the
# development package, then dpkg -r. Needs root (dpkg).
#   scripts/package.sh            build dir build-package/, the .deb files left there
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $(id -u) -ne 0 ]]; then
    echo "scripts/package.sh installs the package with dpkg: run it as root" >&2
    exit 1
fi
scripts/deps.sh
build=build-package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DSESMARK_BUILD_TESTS=OFF -DSESMARK_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" -j "$(($(nproc) < 8 ? $(nproc) : 8))"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
packages=(libsesmark1 libsesmark-dev sesmark)
debs=()
for p in "${packages[@]}"; do
    debs+=("$(ls "$build/${p}"_*.deb)")
done
for deb in "${debs[@]}"; do
    echo "== $deb"
    dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Architecture\):/\1:/p'
done
echo "== lintian"
lintian -I -E --pedantic --fail-on error,warning "${debs[@]}"

# Only an installed package is in the way; one removed with its settings
# kept (dpkg status "rc") is not.
for p in "${packages[@]}"; do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        echo "the package $p is installed already; remove it first (dpkg -r $p)" >&2
        exit 1
    fi
done
work=$(mktemp -d /tmp/sesmark-package-XXXXXX)
cleanup() {
    dpkg -r sesmark libsesmark-dev libsesmark1 >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The library alone first: its trigger puts it in the linker's cache.
dpkg -i "${debs[0]}" >/dev/null
libdir=$(dirname "$(dpkg -L libsesmark1 | grep '/libsesmark\.so\.1$')")
# (with a merged /usr the cache names /lib for /usr/lib)
ldconfig -p | grep -q 'libsesmark\.so\.1 .*=> .*/libsesmark\.so\.1$' ||
    fail "the ldconfig trigger did not put libsesmark.so.1 in the linker's cache"
readelf -d "$libdir/libsesmark.so.1" | grep -q 'Library soname: \[libsesmark\.so\.1\]' ||
    fail "the packaged library's SONAME is not libsesmark.so.1"
dpkg -i "${debs[1]}" "${debs[2]}" >/dev/null
owner() { dpkg -S "$1" 2>/dev/null | cut -d: -f1; }
for f in /usr/share/sesmark/phrases/en.txt:libsesmark1 \
    /usr/include/sesmark/sesmark.h:libsesmark-dev "$libdir/libsesmark.so:libsesmark-dev" \
    "$libdir/cmake/sesmark/sesmarkConfig.cmake:libsesmark-dev" "$libdir/pkgconfig/sesmark.pc:libsesmark-dev" \
    /usr/bin/sesmark:sesmark /usr/share/man/man1/sesmark.1.gz:sesmark \
    /usr/share/bash-completion/completions/sesmark:sesmark /usr/share/zsh/vendor-completions/_sesmark:sesmark \
    /usr/share/sesmark/demo/01-diagnosis.session:sesmark /usr/share/doc/sesmark/json-formats.md:sesmark; do
    [[ -e ${f%:*} ]] || fail "the packages do not install ${f%:*}"
    [[ $(owner "${f%:*}") == "${f##*:}" ]] || fail "${f%:*} is in $(owner "${f%:*}"), not in ${f##*:}"
done
for p in "${packages[@]}"; do
    [[ -e /usr/share/doc/$p/copyright && -e /usr/share/doc/$p/changelog.Debian.gz ]] ||
        fail "$p lacks its copyright file or changelog"
done

# Run from a directory away from the sources: only the package is used.
cd "$work"
version=$(env -u LD_LIBRARY_PATH sesmark --version)
echo "$version"
grep -q "^loaded from $libdir/libsesmark.so.1\$" <<<"$version" ||
    fail "the installed command did not load the packaged library"
export ZOLVANE_DIR="$work/tool" SESMARK_FORMS=none
sesmark init >/dev/null
sesmark demo >demo.out
grep -q '^memo 1 ' demo.out || fail "the demo memorised nothing: $(cat demo.out)"
[[ $(ls "$work/tool/hist" | grep -c '^trace[0-9]*\.xml$') -eq 2 ]] || fail "the demo did not record two traces"
sesmark check "$work"/tool/hist/trace*.xml >/dev/null || fail "the demo's traces do not check clean"
man -w sesmark >/dev/null || fail "man does not find sesmark(1)"
bash -c 'source /usr/share/bash-completion/completions/sesmark && complete -p sesmark' >/dev/null ||
    fail "the bash completion does not load"
# A program built against the development package, as a packager would.
printf '#include <sesmark/host.h>\n#include <iostream>\nint main() { std::cout << sesmark::LibraryVersion() << "\\n"; }\n' >consumer.cpp
# shellcheck disable=SC2046
g++ -std=c++20 consumer.cpp -o consumer $(pkg-config --cflags --libs sesmark) ||
    fail "a program does not build against libsesmark-dev"
[[ $(./consumer) == "$(dpkg-query -W -f='${Version}' libsesmark1 | cut -d- -f1)" ]] ||
    fail "the consumer prints $(./consumer)"
cd /
dpkg -r sesmark libsesmark-dev libsesmark1 >/dev/null
for f in /usr/bin/sesmark /usr/include/sesmark "$libdir/libsesmark.so.1"; do
    [[ ! -e $f ]] || fail "dpkg -r left $f"
done
echo "packages built, checked, installed, run and removed"
