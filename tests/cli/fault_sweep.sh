#!/usr/bin/env bash
# Every failed change to a file fails the command: each command that changes
# files runs with the n-th write, copy, rename or sync failing (ENOSPC, then
# EIO), for n = 1, 2, ... until a run no longer reaches the n-th call. Each
# run that met the failure must exit non-zero with a message on standard
# error.
#   fault_sweep.sh SESMARK FAULT_SHIM FIXTURES
set -uo pipefail

SESMARK=$1
SHIM=$2
FIXTURES=$3
WORK=$(mktemp -d /tmp/sesmark-faults-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
unset ZOLVANE_DIR SESMARK_DEBUG
export SESMARK_FORMS=none
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data"
# The command may be built with AddressSanitizer, whose runtime then comes
# after the shim in the list of libraries.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
failures=0
runs=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A tool directory with a full history of five traces, the last one also in
# memo slot 1, made once and copied for every run.
printf 'NewTrace\nStore\t2\t11\tDEBUT\nStore\t3\t50\tQZWAAAAAAAAAAAAA1\nStore\t2\t11\tFIN\nCopyTrToMemo\t1\t\t\t\t1\nEndTrace\t1\n' >memo.session
"$SESMARK" init model/ >/dev/null || exit 1
for _ in 1 2 3 4; do
    "$SESMARK" --tool-dir model/ record "$FIXTURES/short.session" >/dev/null || exit 1
done
"$SESMARK" --tool-dir model/ record memo.session >/dev/null || exit 1
printf 'NewTrace\nStore\t2\t11\tDEBUT\nStore\t3\t50\tQZWAAAAAAAAAAAAA2\nStore\t2\t11\tFIN\nCopyTrToMemo\t2\t\t\t\t1\nCopyTrToMemo\t0\t\t\t\t1\nEndTrace\t1\n' >memo2.session

# sweep NAME COMMAND...: the command (relative paths, run in a fresh copy of
# the model as tool/) under every injected failure.
sweep() {
    local name=$1
    shift
    local kind error n status
    for kind in write copy rename sync; do
        for error in 28 5; do
            for ((n = 1; n < 200; n++)); do
                rm -rf tool out.txt mark
                cp -a model tool
                SESMARK_FAIL="$kind:$n:$error" SESMARK_FAIL_MARK="$WORK/mark" \
                    LD_PRELOAD="$SHIM" timeout 60 "$SESMARK" --tool-dir tool/ "$@" \
                    >out.txt 2>err.txt </dev/null
                status=$?
                [[ -e mark ]] || break
                runs=$((runs + 1))
                if [[ $status -eq 0 ]]; then
                    fail "$name: $kind $n failing with errno $error: exit 0"
                elif [[ ! -s err.txt ]]; then
                    fail "$name: $kind $n failing with errno $error: exit $status, no message"
                fi
            done
        done
    done
}

sweep "record" record memo2.session
sweep "memo delete" memo delete 1
sweep "tool-id" tool-id --serial QZ12345
sweep "vehicle set" vehicle set tool/hist/trace2.xml --km 4711
sweep "pdv set" pdv set Ville=Lyon
sweep "pdv apply" pdv apply tool/hist/trace3.xml
sweep "init" init tool/fresh/

echo "fault sweep: $runs runs reached their failure, $failures failed" >&2
[[ $runs -gt 0 && $failures -eq 0 ]]
