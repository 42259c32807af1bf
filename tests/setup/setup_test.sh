#!/usr/bin/env bash
# The set-up scripts and the suite's names, as a new user meets them:
#   setup_test.sh SOURCE_DIR BUILD_DIR
# - the demo installs only what the build and the demo need (no browser, no
#   database server, no test or benchmark tools);
# - every apt-get run of the scripts waits for a lock another run holds;
# - ctest names are stable and short: no parameter bytes, at most 160 characters.
set -uo pipefail
src=$1
build=$2
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

build_list=$("$src/scripts/deps.sh" --build --list) || fail "deps.sh --build --list failed"
all_list=$("$src/scripts/deps.sh" --list) || fail "deps.sh --list failed"
for p in chromium postgresql valgrind clang libgtest-dev libbenchmark-dev lintian tmux doxygen; do
    grep -qx "$p" <<<"$build_list" && fail "the demo installs $p"
    grep -qx "$p" <<<"$all_list" || fail "the tests do not install $p"
done
for p in cmake g++ libcli11-dev libsqlite3-dev; do
    grep -qx "$p" <<<"$build_list" || fail "the demo's build lacks $p"
done
grep -q 'scripts/deps.sh --build' "$src/scripts/demo.sh" || fail "demo.sh installs more than the build needs"
grep -q 'SESMARK_BUILD_TESTS=OFF' "$src/scripts/demo.sh" || fail "demo.sh builds the tests (their packages are not installed)"
while IFS= read -r line; do
    grep -q 'DPkg::Lock::Timeout=' <<<"$line" || fail "an apt-get run that does not wait for the lock: $line"
done < <(grep -h 'apt-get ' "$src"/scripts/*.sh "$src"/.ci/run 2>/dev/null | grep -v '^\s*#\|echo ')

names=$(cd "$build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
[[ $(wc -l <<<"$names") -gt 100 ]] || fail "ctest -N lists $(wc -l <<<"$names") tests"
while IFS= read -r n; do
    fail "a test named by its parameter's bytes: $n"
done < <(grep -F 'GetParam' <<<"$names" | head -3)
while IFS= read -r n; do
    fail "a test name of ${#n} characters: $n"
done < <(awk 'length($0) > 160' <<<"$names" | head -3)
[[ $failures -eq 0 ]]
