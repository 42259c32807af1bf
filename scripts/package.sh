#!/usr/bin/env bash
# Builds the Debian package and tries it on this machine: dpkg -i, then the
# installed command (sesmark --version, init and demo on a scratch tool
# directory, its man page and completions), then dpkg -r. Needs root (dpkg).
#   scripts/package.sh            build dir build-package/, the .deb left there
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
rm -f "$build"/sesmark_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/sesmark_*.deb)
echo "== $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Architecture\):/\1:/p'

# Only an installed package is in the way; one removed with its settings
# kept (dpkg status "rc") is not.
if dpkg-query -W -f='${Status}' sesmark 2>/dev/null | grep -q "install ok installed"; then
    echo "a sesmark package is installed already; remove it first (dpkg -r sesmark)" >&2
    exit 1
fi
work=$(mktemp -d /tmp/sesmark-package-XXXXXX)
cleanup() {
    dpkg -r sesmark >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

dpkg -i "$deb" >/dev/null
for f in /usr/bin/sesmark /usr/include/sesmark/sesmark.h /usr/share/man/man1/sesmark.1 \
    /usr/share/bash-completion/completions/sesmark /usr/share/zsh/vendor-completions/_sesmark \
    /usr/share/sesmark/phrases/en.txt /usr/share/sesmark/demo/01-diagnosis.session; do
    [[ -e $f ]] || fail "the package does not install $f"
done
libdir=$(dirname "$(dpkg -L sesmark | grep '/libsesmark\.so\.1$')")
[[ -e $libdir/cmake/sesmark/sesmarkConfig.cmake && -e $libdir/pkgconfig/sesmark.pc ]] ||
    fail "the package lacks the CMake or pkg-config files"
readelf -d "$libdir/libsesmark.so.1" | grep -q 'Library soname: \[libsesmark\.so\.1\]' ||
    fail "the packaged library's SONAME is not libsesmark.so.1"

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
cd /
dpkg -r sesmark >/dev/null
[[ ! -e /usr/bin/sesmark ]] || fail "dpkg -r left /usr/bin/sesmark"
echo "package built, installed, run and removed"
