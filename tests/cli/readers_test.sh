#!/usr/bin/env bash
# End-to-end tests of the commands that read traces through the public reader
# (print, list, check, replay, export): each group runs the built program in a
# fresh temporary directory, as a user would.
#   readers_test.sh SESMARK FIXTURES GROUP
set -uo pipefail

SESMARK=$1
FIXTURES=$2
GROUP=$3
WORK=$(mktemp -d /tmp/sesmark-readers-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
unset ZOLVANE_DIR SESMARK_DEBUG
export SESMARK_FORMS=none
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data"
TOOL="$WORK/tool/"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
run() { # run STATUS COMMAND...: output in $OUT and $ERR
    local want=$1
    shift
    "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    OUT=$(cat "$WORK/out")
    ERR=$(cat "$WORK/err")
    [[ $got -eq $want ]] || fail "$* exited $got, not $want; stderr: $ERR"
}
has() { grep -qF -- "$1" "${2:-$WORK/out}" || fail "${2:-output} lacks: $1"; }
lacks() { grep -qF -- "$1" "${2:-$WORK/out}" && fail "${2:-output} holds: $1"; }
sm() { "$SESMARK" --tool-dir "$TOOL" "$@"; }
raw_control() { # the file holds a raw control character (C0 but tab, line feed and carriage return; DEL; C1)
    LC_ALL=C grep -q $'[\x01-\x08\x0b\x0c\x0e-\x1f\x7f]\|\xc2[\x80-\x9f]' "$1"
}
record() { # record SESSION: $TRACE is the trace written
    run 0 sm record "$1"
    TRACE=$(head -1 <<<"$OUT")
}

run 0 sm init
case $GROUP in
escapes)
    record "$FIXTURES/control.session"
    run 0 sm print "$TRACE"
    raw_control "$WORK/out" && fail "print sent a raw control byte"
    has 'VIN (50): QZKCTRL\x1b]0;x\x07AAAA1'
    has 'context note\x1b[31m: red›text\x01'
    has 'frame 1: 7E0 02 \x1b[2J'
    run 0 sm print "$TRACE" --json
    raw_control "$WORK/out" && fail "print --json sent a raw control byte"
    python3 -c 'import json,sys; d=json.load(open(sys.argv[1],encoding="utf-8")); c=[e for e in d["entries"] if e["kind"]=="context"][0]; assert c["text"]=="red\u203atext\u0001", c' "$WORK/out" ||
        fail "print --json does not carry the context text: $OUT"
    run 0 sm print "$TRACE" --html -
    raw_control "$WORK/out" && fail "print --html sent a raw control byte"
    has 'red›text\x01'
    run 0 sm replay "$TRACE"
    raw_control "$WORK/out" && fail "replay sent a raw control byte"
    has 'VIN (50): QZKCTRL\x1b]0;x\x07AAAA1'
    run 0 sm export "$TRACE" --format csv
    raw_control "$WORK/out" && fail "export --format csv sent a raw control byte"
    # Control characters make the trace ill-formed XML; the library still reads it.
    run 1 sm check "$TRACE"
    has "control characters that XML does not allow (the first one \\x1b)"
    lacks "do not load"
    ;;
exit_codes)
    record "$FIXTURES/short.session"
    # One rule for every command, as grep has it: 0 done, 1 nothing matched
    # or a finding, 2 bad usage or input that is missing, unreadable or
    # damaged. "No match" goes to standard error, standard output stays empty.
    head -c 300 "$TRACE" >cut.xml
    printf 'x' >notrace.xml
    while IFS='|' read -r want args; do
        # shellcheck disable=SC2086
        run "$want" sm $args
    done <<TABLE
