#!/usr/bin/env bash
# The entry windows of the Windows build, as a technician meets them:
# tests/win32_form_host.cpp runs them over a host window under Wine on
# a virtual X display (xvfb-run) and types into it with SendInput. Every
# scenario's output (results, values, the texts shown after each step, the
# owner's state) must equal the expected file byte for byte. Screenshots of
# both windows at 96 and 192 DPI are left in WORK_DIR.
#   tests/win32_forms.sh HOST_EXE EXPECTED WORK_DIR
# The DLL must sit beside HOST_EXE. WINE names the Wine program (default wine).
set -euo pipefail
wine=${WINE:-wine}

# Runs inside the virtual display: every scenario, with a screenshot of the
# window while the first one waits, at both DPI settings.
inner() {
    local dpi form hold pid i
    for dpi in 96 192; do
        "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
            >/dev/null 2>&1
        for form in accept pdv; do
            hold="$work/hold-$form-$dpi"
            # The point-of-sale form shows the identity record of the
            # fixture's tool directory, accented letters in Windows-1252.
            local tool=""
            [[ $form == pdv ]] && tool=$(winepath -w "$tooldir" 2>/dev/null)
            ZOLVANE_DIR=$tool "$wine" "$host" "$form" "$(winepath -w "$hold" 2>/dev/null)" \
                >"$work/$form-$dpi.out" 2>"$work/$form-$dpi.err" &
            pid=$!
            for ((i = 0; i < 600; i++)); do
                [[ -e $hold.ready ]] && break
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            sleep 0.5
            import -window root "$work/$form-window-$dpi.png" || true
            touch "$hold"
            wait "$pid"
        done
        if [[ $dpi == 96 ]]; then
            for scenario in accept refused escape defaults accent pdv; do
                echo "== $scenario"
                if [[ $scenario == accept || $scenario == pdv ]]; then
                    cat "$work/$scenario-$dpi.out"
                else
                    "$wine" "$host" "$scenario" 2>>"$work/scenarios.err"
                fi
            done >"$work/scenarios.out"
        fi
    done
}

if [[ ${1-} == --inner ]]; then
    host=$2 work=$3 tooldir=$4
    inner
    exit
fi

host=$1
expected=$2
work=$3
for tool in xvfb-run import "$wine"; do
    command -v "$tool" >/dev/null || { echo "win32_forms: $tool is missing" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
host=$(cd "$(dirname "$host")" && pwd)/$(basename "$host")
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inner "$host" "$work" \
    "$(cd "$(dirname "$expected")" && pwd)/win32forms"
"$wine"server -k 2>/dev/null || true
tr -d '\r' <"$work/scenarios.out" >"$work/actual.txt"
if ! cmp -s "$expected" "$work/actual.txt"; then
    echo "win32_forms: the windows did not behave as $expected says:" >&2
    diff -u "$expected" "$work/actual.txt" >&2 || true
    exit 1
fi
# The window at 192 DPI drew the same texts.
tr -d '\r' <"$work/accept-192.out" | diff -u <(sed -n '/^== accept$/,/^== refused$/p' \
    "$expected" | sed '1d;$d') - >&2 || { echo "win32_forms: differs at 192 DPI" >&2; exit 1; }
echo "win32_forms: all scenarios as expected; screenshots in $work"