0|print $TRACE
0|check $TRACE
0|list
1|list --vin QZNONE
1|check cut.xml
1|check $TRACE cut.xml
2|check $TRACE cut.xml none.xml
2|check none.xml
2|print none.xml
2|replay none.xml
2|export none.xml
2|vehicle get none.xml
2|print notrace.xml
2|replay notrace.xml
2|vehicle get notrace.xml
2|memo delete 7
2|print 7
2|list --bogus
2|print
TABLE
    run 1 sm list --vin QZNONE
    [[ -z $OUT && $ERR == 'sesmark: no trace of VIN QZNONE...' ]] || fail "list --vin with no match: [$OUT] [$ERR]"
    run 1 sm list --vin QZNONE --json
    [[ $OUT == "[]" ]] || fail "list --json --vin with no match: $OUT"
    for cmd in "print" "print --json" "print --html -" "replay" "vehicle get" \
        "vehicle set --km 5" "pdv apply" "export" "export --format csv"; do
        # shellcheck disable=SC2086
        run 2 sm $cmd /etc/passwd
        has "/etc/passwd: not a trace" "$WORK/err"
        [[ $cmd == "vehicle set"* || $cmd == "pdv apply" ]] && continue
        # shellcheck disable=SC2086
        run 2 sm $cmd - </etc/passwd
        has "standard input: not a trace" "$WORK/err"
    done
    run 2 sm export /etc/passwd "$TRACE"
    has "/etc/passwd: not a trace" "$WORK/err"
    has '"record":"card"'
    run 2 sm print "$WORK/none.xml"
    run 2 sm export "$WORK/none.xml"
    if [[ -w /dev/full ]]; then
        sm print "$TRACE" >/dev/full 2>"$WORK/err"
        [[ $? -eq 2 ]] || fail "print to a full device did not exit 2"
        has "write error on standard output" "$WORK/err"
        sm export "$TRACE" >/dev/full 2>"$WORK/err"
        [[ $? -eq 2 ]] || fail "export to a full device did not exit 2"
    fi
    # A reader that goes away is no error to report.
    sm print "$TRACE" 2>"$WORK/err" | head -c 10 >/dev/null
    [[ -s "$WORK/err" ]] && fail "a closed pipe was reported: $(cat "$WORK/err")"
    ;;
stdin)
    record "$FIXTURES/short.session"
    run 0 sm print "$TRACE"
    tail -n +3 "$WORK/out" >file.txt
    run 0 sm print - <"$TRACE"
    has "Trace standard input"
    tail -n +3 "$WORK/out" | diff - file.txt >/dev/null || fail "print - differs from print FILE"
    run 0 sm check - <"$TRACE"
    has "standard input: ok"
    run 2 sm print - </etc/passwd
    has "standard input: not a trace" "$WORK/err"
    # export -: the records of export FILE, with the path "" of standard input.
    for format in jsonl csv; do
        run 0 sm export --format $format "$TRACE"
        if [[ $format == jsonl ]]; then
            sed "s|\"path\":\"$TRACE\"|\"path\":\"\"|" "$WORK/out" >file.$format
        else
            sed "s|^$TRACE,|,|" "$WORK/out" >file.$format
        fi
        grep -qF "$TRACE" file.$format && fail "export $format: the path is left in file.$format"
        run 0 sm export --format $format - <"$TRACE"
        [[ -s "$WORK/out" ]] || fail "export $format - wrote nothing"
        cmp -s "$WORK/out" file.$format || fail "export $format - differs from export FILE"
    done
    ;;
list)
    printf 'NewTrace\nStore\t2\t11\tDEBUT\nStore\t3\t50\tQZLIST0000000001\nStore\t2\t11\tFIN\nCopyTrToMemo\t0\t\t\t\t1\nEndTrace\t1\n' >zero.session
    record zero.session
    # The date shown is the trace's own, not the file's.
    touch -d '2001-02-03 04:05:06' "$TRACE" "$TOOL/memo/traceta.xml"
    run 0 sm list
    has "memo 0"
    has "$TOOL""memo/traceta.xml"
    has "$TRACE"
    lacks "03/02/2001"
    grep -q "^history 1 .*/$(date +%Y) " <<<"$OUT" || fail "list date of history 1: $OUT"
    run 0 sm list --vin qzlist
    has "history 1"
    run 0 sm list --json --vin QZL
    python3 -c 'import json,sys; l=json.load(sys.stdin); assert [r["slot"] for r in l if r["kind"]=="memo"]==[0], l; assert all(r["date_iso"] for r in l), l' <<<"$OUT" ||
        fail "list --json: $OUT"
    run 1 sm list --vin QZNONE
    # Tab-separated: a header line, then one line a slot, every line of 14 fields.
    run 0 sm list --tsv
    [[ $(head -1 <<<"$OUT") == $'kind\tslot\tdate\tdate_iso\tvehicle\tvin\tkm\tdam\tcompanion\tmodel\tregistration\ttrace\tcut\tpath' ]] ||
        fail "list --tsv header: $(head -1 <<<"$OUT")"
    awk -F'\t' 'NF != 14 { exit 1 }' <<<"$OUT" || fail "list --tsv: a line without 14 fields: $OUT"
    [[ $(grep -c . <<<"$OUT") -ge 3 ]] || fail "list --tsv: $OUT"
    grep -q $'^history\t1\t' <<<"$OUT" || fail "list --tsv lacks history 1: $OUT"
    # Long vehicle and memo texts widen their columns: every path starts under "path".
    printf 'NewTrace\nStore\t2\t3\tDEBUT\nStore\t3\t6\tBerline Kavalo Grand Tourisme 2\nStore\t2\t3\tFIN\nCopyTrToMemo\t1\t\t\t\t1\nEndTrace\t1\n' >long.session
    record long.session
    run 0 sm list
    python3 -c '
import sys
rows = sys.stdin.buffer.read().decode().splitlines()
column = rows[0].index("path")
bad = [r for r in rows[1:] if "/" in r and r[column] != "/"]
assert not bad and len(rows) >= 4, rows' <<<"$OUT" || fail "list columns: $OUT"
    run 0 sm print 0
    has "VIN (50): QZLIST0000000001"
    run 0 sm memo delete 0
    [[ -e "$TOOL/memo/traceta.xml" ]] && fail "memo delete 0 left traceta.xml"
    run 2 sm memo delete 0
    ;;
export)
    record "$FIXTURES/short.session"
    first=$TRACE
    record "$FIXTURES/control.session"
    mkdir -p nested/deeper
    cp "$first" nested/deeper/copy.xml
    printf 'not a trace\n' >nested/notes.xml
    # A directory named twice and a file inside it: each trace once.
    run 0 sm export "$TOOL/hist" "$first" "$TOOL/hist/"
    python3 - "$WORK/out" "$first" <<'PY' || fail "export jsonl: $OUT"
import json, sys, collections
records = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert all(r["schema_version"] == 1 for r in records)
headers = collections.Counter(r["path"] for r in records if r["record"] == "header")
assert len(headers) == 2 and set(headers.values()) == {1}, headers
card = [r for r in records if r["record"] == "card" and r["path"] == sys.argv[2]][0]
assert card["parameters"] == {"KM": "4242"} and card["numbers"] == {"KM": 51}, card
assert card["type"] == 12 and card["label"] == "mileage entry" and card["command"] == 7, card
frames = [r for r in records if r["record"] == "frame"]
assert len(frames) == 1 and frames[0]["vin"].startswith("QZKCTRL"), frames
assert any(r["record"] == "context" and r["name"].startswith("note") for r in records)
PY
    run 0 sm export nested
    [[ -z "$OUT" ]] || fail "export of a directory without traces wrote: $OUT"
    run 0 sm export nested --recursive --format csv
    has "skipped, not a trace" "$WORK/err"
    python3 - "$WORK/out" <<'PY' || fail "export csv: $OUT"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8", newline="")))
assert rows[0][:3] == ["path", "vin", "record"], rows[0]
kinds = {r[2] for r in rows[1:]}
assert {"header", "card", "parameter"} <= kinds, kinds
assert all(r[0].endswith("copy.xml") for r in rows[1:]), rows
PY
    ;;
line_ends)
    # A trace with CR LF line ends, as a Windows host writes it, reads as its
    # LF twin through every command, byte offsets and lengths aside; the
    # rewriters keep its CR LF. The same for a workplace block rewritten with
    # every value whole (longer than the recorder writes it).
    same() { # same A B: A and B alike once offsets and lengths are set aside
        python3 - "$1" "$2" <<'PY' || fail "$3 differs between LF and CR LF: $(diff "$1" "$2" | head -5)"
import csv, io, json, re, sys
def norm(text):
    text = re.sub(r'"(offset|card_offset|length|expected_length)":[0-9]+', r'"\1":0', text)
    rows = list(csv.reader(io.StringIO(text)))
    if rows and rows[0][:3] == ["path", "vin", "record"]:
        cols = [i for i, name in enumerate(rows[0]) if name in ("offset", "length")]
        for row in rows[1:]:
            for i in cols:
                if i < len(row):
                    row[i] = ""
        return rows
    return text
a, b = (open(p, encoding="utf-8", errors="surrogateescape").read() for p in sys.argv[1:3])
sys.exit(0 if norm(a) == norm(b) else 1)
PY
    }
    for pair in "readers/demo-diagnosis.xml line-ends/diagnosis-crlf.xml" \
        "line-ends/workplace-long.xml line-ends/workplace-long-crlf.xml"; do
        read -r lf crlf <<<"$pair"
        rm -rf lf crlf && mkdir lf crlf
        cp "$FIXTURES/../$lf" lf/trace.xml
        cp "$FIXTURES/../$crlf" crlf/trace.xml
        for cmd in "check" "print" "print --json" "print --html -" "replay" "export" \
            "export --format csv" "vehicle get"; do
            for dir in lf crlf; do
                # shellcheck disable=SC2086
                (cd $dir && "$SESMARK" --tool-dir "$TOOL" $cmd trace.xml >out 2>err)
                echo "exit $?" >>$dir/out
            done
            has "exit 0" lf/out
            same lf/out crlf/out "$lf: $cmd"
        done
        for cmd in "vehicle set --km 123456 --vin QZXKLM00999888777" "pdv apply"; do
            cp "$FIXTURES/../$lf" lf/trace.xml
            cp "$FIXTURES/../$crlf" crlf/trace.xml
            # shellcheck disable=SC2086
            run 0 sm $cmd lf/trace.xml
            # shellcheck disable=SC2086
            run 0 sm $cmd crlf/trace.xml
            python3 - lf/trace.xml crlf/trace.xml <<'PY' || fail "$lf: $cmd does not keep CR LF"
import sys
lf, crlf = (open(p, "rb").read() for p in sys.argv[1:3])
assert crlf.count(b"\n") == crlf.count(b"\r\n"), "a line lost its CR"
assert crlf.replace(b"\r\n", b"\n") == lf, "the rewrites differ"
PY
            run 0 sm check crlf/trace.xml
            has "trace.xml: ok"
        done
    done
    ;;
check_large)
    # A trace the library writes, past the sizes that used to trip libxml2.
    python3 - >large.session <<'PY'
frame = "7E8 " + " ".join("%02X" % (i % 256) for i in range(680))
print("NewTrace")
print("Store\t1\t12\tDEBUT")
for i in range(2400):
    for _ in range(10):
        print("Store\t3\t100\t" + frame)
    print("Store\t2\t102\tDEBUT")
    print("Store\t3\t18\tP%04d" % i)
    print("Store\t2\t102\tFIN")
print("Store\t1\t12\tFIN")
print("EndTrace\t1")
PY
    record large.session
    size=$(stat -c %s "$TRACE")
    [[ $size -gt 50000000 ]] || fail "the large trace is only $size bytes"
    run 0 sm check "$TRACE"
    has ": ok"
    ;;
golden)
    # The demo's traces, printed and exported: byte for byte as kept in
    # fixtures/readers (SESMARK_UPDATE_GOLDEN=1 rewrites them after a
    # deliberate change of a format).
    golden="$FIXTURES/../readers"
    for name in demo-diagnosis demo-quick-check; do
        cp "$golden/$name.xml" .
        while IFS='|' read -r suffix args; do
            # shellcheck disable=SC2086
            run 0 sm $args "$name.xml"
            if [[ -n ${SESMARK_UPDATE_GOLDEN:-} ]]; then
                cp "$WORK/out" "$golden/$name.$suffix"
            else
                cmp -s "$WORK/out" "$golden/$name.$suffix" ||
                    fail "$args $name.xml differs from $name.$suffix: $(diff "$golden/$name.$suffix" "$WORK/out" | head -5)"
            fi
        done <<'LIST'
print.txt|print
print.json|print --json
print.html|print --html -
export.jsonl|export
export.csv|export --format csv
LIST
    done
    ;;
*)
    echo "unknown group $GROUP" >&2
    exit 2
    ;;
esac
[[ $failures -eq 0 ]] || exit 1
