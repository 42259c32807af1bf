#!/usr/bin/env bash
# End-to-end tests of the sesmark command: each group runs the built program
# in a fresh temporary directory, as a user would.
#   cli_test.sh SESMARK FIXTURES GROUP
set -uo pipefail

SESMARK=$1
FIXTURES=$2
GROUP=$3
VERSION=${4:-}
WORK=$(mktemp -d /tmp/sesmark-cli-XXXXXX)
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
# run STATUS COMMAND...: runs the command, keeps its output in $OUT and $ERR.
run() {
    local want=$1
    shift
    "$@" >"$WORK/out" 2>"$WORK/err"
    local got=$?
    OUT=$(cat "$WORK/out")
    ERR=$(cat "$WORK/err")
    [[ $got -eq $want ]] || fail "$* exited $got, not $want; stderr: $ERR"
}
has() { # has TEXT WHAT: $OUT (or the file WHAT) holds TEXT
    local where=${2:-}
    if [[ -n $where ]]; then
        grep -qF -- "$1" "$where" || fail "$where lacks: $1"
    else
        grep -qF -- "$1" <<<"$OUT" || fail "output lacks: $1"
    fi
}
valid_json() { # stdin is valid UTF-8 JSON; prints it back normalised
    python3 -c 'import json,sys; print(json.dumps(json.loads(sys.stdin.buffer.read().decode("utf-8")), ensure_ascii=False, sort_keys=True))'
}
sm() { "$SESMARK" --tool-dir "$TOOL" "$@"; }
# A tool directory with one recorded session memorised in slot 1.
recorded_tool() {
    run 0 sm init
    run 0 sm record "$FIXTURES/short.session"
    TRACE=$OUT
    printf 'NewTrace\nStore\t2\t11\tDEBUT\nStore\t3\t50\tQZWAAAAAAAAAAAAA1\nStore\t2\t11\tFIN\nCopyTrToMemo\t1\t\t\t\t1\nEndTrace\t1\n' >memo.session
    run 0 sm record memo.session
    MEMO_TRACE=$(head -1 <<<"$OUT")
}

case $GROUP in
init)
    # A directory that cannot be made: exit 2, and the system's reason.
    touch afile
    run 2 "$SESMARK" init afile/tool
    has "afile/tool/: cannot create the directory (Not a directory)" "$WORK/err"
    run 0 "$SESMARK" init "$TOOL"
    setup=$(printf 'PathTraceHistorise=%shist/\nPathTraceMemorise=%smemo/\nPathPreservedFiles=%s\nLanguage=en\n' "$TOOL" "$TOOL" "$TOOL")
    [[ "$(cat "$TOOL/SETUP.CAD"; echo x)" == "$setup"$'\nx' ]] || fail "SETUP.CAD: $(cat "$TOOL/SETUP.CAD")"
    head -2 "$TOOL/Kelvamo.ini" | cmp -s - <(printf '[FichierFIFO]\nFifoLength=5\n') || fail "Kelvamo.ini FIFO section"
    grep -q '^\[InfoTrace\]$' "$TOOL/Kelvamo.ini" && grep -q '^Version=.' "$TOOL/Kelvamo.ini" || fail "Kelvamo.ini InfoTrace"
    grep -q '^VSOFTVISU=.' "$TOOL/version.txt" || fail "version.txt"
    for f in ToolUser.ini infopdv.xml phrases/en.txt phrases/fr.txt hist memo; do
        [[ -e "$TOOL/$f" ]] || fail "init did not create $f"
    done
    cmp -s "$TOOL/phrases/en.txt" "$FIXTURES/../../../data/phrases/en.txt" || fail "phrases/en.txt is not the shipped file"
    # A second init keeps what exists, byte for byte.
    echo 'FifoLength=3' >"$TOOL/Kelvamo.ini"
    run 0 "$SESMARK" init "$TOOL"
    has "nothing written"
    [[ "$(cat "$TOOL/Kelvamo.ini")" == "FifoLength=3" ]] || fail "init overwrote Kelvamo.ini"
    # The library reads the directory it made: a session records there.
    run 0 sm record "$FIXTURES/short.session"
    [[ "$OUT" == "${TOOL}hist/trace1.xml" ]] || fail "record printed $OUT"
    ;;
demo)
    # The default tool directory, created by the demo itself.
    run 0 "$SESMARK" demo
    default="$XDG_DATA_HOME/sesmark/tool"
    [[ -f "$default/SETUP.CAD" ]] || fail "demo did not create the default tool directory"
    has "QZXABCDEF12345678"
    has "card 102 (fault list)"
    has "memo slot 1: copied"
    has "Capteur de pédale : tension élevée"
    has "memo 1"
    [[ -f "$default/memo/traceS1.xml" && -f "$default/hist/trace2.xml" ]] || fail "demo files"
    [[ -f "$default/hist/trjdd1.jdd" ]] || fail "the data-set file was not copied into the history"
    # Every measure of the demo is kept (one a card: a second value on the
    # same single-valued row would replace the first).
    has "MPARVALUE (31): Engine speed 812 rpm"
    has "MPARVALUE (31): Coolant temperature 88 °C"
    # Run again: the next free memo slot is taken.
    run 0 "$SESMARK" demo
    has "memo slot 2: copied"
    ;;
record_replay)
    recorded_tool
    [[ "$TRACE" == "${TOOL}hist/trace1.xml" && -f "$TRACE" ]] || fail "record printed $TRACE"
    run 0 sm list --json
    list=$(valid_json <<<"$OUT") || fail "list --json is not JSON: $OUT"
    python3 - "$list" <<'PY' || fail "list --json content: $list"
import json, sys
rows = json.loads(sys.argv[1])
kinds = [(r["kind"], r["slot"]) for r in rows]
assert kinds == [("history", 1), ("history", 2), ("memo", 1)], kinds
assert rows[0]["km"] == "4242" and rows[2]["vin"] == "QZWAAAAAAAAAAAAA1", rows
PY
    run 0 sm list --vin QZWAAAAAAAAAAAAA1
    has "memo 1"
    grep -q "history 1" <<<"$OUT" && fail "--vin kept another vehicle"
    run 0 sm replay --json "$TRACE"
    replay=$(valid_json <<<"$OUT") || fail "replay --json is not JSON"
    python3 - "$replay" <<'PY' || fail "replay --json content: $replay"
import json, sys
d = json.loads(sys.argv[1])
body = d["body"]
assert d["same_version"] is True and d["sameVersion"] is True
assert body[0] == {"kind": "command", "number": 7}, body[0]
card = body[1]
assert card["kind"] == "card" and card["type"] == 12 and card["replayed"], card
assert {"attribute": 51, "tag": "KM", "list": False, "value": "4242"} in card["params"], card
assert len(body) == 2, body
PY
    run 0 sm replay "$TRACE"
    has "command 7"
    has "KM (51): 4242"
    # Record from standard input.
    printf 'NewTrace\nEndTrace\t1\n' | sm record - >"$WORK/out" || fail "record -"
    grep -qx "${TOOL}hist/trace3.xml" "$WORK/out" || fail "record - printed $(cat "$WORK/out")"
    # The path printed is the file written, whatever the settings file looks like.
    printf '[FichierFIFO\nFifoLength=5\n' >"$TOOL/Kelvamo.ini"
    run 0 sm record "$FIXTURES/short.session"
    [[ -f "$OUT" && "$(tail -c 10 "$OUT")" == "</SESMARK>" ]] || fail "record printed $OUT, not the trace"
    # A recording that cannot be written is reported, not passed off as done.
    rm -rf "$TOOL/hist"
    run 2 sm record "$FIXTURES/short.session"
    [[ "$OUT" == "${TOOL}hist/trace"*".xml" ]] || fail "failed record printed $OUT"
    [[ "$ERR" == "sesmark: $FIXTURES/short.session:1: the trace is not recorded whole: cannot open $OUT: No such file or directory" ]] ||
        fail "failed record reported: $ERR"
    mkdir "$TOOL/hist"
    ;;
print)
    recorded_tool
    run 0 sm print 1
    has "Trace memo slot 1"
    has "VIN: QZWAAAAAAAAAAAAA1"
    has "card 11 (VIN entry)"
    run 0 sm print 1 --html memo.html
    has "memo.html"
    has '<h1>Véhicule <span class="vin">QZWAAAAAAAAAAAAA1</span></h1>' memo.html
    has '<article class="card" id="c1" data-type="11"' memo.html
    has '<html lang="fr">' memo.html
    has '<p class="memo" id="memo">Mémoire 1 ' memo.html
    # Empty blocks and fields are left out: no customer block, no mileage.
    grep -q 'id="customer"\|id="fact-km"' memo.html && fail "an empty block or field is shown"
    # The hand-over report of a session with hostile texts, a customer block and
    # a card of many frames: texts escaped, frames capped, anchors that resolve.
    printf 'NewTrace\nStore\t1\t4\tDEBUT\nStore\t3\t100\t7E8 000\nStore\t2\t11\tDEBUT\nStore\t3\t50\tQZVZZZZZZZZZZZZZ9\nStore\t2\t11\tFIN\nStoreContexte\tnote\tx"y>z&w\nStore\t1\t4\tFIN\nStore\t2\t10\tDEBUT\nStore\t3\t37\tNAME\nStore\t2\t10\tFIN\nEndTrace\t1\n' >many.session
    run 0 sm record many.session
    many_trace=$OUT
    # The library hands a card 51 frames at most: 205 are written into the
    # stored trace, and a customer name into its customer block (same length).
    sed -e "s/^<ATTRIBUT NAME=\"COMTRAME\">7E8 000<\/ATTRIBUT>$/$(for i in $(seq 205); do printf '<ATTRIBUT NAME="COMTRAME">7E8 %03d<\\/ATTRIBUT>\\n' "$i"; done)/" \
        -e 's/^<CLIENT             NAME="                              "$/<CLIENT             NAME="Durand                        "/' "$OUT" >many.xml
    [[ $(grep -c COMTRAME many.xml) -eq 205 ]] || fail "many.xml holds $(grep -c COMTRAME many.xml) frames"
    run 0 sm print many.xml --html many.html
    has 'x&quot;y&gt;z&amp;w' many.html
    grep -q 'x"y>z&w' many.html && fail "a context text reached the page unescaped"
    has '<section class="command" id="s2" data-command="0">' many.html
    has '>Hors commande <span class="sub">1 écran</span>' many.html
    has '<section id="customer">' many.html
    has '<tr><th>Nom<small class="tag">NAME</small></th><td>Durand</td></tr>' many.html
    has "205 trames" many.html
    has "5 autres trames sont dans le fichier de trace" many.html
    grep -q '7E8 201' many.html && fail "more than 200 frames on the page"
    has "7E8 200" many.html
    # Frames of 24 KB: the page stops at 4 MiB of frames and says so.
    python3 - "$many_trace" big.xml <<'PY'
import sys
src = open(sys.argv[1], "rb").read()
frame = b"7E8" + b" AB" * 8000
frames = b"\n".join(b'<ATTRIBUT NAME="COMTRAME">%s %03d</ATTRIBUT>' % (frame, i) for i in range(205))
open(sys.argv[2], "wb").write(src.replace(b'<ATTRIBUT NAME="COMTRAME">7E8 000</ATTRIBUT>', frames))
PY
    run 0 sm print big.xml --html big.html
    [[ $(stat -c %s big.xml) -gt 4900000 && $(stat -c %s big.html) -lt 4400000 ]] ||
        fail "big.xml $(stat -c %s big.xml) bytes gave a page of $(stat -c %s big.html)"
    has "trames sont dans le fichier de trace, pas sur cette page (la page contient au plus 4 Mio de trames)" big.html
    has "dans le fichier de trace seulement." big.html
    python3 - many.html memo.html big.html <<'PY' || fail "anchors or section counts: see above"
import re, sys
for name in sys.argv[1:]:
    page = open(name, encoding="utf-8").read()
    ids = set(re.findall(r'id="([^"]+)"', page))
    links = re.findall(r'href="#([^"]+)"', page)
    missing = [l for l in links if l not in ids]
    dup = len(re.findall(r'id="', page)) != len(ids)
    if missing or dup or not links:
        print(name, "links without a target:", missing, "duplicate ids:", dup)
        sys.exit(1)
    # Each section's heading counts the cards it holds (counted once the
    # section is read, the page past 1 MiB written from its spool).
    for section in re.findall(r'<section class="command".*?</section>', page, re.S):
        said = re.search(r'<span class="sub">(\d+) (?:cards?|écrans?)</span></h2>', section)
        held = section.count('<article class="card"')
        if not said or int(said.group(1)) != held:
            print(name, "a section says", said and said.group(0), "and holds", held, "cards")
            sys.exit(1)
PY
    # The customer's copy names no file of this machine and no line; the
    # support copy adds the trace's path and each card's line.
    grep -q "$WORK\|data-line=" many.html && fail "the customer's copy names a path or a line"
    run 0 sm print many.xml --support --html support.html
    has "<code>$WORK/many.xml</code>" support.html # made absolute
    has 'data-line="' support.html
    # A killed run's temporary file is removed by the next run that writes
    # the page, once its process is gone; a live process's is left alone.
    sleep 0 &
    gone=$!
    wait $gone
    touch ".many.html.$gone-Ab12Cd" ".many.html.$$-Ab12Cd" ".other.html.$gone-Ab12Cd"
    run 0 sm print many.xml --html many.html
    [[ -e ".many.html.$gone-Ab12Cd" ]] && fail "a dead run's temporary page is left"
    [[ -e ".many.html.$$-Ab12Cd" && -e ".other.html.$gone-Ab12Cd" ]] || fail "a live run's or another page's temporary file was removed"
    rm -f ".many.html.$$-Ab12Cd" ".other.html.$gone-Ab12Cd"
    # A run that fails leaves the page there was, and no temporary file.
    cp many.html kept.html
    printf 'no trace\n' >junk.xml
    run 2 sm print junk.xml --html many.html
    cmp -s many.html kept.html || fail "a failed print --html changed the page"
    ls -A | grep -q '^\.many\.html\.' && fail "a failed print --html left its temporary file"
    # A history trace goes through a tool directory of its own: the real memo
    # directory is left as it was.
    before=$(ls "$TOOL/memo")
    run 0 sm print "$TRACE"
    has "command 7"
    has "KM (51): 4242"
    run 0 sm print "$TRACE" --html hist.html
    has "4242" hist.html
    [[ "$(ls "$TOOL/memo")" == "$before" ]] || fail "printing a history trace changed the memo directory"
    run 2 sm print 9
    has "memo slot 9" "$WORK/err"
    run 2 sm print "$WORK/none.xml"
    ;;
vehicle_memo)
    recorded_tool
    run 0 sm vehicle set "$TRACE" --vin QZVZZZZZZZZZZZZZ9 --km 123456 --dam 010220
    run 0 sm vehicle get "$TRACE"
    has "VIN:  QZVZZZZZZZZZZZZZ9"
    has "km:   123456"
    has "DAM:  010220"
    run 0 sm check "$TRACE"
    run 2 sm vehicle set "$TRACE" --vin "$(printf 'V%.0s' {1..31})" --km 1 --dam 1 --force
    has "--vin: longer than 30 characters" "$WORK/err"
    run 2 sm vehicle get "$WORK/none.xml"
    run 0 sm memo delete 1
    [[ -e "$TOOL/memo/traceS1.xml" ]] && fail "memo delete left the file"
    run 2 sm memo delete 1
    run 2 sm memo delete one
    ;;
vehicle_edit)
    run 0 sm init
    printf 'NewTrace\nStore\t2\t11\tDEBUT\nStore\t3\t50\tQZXABCDEF12345678\nStore\t2\t11\tFIN\nStore\t2\t12\tDEBUT\nStore\t3\t51\t84250\nStore\t2\t12\tFIN\nSetDAM\t120319\nEndTrace\t1\n' >v.session
    run 0 sm record v.session
    TRACE=$OUT
    cp "$TRACE" saved.xml
    # Refused values: exit 2 naming the option and the rule, the trace byte-identical.
    # The window's rules give way to --force; the rules that keep the trace sound do not.
    while IFS='|' read -r force option value message; do
        # shellcheck disable=SC2086
        run 2 sm vehicle set "$TRACE" $force "$option" "$(printf '%b' "$value")"
        has "$message" "$WORK/err"
        cmp -s saved.xml "$TRACE" || fail "vehicle set $force $option $value changed the trace"
    done <<'TABLE'
|--vin|SHORT|--vin: "SHORT": a VIN is exactly 17 letters and digits (--force writes it as given)
|--vin|QZXABCDEF1234567|a VIN is exactly 17 letters and digits
|--vin|QZXABCDEF123456789|a VIN is exactly 17 letters and digits
|--vin|QZXABCDEF-2345678|a VIN is exactly 17 letters and digits
|--vin|QZXABCDéF12345678|a VIN is exactly 17 letters and digits
|--km|abc|--km: "abc": a mileage is 1 to 6 digits
|--km|1234567|a mileage is 1 to 6 digits
|--km||a mileage is 1 to 6 digits
|--km|-5|a mileage is 1 to 6 digits
|--dam|notadate|--dam: "notadate": a first-registration date is 1 to 7 letters and digits
|--dam|12/03/2019|a first-registration date is 1 to 7 letters and digits
--force|--vin|X<&>"é|--vin: "X<&>"é" holds '<', which would leave the trace no longer well-formed XML
--force|--vin|A"B|holds '"', which would leave the trace no longer well-formed XML
--force|--km|1&2|holds '&'
--force|--dam|a\tb|holds the control character 0x09
--force|--dam|a\x7fb|holds the control character 0x7F
--force|--dam|a\xc2\x81b|holds the control character 0x81
--force|--dam|Łódź|--dam: "Łódź" cannot be written in ISO-8859-1
--force|--dam|\xe9|cannot be written in ISO-8859-1
--force|--km|1234567890123456789012345678901|--km: longer than 30 characters
TABLE
    run 2 sm vehicle set "$TRACE"
    has "nothing to change: give --vin, --km or --dam" "$WORK/err"
    cmp -s saved.xml "$TRACE" || fail "vehicle set without values changed the trace"

    # A dry run shows the block before and after and leaves the file as it was;
    # its "after" is the block the real rewrite writes.
    run 0 sm vehicle set "$TRACE" --km 4242 --dry-run
    cmp -s saved.xml "$TRACE" || fail "--dry-run changed the trace"
    expected_before=$(sed -n '/^<VEHICLE/,/^\/>/p' saved.xml)
    [[ "$(sed -n '/^before:$/,/^after:$/p' <<<"$OUT" | sed '1d;$d')" == "$expected_before" ]] ||
        fail "dry run before: $OUT"
    after=$(sed -n '/^after:$/,$p' <<<"$OUT" | sed 1d)
    has '           KM="4242                          "'
    has "the mileage card (card 12) of the session still holds \"84250\"" "$WORK/err"
    # Only the mileage changes: the VIN and date are kept from the trace.
    run 0 sm vehicle set "$TRACE" --km 4242
    [[ "$(sed -n '/^<VEHICLE/,/^\/>/p' "$TRACE")" == "$after" ]] || fail "the rewrite differs from the dry run"
    [[ $(wc -c <"$TRACE") -eq $(wc -c <saved.xml) ]] || fail "the rewrite changed the trace's length"
    run 0 sm vehicle get "$TRACE"
    [[ "$OUT" == $'type: \nVIN:  QZXABCDEF12345678\nkm:   4242\nDAM:  120319' ]] || fail "partial update: $OUT"
    # A VIN equal to the card's gives no note; UTF-8 is stored as ISO-8859-1.
    run 0 sm vehicle set "$TRACE" --vin QZXABCDEF12345678 --dam 'é1' --force
    [[ -z "$ERR" ]] || fail "a note for a VIN that matches its card: $ERR"
    grep -q $'DAM="\xe91 ' "$TRACE" || fail "the date is not stored as ISO-8859-1"
    run 0 sm vehicle get "$TRACE"
    has "DAM:  é1"
    run 0 sm check "$TRACE"
    ;;
conventions)
    # --version: the command, the library and the SONAME of the file loaded.
    run 0 "$SESMARK" --version
    lib=$(sed -n 's/^loaded from //p' <<<"$OUT")
    [[ -f "$lib" ]] || fail "--version names no loaded library: $OUT"
    soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [[ "$(head -2 <<<"$OUT")" == $'sesmark '"$VERSION"$'\nlibsesmark '"$VERSION (SONAME $soname)" ]] ||
        fail "--version: $OUT (SONAME $soname)"
    # No empty entry in the program's run path: the loader would take it as
    # the current directory and load a library placed there.
    runpath=$(readelf -d "$SESMARK" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
    [[ -z "$runpath" || ":$runpath:" != *::* ]] || fail "the run path has an empty entry: [$runpath]"
    # help: the top level, and one command as its --help shows it.
    run 0 "$SESMARK" help
    has "Exit status (every command):"
    has "2  bad usage, or input missing, unreadable or damaged"
    run 0 "$SESMARK" help vehicle set
    help_text=$OUT
    run 0 "$SESMARK" vehicle set --help
    [[ "$OUT" == "$help_text" ]] || fail "help vehicle set differs from vehicle set --help"
    # Every command's help names the environment it reads and shows examples.
    run 0 "$SESMARK" help --man
    printf '%s\n' "$OUT" >sesmark.1
    while read -r path; do
        # shellcheck disable=SC2086
        run 0 "$SESMARK" help $path
        [[ $path == help ]] || has "ZOLVANE_DIR"
        has "Environment:"
        has "Examples:"
    done < <(sed 's/\\-/-/g' sesmark.1 | sed -n 's/^\.SS "sesmark \([a-z -]*[a-z]\)\( .*\)\?"$/\1/p')
    [[ $(grep -c '^\.SS' sesmark.1) -ge 20 ]] || fail "the man page documents $(grep -c '^\.SS' sesmark.1) commands"
    "$SESMARK" help pdv form | grep -q SESMARK_FORMS || fail "pdv form help lacks SESMARK_FORMS"
    # The examples that need no terminal do what their help says: run as given.
    "$SESMARK" init "$WORK/extool" >/dev/null
    examples=0
    while read -r example; do
        examples=$((examples + 1))
        run 0 env PATH="$(dirname "$SESMARK"):$PATH" ZOLVANE_DIR="$WORK/extool" bash -c "$example"
    done < <(for c in "vin-entry" "pdv form"; do
        # shellcheck disable=SC2086
        "$SESMARK" help $c | sed -n 's/^ *\(SESMARK_FORMS=.*\)$/\1/p'
    done)
    [[ $examples -eq 2 ]] || fail "$examples examples with SESMARK_FORMS, not 2"
    # A mistyped command: exit 2 with the nearest name; none when nothing is near.
    while IFS='|' read -r args message; do
        # shellcheck disable=SC2086
        run 2 "$SESMARK" $args
        has "$message" "$WORK/err"
    done <<'TABLE'
lst|unknown command "lst"; did you mean "list"?
lsit|did you mean "list"?
rec x.session|did you mean "record"?
--tool-dir /tmp lst|did you mean "list"?
vehicle sett x.xml|unknown command "vehicle sett"; did you mean "vehicle set"?
pdv shwo|did you mean "pdv show"?
help vehicle sett|did you mean "vehicle set"?
xyzzy|unknown command "xyzzy" ("sesmark help" lists the commands)
vehicle|"vehicle" needs one of its commands: get, set ("sesmark help vehicle")
--tool-dir /tmp archive|"archive" needs one of its commands: add, search, stats, show, remove, prune
|a command is needed ("sesmark help" lists them)
TABLE
    # A mistyped option: exit 2 with the nearest long name; the parser's
    # other messages in the command's own words, with where the usage is.
    while IFS='|' read -r args message; do
        # shellcheck disable=SC2086
        run 2 "$SESMARK" $args
        [[ $ERR == "sesmark: $message" ]] || fail "$args: $ERR"
    done <<'TABLE'
--versoin|unknown option "--versoin"; did you mean "--version"? ("sesmark help" lists its options)
-V|unknown option "-V"; did you mean "--version"? ("sesmark help" lists its options)
list --jsn|unknown option "--jsn" for "list"; did you mean "--json"? ("sesmark help list" lists its options)
--tool-dir /tmp vehicle set x.xml --dyr-run|unknown option "--dyr-run" for "vehicle set"; did you mean "--dry-run"? ("sesmark help vehicle set" lists its options)
list --bogus|unknown option "--bogus" for "list" ("sesmark help list" lists its options)
print|TARGET is missing ("sesmark help print" shows the usage)
vehicle set x.xml --vin|--vin needs a value ("sesmark help vehicle set" shows the usage)
replay a b c|unexpected arguments "b" "c" ("sesmark help replay" shows the usage)
list extra|unexpected argument "extra" ("sesmark help list" shows the usage)
export --format xml x|--format: "xml" is none of jsonl, csv ("sesmark help export" shows the usage)
archive search --limit x|--limit: "x" is not a number ("sesmark help archive search" shows the usage)
print --json --html x 1|--json and --html cannot be given together ("sesmark help print" shows the usage)
TABLE
    # The man page renders without warnings.
    MANWIDTH=80 man -l sesmark.1 >man.txt 2>man.err || fail "man -l failed"
    [[ -s man.err ]] && fail "man page warnings: $(cat man.err)"
    grep -q 'EXIT STATUS' man.txt || fail "the man page has no EXIT STATUS section"
    grep -q '^\.SS "sesmark vehicle set TRACE' sesmark.1 || fail "the man page lacks vehicle set"
    # bash completion: commands, sub-commands, options, files.
    run 0 "$SESMARK" help --completion bash
    printf '%s\n' "$OUT" >sesmark.bash
    complete_words() { # complete_words WORD...: the completions of the last word
        bash -c 'source ./sesmark.bash; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _sesmark; printf "%s\n" "${COMPREPLY[@]}"' _ "$@"
    }
    touch trace-a.xml
    [[ "$(complete_words sesmark veh)" == vehicle ]] || fail "completion of veh: $(complete_words sesmark veh)"
    [[ "$(complete_words sesmark --tool-dir /tmp vehicle s)" == set ]] || fail "completion of vehicle s"
    [[ "$(complete_words sesmark vehicle set --d | sort | tr '\n' ' ')" == "--dam --dry-run " ]] ||
        fail "completion of vehicle set --d: $(complete_words sesmark vehicle set --d)"
    [[ "$(complete_words sesmark check trace-)" == trace-a.xml ]] || fail "completion of a file"
    # An option whose value is one of a set offers that set, not file names.
    [[ "$(complete_words sesmark export --format '' | tr '\n' ' ')" == "jsonl csv " ]] ||
        fail "completion of export --format: $(complete_words sesmark export --format '')"
    [[ "$(complete_words sesmark export --format c)" == csv ]] || fail "completion of --format c"
    # Options whose value is a text of its own offer no file names; --html
    # and --db offer files, help --completion its shells.
    touch QZ-trace.xml
    for args in "list --vin" "archive search --fault" "vehicle set t.xml --km" "archive search --ecu"; do
        # shellcheck disable=SC2086
        [[ -z "$(complete_words sesmark $args '')" ]] || fail "$args completes: $(complete_words sesmark $args '')"
    done
    [[ "$(complete_words sesmark help --completion '' | tr '\n' ' ')" == "bash zsh " ]] ||
        fail "help --completion: $(complete_words sesmark help --completion '')"
    [[ "$(complete_words sesmark print 1 --html QZ)" == QZ-trace.xml ]] || fail "--html offers no file"
    # File names with blanks stay whole, typed in an interactive bash: one
    # completed with its blank escaped, and one whose blank was typed.
    mkdir "dir with blank"
    touch "my trace.xml" "dir with blank/inner trace.xml"
    command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
    sock="$WORK/tmux.sock"
    tm() { tmux -S "$sock" "$@"; }
    tm new-session -d -x 160 -y 12 "cd '$WORK' && env -i HOME='$WORK' TERM=xterm PS1='$ ' bash --norc --noprofile -i" ||
        fail "tmux new-session"
    tm send-keys "source ./sesmark.bash" Enter
    typed() { # typed KEYS... EXPECTED: types the keys, then waits for the line (its trailing blank trimmed)
        local want=${*: -1}
        tm send-keys C-u
        tm send-keys "${@:1:$#-1}"
        for _ in $(seq 50); do
            [[ "$(tm capture-pane -p | grep -F '$ sesmark' | tail -1)" == "$want" ]] && return 0
            sleep 0.1
        done
        fail "completion: $(tm capture-pane -p | grep -F '$ sesmark' | tail -1), not $want"
    }
    typed -l "sesmark check my" \; send-keys Tab '$ sesmark check my\ trace.xml'
    typed -l "sesmark check my\ t" \; send-keys Tab '$ sesmark check my\ trace.xml'
    typed -l "sesmark print di" \; send-keys Tab '$ sesmark print dir\ with\ blank/'
    typed -l "sesmark print dir\ with\ blank/in" \; send-keys Tab '$ sesmark print dir\ with\ blank/inner\ trace.xml'
    typed -l "sesmark --tool-dir di" \; send-keys Tab '$ sesmark --tool-dir dir\ with\ blank/'
    typed -l "sesmark rec" \; send-keys Tab '$ sesmark record'
    tm kill-server 2>/dev/null
    # zsh: the commands with what they do, file names whole, no files for a
    # value of its own.
    command -v zsh >/dev/null || { echo "zsh is not installed (scripts/deps.sh installs it)"; exit 1; }
    mkdir zfunc && "$SESMARK" help --completion zsh >zfunc/_sesmark
    tm new-session -d -x 160 -y 30 "cd '$WORK' && env -i HOME='$WORK' TERM=xterm PS1='%% ' zsh -f -i" ||
        fail "tmux new-session"
    tm send-keys "fpath=($WORK/zfunc \$fpath); autoload -Uz compinit; compinit -u -D" Enter
    zsh_shows() { # zsh_shows KEYS WANT: the pane shows WANT after KEYS and Tab
        tm send-keys C-u
        tm send-keys -l "$1"
        tm send-keys Tab
        for _ in $(seq 50); do
            tm capture-pane -p | grep -qF -- "$2" && return 0
            sleep 0.1
        done
        fail "zsh completion of $1: $(tm capture-pane -p | grep -v '^$' | tail -5)"
    }
    zsh_shows "sesmark vehicle " "get     -- show the vehicle data of a trace"
    zsh_shows "sesmark check my" '% sesmark check my\ trace.xml'
    zsh_shows "sesmark list --vin " "a value of its own (no file name)"
    tm kill-server 2>/dev/null
    run 2 "$SESMARK" help --completion fish
    # "-": standard input where a trace is read, standard output where a page is written.
    run 0 sm init
    run 0 sm record "$FIXTURES/short.session"
    trace=$OUT
    # The same output from the file and from standard input (replay names
    # its input on its first line).
    for args in "vehicle get" "replay" "replay --json" "print" "check"; do
        # shellcheck disable=SC2086
        run 0 sm $args "$trace"
        from_file=$OUT
        # shellcheck disable=SC2086
        sm $args - <"$trace" >"$WORK/out" 2>"$WORK/err" || fail "$args - exited $?: $(cat "$WORK/err")"
        from_stdin=$(cat "$WORK/out")
        case $args in
        "vehicle get") [[ "$from_stdin" == "$from_file" ]] || fail "vehicle get - differs" ;;
        replay) [[ "$(tail -n +2 <<<"$from_stdin")" == "$(tail -n +2 <<<"$from_file")" ]] || fail "replay - differs" ;;
        esac
    done
    echo junk | sm replay - >/dev/null 2>"$WORK/err"
    [[ $? -eq 2 ]] || fail "replay - of a non-trace is not exit 2"
    grep -q '^sesmark: standard input: not a trace' "$WORK/err" || fail "replay - names $(cat "$WORK/err")"
    sm print "$trace" --html - >stdout.html || fail "print --html -"
    grep -q '<h1>' stdout.html || fail "print --html - wrote no page"
    if command -v zsh >/dev/null; then
        "$SESMARK" help --completion zsh >_sesmark && zsh -n _sesmark || fail "zsh completion syntax"
    fi
    ;;
check)
    recorded_tool
    run 0 sm check "$TRACE" "$MEMO_TRACE" "$TOOL/memo/traceS1.xml"
    has ": ok"
    # Cut in the body: a crashed session.
    head -c 1700 "$TRACE" >cut.xml
    run 1 sm check cut.xml
    has "cut.xml: no epilogue </SESMARK>"
    has "not well-formed XML"
    # A vehicle value one character longer: the block grows to 192.
    sed 's/KM="4242 /KM="42420 /' "$TRACE" >edited.xml
    run 1 sm check edited.xml
    has "header block VEHICLE is 192 characters long, not 191"
    grep -q 'well-formed' <<<"$OUT" && fail "edited.xml is well-formed XML"
    # The same trace with CR LF line ends is whole, and stays whole when its
    # vehicle data are rewritten.
    sed 's/$/\r/' "$TRACE" >crlf.xml
    run 0 sm check crlf.xml
    has "crlf.xml: ok"
    run 0 sm vehicle set crlf.xml --km 5
    run 0 sm check crlf.xml
    # No root, no block, not XML at all.
    printf 'hello' >junk.xml
    run 1 sm check junk.xml
    has "no root element <SESMARK>"
    has "junk.xml:1:1: not well-formed XML"
    # An empty file or input is said to be empty, not to hold extra content.
    : >empty.xml
    run 1 sm check empty.xml
    has "empty.xml:1: not well-formed XML: the document is empty"
    has "empty.xml: damaged trace: empty"
    grep -q 'Extra content' <<<"$OUT" && fail "an empty file is said to hold extra content"
    # A document with an internal DTD subset: checked, and nothing of the
    # subset left behind (the sanitizer build's leak check sees this run).
    printf '<?xml version="1.0"?>\n<!DOCTYPE SESMARK [\n<!ELEMENT SESMARK ANY>\n<!ENTITY x "y">\n]>\n<SESMARK>&x;</SESMARK>\n' >dtd.xml
    run 1 sm check dtd.xml
    # What a power cut leaves of a trace never synced: its size in NUL bytes.
    head -c 3000 /dev/zero >nul.xml
    run 1 sm check nul.xml
    has "nul.xml: damaged trace: filled with NUL bytes"
    run 1 sm check - </dev/null
    has "standard input:1: not well-formed XML: the document is empty"
    grep -v '<VERSION\|VERSION_CD\|^/>$' "$TRACE" >noversion.xml
    run 1 sm check noversion.xml
    has "header block VERSION missing"
    has "does not load"
    run 2 sm check "$WORK/none.xml"
    # Bytes from 0x80 up in names, values and text of a trace in ISO-8859-1
    # are one character each: libxml2's finding after them keeps its line and
    # column, also past the first 64 KiB; a trace declared UTF-8 holding such
    # a byte is not proper UTF-8. A name libxml2 quotes is shown in UTF-8
    # once, as every other text of the trace.
    long=$(head -c 70000 /dev/zero | tr '\0' '\351')
    while IFS='|' read -r encoding body want; do
        printf '<?xml version="1.0" encoding="%s" standalone="yes" ?>\n<SESMARK>\n<CONTEXT NAME="Kerva\xebn">\xc9lav\xe9e</CONTEXT>\n%b\n</SESMARK>\n' \
            "$encoding" "${body//LONG/$long}" >latin1.xml
        run 1 sm check latin1.xml
        got=$(grep -a -e 'well-formed' -e 'control characters' <<<"$OUT")
        [[ "$got" == "$(printf '%b' "$want")" ]] || fail "check of $body: $got"
    done <<'TABLE'
ISO-8859-1|<CARD\xe9 NAME="\xe9t\xe9"><ATTRIBUT NAME="x">\xe9\xe9</ATTRIBUT y></CARD\xe9>|latin1.xml:4:51: not well-formed XML: expected '>'
ISO-8859-1|<CARD\xe9 NAME="\xe9t\xe9" NAME="x"/>|latin1.xml:4:27: not well-formed XML: Attribute NAME redefined
ISO-8859-1|<CONTEXT NAME="\xff">LONG</CONTEXT>\xe9&#1;|latin1.xml:4:70034: not well-formed XML: xmlParseCharRef: invalid xmlChar value 1
iso-8859-1|<CONTEXT NAME="\xe9\x01">\xe9\x02</CONTEXT>\n<\xe9 a="\xe9" a="2"/>|latin1.xml:4: 2 control characters that XML does not allow (the first one \\x01): the trace is ill-formed as XML\nlatin1.xml:5:15: not well-formed XML: Attribute a redefined
UTF-8|<CARD\xe9 NAME="x"/>|latin1.xml:3:21: not well-formed XML: Input is not proper UTF-8, indicate encoding !\\x0aBytes: 0xEB 0x6E 0x22 0x3E
ISO-8859-1|<CARD\xe9 NAME="x"></CARD>|latin1.xml:4:24: not well-formed XML: Opening and ending tag mismatch: CARD\xc3\xa9 line 4 and CARD
TABLE
    ;;
errors)
    run 0 sm init
    # Bad usage.
    for args in "" "frob" "record" "replay" "memo" "vehicle set x.xml --vin V" "list --bogus"; do
        # shellcheck disable=SC2086
        run 2 sm $args
    done
    run 0 sm --help
    has "record"
    run 0 sm record --help
    has "SCRIPT"
    # What is given in place of a trace file is said: missing, a directory, a FIFO.
    mkdir adir
    mkfifo afifo
    for command in "print" "replay" "check" "vehicle get" "vehicle set --km 5" "pdv apply"; do
        while IFS='|' read -r file message; do
            # shellcheck disable=SC2086
            timeout 10 "$SESMARK" --tool-dir "$TOOL" $command "$file" >"$WORK/out" 2>"$WORK/err"
            status=$?
            [[ $status -eq 2 ]] || fail "$command $file: exit $status, not 2"
            has "$file: $message" "$WORK/err"
        done <<'TABLE'
nowhere.xml|no such trace file
adir|a directory, not a trace file
afifo|not a regular file
TABLE
    done
    # Malformed script lines: exit 2 with file:line and what was expected, and
    # nothing recorded (the history and Kelvamo.ini byte for byte as before).
    run 0 sm record "$FIXTURES/short.session"
    snapshot() { (cd "$TOOL" && find . -type f -print0 | sort -z | xargs -0 md5sum); }
    before=$(snapshot)
    while IFS='|' read -r line message; do
        printf 'NewTrace\n# comment\n\nStore\t1\t5\tDEBUT\nStore\t1\t5\tFIN\n%b\n' "$line" >bad.session
        run 2 sm record bad.session
        has "bad.session:6: $message" "$WORK/err"
        [[ -z "$OUT" ]] || fail "a trace was opened for a bad script ($line): $OUT"
        [[ "$(snapshot)" == "$before" ]] || fail "a bad last line changed the tool directory ($line)"
    done <<'TABLE'
Bogus\t1|unknown call "Bogus" (expected one of NewTrace, Store, StoreContexte,
Store 1 5 DEBUT|unknown call "Store 1 5 DEBUT": the fields of a line are separated by one TAB, not by spaces
EndTrace 1|unknown call "EndTrace 1": the fields of a line are separated by one TAB
Store\t1|Store takes 3 or 2 arguments, not 1
Store\t1\t2\t3\t4|Store takes 3 or 2 arguments, not 4
Store\tx\t2\tDEBUT|argument 1: "x" is not a number
Store\t-1\t2\tDEBUT|argument 1: "-1" is not a number
Store\t1\t99999999999\tDEBUT|argument 2: "99999999999" is out of range
EndTrace\t|argument 1: "" is not a number
SetVIN\tVF\\q|argument 1: bad escape "\q"
SetVIN\tVF\\x4|argument 1: bad escape: \x needs two hexadecimal digits
SetVIN\tVF\\|argument 1: bad escape: a backslash ends the field
NewTrace\t1|NewTrace takes 0 arguments, not 1
SetVIN\t\xe9|not UTF-8, or a character that neither ISO-8859-1 nor Windows-1252 holds (a script in ISO-8859-1 is read with --latin1)
SetVIN\t\xc5\x81|not UTF-8, or a character that neither ISO-8859-1 nor Windows-1252 holds
TABLE
    # A good script before a bad one records nothing either.
    run 2 sm record "$FIXTURES/short.session" bad.session
    [[ "$(snapshot)" == "$before" ]] || fail "the good script before a bad one was recorded"
    # A data-set card naming a file that is not beside the script: refused
    # before any call, from a file or from standard input; the same file name
    # on another card is no data-set and is let through.
    mkdir -p sub
    printf 'NewTrace\nStore\t2\t106\tDEBUT\nStore\t3\t32\tnowhere.jdd\nStore\t2\t106\tFIN\nEndTrace\t1\n' >sub/jdd.session
    run 2 sm record sub/jdd.session
    has "sub/jdd.session:3: data-set file \"nowhere.jdd\" not found ($WORK/sub/nowhere.jdd)" "$WORK/err"
    run 2 bash -c '"$@" < sub/jdd.session' - "$SESMARK" --tool-dir "$TOOL" record -
    has '<stdin>:3: data-set file "nowhere.jdd" not found' "$WORK/err"
    [[ "$(snapshot)" == "$before" ]] || fail "a script naming a missing data-set file was recorded"
    touch sub/nowhere.jdd
    run 0 sm record sub/jdd.session
    rm sub/nowhere.jdd
    sed 's/\t106\t/\t105\t/' sub/jdd.session >sub/measure.session
    run 0 sm record sub/measure.session
    # Command and card numbers the catalogue does not know: recorded as the
    # library records them (0), with a warning naming the line, once a number.
    printf 'NewTrace\nStore\t1\t99\tDEBUT\nStore\t2\t77\tDEBUT\nStore\t2\t77\tFIN\nStore\t2\t11\tDEBUT\nStore\t2\t11\tFIN\nStore\t1\t99\tFIN\nStore\t1\t0\tDEBUT\nStore\t1\t0\tFIN\nEndTrace\t1\n' >unknown.session
    run 0 sm record unknown.session
    [[ $ERR == "sesmark: warning: unknown.session:2: command 99 is not in the catalogue (1 to 53): the library records it as command 0
sesmark: warning: unknown.session:3: card 77 is not in the catalogue (1 to 20, 100 to 141): the library records it as card 0
sesmark: warning: unknown.session:8: command 0 is not in the catalogue (1 to 53): the library records it as command 0" ]] || fail "unknown numbers: $ERR"
    grep -q '<CARD NAME="0" ' "$OUT" || fail "card 77 not recorded as card 0: $(grep -a '<CARD' "$OUT")"
    grep -q '<CARD NAME="11" ' "$OUT" || fail "card 11 not recorded"
    # A script that leaves its trace open: ended with EndTrace 1 and a warning.
    printf 'NewTrace\nStore\t1\t5\tDEBUT\nStore\t1\t5\tFIN\n' >open.session
    run 0 sm record open.session
    has "warning: open.session: the script leaves its trace open; ended with EndTrace 1" "$WORK/err"
    [[ "$(tail -c 10 "$OUT")" == "</SESMARK>" ]] || fail "the open trace was not ended: $(tail -c 40 "$OUT")"
    run 0 sm check "$OUT"
    # Escapes reach the library as the bytes they stand for.
    printf 'NewTrace\nStoreContexte\tA\\tB\tx\\\\y\\x41\\n\nEndTrace\t1\n' >esc.session
    run 0 sm record esc.session
    grep -qF "$(printf '<CONTEXT NAME="A\tB">x\\yA\n</CONTEXT>')" "$OUT" || fail "escapes: $(grep -A1 CONTEXT "$OUT")"
    run 2 sm record "$WORK/none.session"
    # A directory without SETUP.CAD is refused with a hint.
    run 2 "$SESMARK" --tool-dir "$WORK/empty" list
    has "sesmark init" "$WORK/err"
    ;;
latin1)
    run 0 sm init
    # The same script in UTF-8 (the default) and in ISO-8859-1 (--latin1)
    # gives the same traces, stamps aside.
    iconv -f ISO-8859-1 -t UTF-8 "$FIXTURES/latin1.session" >utf8.session
    run 0 sm record utf8.session
    utf8_trace=$(head -1 <<<"$OUT")
    run 0 sm memo delete 2
    run 2 sm record "$FIXTURES/latin1.session"
    has "latin1.session:4: not UTF-8" "$WORK/err"
    run 0 sm record --latin1 "$FIXTURES/latin1.session"
    trace=$(head -1 <<<"$OUT")
    stamps() { sed -E 's/[0-9]+\/[0-9]+\/[0-9]+ [0-9]+:[0-9]+:[0-9]+ */<stamp>/g' "$1"; }
    cmp -s <(stamps "$utf8_trace") <(stamps "$trace") || fail "UTF-8 and --latin1 scripts give different traces: $(diff <(stamps "$utf8_trace") <(stamps "$trace") | head -5)"
    grep -q $'QZX\xe9\xff' "$trace" || fail "the trace does not hold the raw bytes"
    run 0 sm list --json
    list=$(valid_json <<<"$OUT") || fail "list --json is not valid UTF-8 JSON"
    has '"vin": "QZXéÿ0000000000001"' <(echo "$list")
    run 0 sm replay --json "$trace"
    replay=$(valid_json <<<"$OUT") || fail "replay --json is not valid UTF-8 JSON"
    has '"value": "QZXéÿ0000000000001"' <(echo "$replay")
    has '"frames": ["7E0 01 é"]' <(echo "$replay")
    has '"value": "Kervaën Élavée"' <(echo "$replay")
    run 0 sm print 2
    has "Kervaën Élavée"
    ;;
browser)
    command -v chromium >/dev/null || { echo "chromium is not installed (scripts/deps.sh installs it)"; exit 1; }
    run 0 sm demo
    run 0 sm print 1 --html report.html
    flags=(--headless --disable-gpu --no-first-run --disable-background-networking
        --disable-component-update --disable-sync --user-data-dir="$WORK/chromium")
    [[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)
    chromium "${flags[@]}" --dump-dom "file://$WORK/report.html" >dom.html 2>chromium.log ||
        fail "chromium: $(tail -3 chromium.log)"
    # The DOM: the heading, the summary's fault rows with their ECU, a frame.
    python3 - dom.html <<'PY' || fail "the report's DOM: see above"
import html, re, sys
dom = open(sys.argv[1], encoding="utf-8").read()
def text(fragment):
    return " ".join(html.unescape(re.sub(r"<[^>]+>", " ", fragment)).split())
problems = []
h1 = re.search(r"<h1>(.*?)</h1>", dom, re.S)
if not h1 or text(h1.group(1)) != "Berline Kav 2.0 QDT QZXABCDEF12345678":
    problems.append("h1: %r" % (h1 and text(h1.group(1))))
facts = text(re.search(r'<dl class="facts">(.*?)</dl>', dom, re.S).group(1))
for want in ["Kilométrage 84250 km", "Première mise en circulation 12/03/2019", "Atelier Garage de l'Étoile"]:
    if want not in facts:
        problems.append("facts lack %r: %s" % (want, facts))
summary = re.search(r'<section id="summary">(.*?)</section>', dom, re.S).group(1)
rows = [text(r) for r in re.findall(r"<tr>(.*?)</tr>", summary, re.S)]
for want in ["P0123 QKM4-C21 Injection", "P0420 QKM4-C21 Injection", "Téléchargement du calculateur par fichier écran 120 QKM4-C21 41 702 115 27 OK", "trjdd1.jdd"]:
    if not any(r.startswith(want) for r in rows):
        problems.append("summary lacks a row %r: %s" % (want, rows))
pre = re.findall(r"<pre>(.*?)</pre>", dom, re.S)
if not any("7E8 07 59 02 09 01 23 45 2F" in p for p in pre):
    problems.append("no frame block holds the fault frame")
if 'id="filter" hidden' in dom:
    problems.append("the script did not show the filter box")
if problems:
    print("\n".join(problems))
    sys.exit(1)
PY
    # The filter: "#filter=P0420" leaves the fault list card only.
    chromium "${flags[@]}" --dump-dom "file://$WORK/report.html#filter=P0420" >filtered.html 2>>chromium.log ||
        fail "chromium (filter): $(tail -3 chromium.log)"
    shown=$(grep -o '<article class="card" id="c[0-9]*" data-type="[0-9]*">' filtered.html | grep -o 'data-type="[0-9]*"' | tr '\n' ' ')
    [[ "$shown" == 'data-type="102" ' ]] || fail "the filter shows the cards $shown"
    has "1 sur 10 écrans" filtered.html
    # The page without its script: every card shown, no filter box.
    grep -c '<article class="card"' report.html | grep -qx 10 || fail "the page does not hold the 10 cards"
    # A screenshot, and a print to PDF of the demo (2 pages) and of a session of
    # many commands: no heading alone at the foot of a page, frames expanded.
    chromium "${flags[@]}" --screenshot="$WORK/shot.png" --window-size=1100,1500 "file://$WORK/report.html" 2>>chromium.log
    [[ $(stat -c %s shot.png 2>/dev/null || echo 0) -gt 20000 ]] || fail "no screenshot"
    {
        printf 'NewTrace\n'
        for c in $(seq 40); do
            printf 'Store\t1\t%d\tDEBUT\n' "$c"
            for k in $(seq $((c % 3 + 1))); do
                printf 'Store\t3\t100\t7E0 %02d %02d\nStore\t2\t102\tDEBUT\nStore\t3\t19\tQKM4-C21\nStore\t3\t18\tP%04d\nStore\t3\t103\tFault %d.%d\nStore\t2\t102\tFIN\n' "$c" "$k" "$c" "$c" "$k"
            done
            printf 'Store\t1\t%d\tFIN\n' "$c"
        done
        printf 'EndTrace\t1\n'
    } >long.session
    run 0 sm record long.session
    run 0 sm print "$OUT" --html long.html
    for page in report long; do
        chromium "${flags[@]}" --print-to-pdf="$WORK/$page.pdf" --no-pdf-header-footer "file://$WORK/$page.html" 2>>chromium.log
        pdfinfo "$page.pdf" >"$page.info" || fail "chromium made no PDF of $page.html"
        pages=$(sed -n 's/^Pages: *//p' "$page.info")
        echo "$page.html: $pages pages"
        python3 - "$page.html" "$page.pdf" "$pages" <<'PY' || fail "$page.pdf: a heading alone at a page's foot"
import html, re, subprocess, sys
page, pdf, pages = sys.argv[1], sys.argv[2], int(sys.argv[3])
src = open(page, encoding="utf-8").read()
heads = {" ".join(html.unescape(re.sub(r"<[^>]+>", " ", h)).split())
         for h in re.findall(r"<h[1-3][^>]*>(.*?)</h[1-3]>", src, re.S)}
for n in range(1, pages):
    text = subprocess.run(["pdftotext", "-f", str(n), "-l", str(n), pdf, "-"],
                          capture_output=True, text=True).stdout
    lines = [" ".join(l.split()) for l in text.splitlines() if l.strip()]
    if lines and lines[-1] in heads:
        print("page", n, "ends with the heading", repr(lines[-1]))
        sys.exit(1)
PY
    done
    [[ $(sed -n 's/^Pages: *//p' report.info) -le 2 ]] || fail "the demo report prints on more than 2 pages"
    [[ $(sed -n 's/^Pages: *//p' long.info) -ge 3 ]] || fail "the long report is too short to test page breaks"
    pdftotext report.pdf - | grep -q "7E8 07 59 02 09 01 23 45 2F" || fail "frames are not expanded in print"
    ;;
report)
    # The hand-over report as a customer sees it, in Chromium: at 1280 and
    # 390 px no code, reference or date split across lines, and as an A4 PDF
    # of a 40-command session every page numbered and carrying the VIN.
    command -v chromium >/dev/null || { echo "chromium is not installed (scripts/deps.sh installs it)"; exit 1; }
    run 0 sm demo
    run 0 sm print 1 --html demo.html
    {
        printf 'NewTrace\nStore\t1\t1\tDEBUT\nStore\t2\t11\tDEBUT\nStore\t3\t50\tQZXLONG4000000040\nStore\t2\t11\tFIN\nStore\t1\t1\tFIN\n'
        for c in $(seq 2 40); do
            printf 'Store\t1\t%d\tDEBUT\n' "$c"
            for k in $(seq $((c % 3 + 1))); do
                printf 'Store\t3\t100\t7E0 %02d %02d 19 02 09 01 23 45 2F\nStore\t2\t102\tDEBUT\n' "$c" "$k"
                printf 'Store\t3\t12\tInjection directe\nStore\t3\t19\tABS8-X10/QKM4-C21.7\nStore\t3\t18\tP%04d-%02d/B\n' $((c * 37)) "$k"
                printf 'Store\t3\t23\tintermittent-sporadique\nStore\t3\t116\tP%04d\n' "$c"
                printf 'Store\t3\t103\tCapteur de pression rail (haute-pression) : tension hors-plage %d.%d, circuit ouvert/court-circuit\n' "$c" "$k"
                printf 'Store\t2\t102\tFIN\n'
            done
            printf 'Store\t1\t%d\tFIN\n' "$c"
        done
        printf 'EndTrace\t1\n'
    } >long.session
    run 0 sm record long.session
    run 0 sm print "$(head -1 <<<"$OUT")" --html long.html
    mkdir demo-check long-check
    python3 "$(dirname "$0")/report_check.py" demo.html demo-check QZXABCDEF12345678 page sur ||
        fail "the demo's report: see above"
    python3 "$(dirname "$0")/report_check.py" long.html long-check QZXLONG4000000040 page sur ||
        fail "the 40-command report: see above"
    [[ $(pdfinfo long-check/report.pdf | sed -n 's/^Pages: *//p') -ge 5 ]] || fail "the 40-command report prints on too few pages"
    # An English workplace: English labels under lang="en", its date format.
    sed -i 's/^Language=.*/Language=en/' "$TOOL/ToolUser.ini"
    run 0 sm record long.session
    run 0 sm print "$(head -1 <<<"$OUT")" --html english.html
    mkdir english-check
    python3 "$(dirname "$0")/report_check.py" english.html english-check QZXLONG4000000040 page of ||
        fail "the English report: see above"
    has '<html lang="en">' english.html
    has '<th>Fault codes</th>' english.html
    grep -qE '<time datetime="[0-9-]+T[0-9:]+">[0-9]{1,2} [A-Z][a-z]{2} [0-9]{4}, [0-9:]{8}</time>' english.html ||
        fail "English dates: $(grep -o '<time[^<]*</time>' english.html | head -2)"
    ;;
vin_entry)
    command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
    run 0 sm init
    sock="$WORK/tmux.sock"
    tm() { tmux -S "$sock" "$@"; }
    tm new-session -d -x 100 -y 30 "'$SESMARK' --tool-dir '$TOOL' vin-entry > '$WORK/vin.out'; echo \$? > '$WORK/vin.rc'; sleep 30" ||
        fail "tmux new-session"
    wait_for() { # wait_for TEXT: until the pane shows TEXT (the window is drawn)
        for _ in $(seq 100); do
            tm capture-pane -p | grep -qF -- "$1" && return 0
            sleep 0.1
        done
        fail "the pane never showed $1: $(tm capture-pane -p)"
    }
    wait_for "VIN"
    tm send-keys -l QZXABCDEF12345678
    tm send-keys Enter
    tm send-keys -l 84250
    tm send-keys Enter
    # The date field says its format, and a separator typed as on the
    # registration paper is refused with it on screen, not dropped unseen.
    wait_for "First registration date: up to 7 letters and digits, no separators (120319 for 12/03/2019)"
    tm send-keys -l 12/
    wait_for '! First registration date: "/" refused, letters and digits only (120319 for 12/03/2019)'
    tm send-keys -l 03.19-
    wait_for '! First registration date: "-" refused'
    tm send-keys -l 123
    wait_for "! Full: 7 characters at most"
    tm capture-pane -p | grep -qF "> First registration date  1203191" || fail "the date row: $(tm capture-pane -p)"
    tm send-keys BSpace
    tm send-keys Enter
    for _ in $(seq 100); do [[ -s "$WORK/vin.rc" ]] && break; sleep 0.1; done
    tm kill-server 2>/dev/null
    [[ "$(cat "$WORK/vin.rc" 2>/dev/null)" == 0 ]] || fail "vin-entry exit $(cat "$WORK/vin.rc" 2>/dev/null)"
    [[ "$(cat "$WORK/vin.out")" == $'VIN=QZXABCDEF12345678\nKM=84250\nDAM=120319\naccepted' ]] ||
        fail "vin-entry output: $(cat "$WORK/vin.out")"
    ;;
pdv)
    recorded_tool
    # Set fields by their file keys: UTF-8 on the command line, ISO-8859-1 in
    # the file, every other line as it was, numbers in decimal.
    run 0 sm pdv set "Ville=Besançon" "RaisonSociale=Garage Müller" OptionImprimante=0 TypeAppareil=7 Email=
    has "$TOOL"'infopdv.xml: saved'
    expected=$(printf '%s\n' '<CodeClient>AT0042</CodeClient>' '<Pays>FR</Pays>' '<Langue>fr</Langue>' \
        '<TypeClient>AG</TypeClient>' $'<RaisonSociale>Garage M\xfcller</RaisonSociale>' \
        '<Adresse>12 rue des Lilas</Adresse>' '<CodePostal>69003</CodePostal>' \
        '<BoitePostale>BP 17</BoitePostale>' $'<Ville>Besan\xe7on</Ville>' \
        $'<Interlocuteur>H\xe9l\xe8ne Martin</Interlocuteur>' \
        '<PrefixeInternational>+33</PrefixeInternational>' '<TelephoneCT>0478000000</TelephoneCT>' \
        '<FaxCT>0478000001</FaxCT>' '<Email></Email>' '<TypeAppareil>7</TypeAppareil>' \
        '<OptionImprimante>0</OptionImprimante>' '<OptionClavier>0</OptionClavier>' \
        '<IdentifiantPC>PC-ATELIER-1</IdentifiantPC>' '<NiveauVersion>SESMARK-CLI 1.0.0</NiveauVersion>' \
        '<TypeModem></TypeModem>' '<InitDorrant></InitDorrant>' '<TelHTDorrant></TelHTDorrant>' \
        '<TelDorrant></TelDorrant>' '<SAVBrenix></SAVBrenix>' '<TelSAVBrenix></TelSAVBrenix>' \
        '<VersionFirmwareCarteQZ></VersionFirmwareCarteQZ>' '<PPISerialNumber></PPISerialNumber>' \
        '<PPIDate></PPIDate>' '<TelephoneTech></TelephoneTech>'; echo x)
    grep -qE '^<DateModif>[0-9]{8}</DateModif>$' "$TOOL/infopdv.xml" &&
        sed -n 2p "$TOOL/infopdv.xml" | grep -qE '^<HeureModif>[0-9]{6}</HeureModif>$' ||
        fail "infopdv.xml date lines: $(head -2 "$TOOL/infopdv.xml")"
    [[ "$(tail -n +3 "$TOOL/infopdv.xml"; echo x)" == "$expected" ]] ||
        fail "infopdv.xml: $(tail -n +3 "$TOOL/infopdv.xml" | diff - <(printf '%s' "${expected%x}"))"
    run 0 sm pdv show --json
    record=$(valid_json <<<"$OUT") || fail "pdv show --json is not valid UTF-8 JSON: $OUT"
    python3 - "$OUT" "${TOOL}infopdv.xml" <<'PY' || fail "pdv show --json content: $record"
import json, sys
d = json.loads(sys.argv[1])
f = d["fields"]
assert d["path"] == sys.argv[2], d["path"]
assert len(f) == 29 and list(f)[0] == "CodeClient" and list(f)[-1] == "TelephoneTech", list(f)
assert f["Ville"] == "Besançon" and f["RaisonSociale"] == "Garage Müller", f
assert f["TypeAppareil"] == 7 and f["OptionImprimante"] == 0 and f["OptionClavier"] == 0, f
assert f["Interlocuteur"] == "Hélène Martin" and f["Email"] == "", f
PY
    run 0 sm pdv show
    has "Ville=Besançon"
    has "TypeAppareil=7"
    # Bad assignments: exit 2 naming the key or value, and the file untouched
    # (the good assignment before a bad one is not saved either).
    cp "$TOOL/infopdv.xml" saved.xml
    while IFS='|' read -r args message; do
        # shellcheck disable=SC2086
        run 2 sm pdv set Ville=Paris $args
        has "$message" "$WORK/err"
        cmp -s saved.xml "$TOOL/infopdv.xml" || fail "pdv set $args changed infopdv.xml"
    done <<'TABLE'
Bogus=1|unknown key "Bogus"
DateModif=20240101|unknown key "DateModif"
Ville|"Ville": not KEY=VALUE
OptionClavier=2|OptionClavier: "2" is not 0 or 1
TypeAppareil=x|TypeAppareil: "x" is not a number
TypeAppareil=|TypeAppareil: "" is not a number
TypeAppareil=99999999999|TypeAppareil: "99999999999" is not a number
Ville=Łódź|Ville: "Łódź" cannot be written in ISO-8859-1
Ville=a<b|Ville: a value cannot hold "<"
Ville=a"b|Ville: a value cannot hold a double quote
TABLE
    run 2 sm pdv set $'Ville=a\x01b'
    # The value is echoed with its control character shown, never raw.
    has 'Ville: "a\x01b" holds the control character 0x01' "$WORK/err"
    cmp -s saved.xml "$TOOL/infopdv.xml" || fail "a control character changed infopdv.xml"
    # A dry run shows each value before and after and saves nothing.
    run 0 sm pdv set --dry-run Ville=Paris "Interlocuteur=Zoé"
    has "Ville: Besançon -> Paris"
    has "Interlocuteur:"
    has "-> Zoé"
    has "not saved (--dry-run)"
    cmp -s saved.xml "$TOOL/infopdv.xml" || fail "pdv set --dry-run changed infopdv.xml"
    run 2 sm pdv set $'Ville=Besan\xe7on'
    has "cannot be written in ISO-8859-1" "$WORK/err"
    run 2 sm pdv set
    # The workplace lines of a stored trace: the record's values at least 30
    # wide, every other line as it was, and the trace still checks clean.
    cp "$TRACE" before.xml
    run 0 sm pdv apply "$TRACE"
    grep -qxF $'<WORKPLACE    TRADE_NAME="Garage M\xfcller                 "' "$TRACE" ||
        fail "trade name line: $(grep -a TRADE_NAME "$TRACE")"
    grep -qxF $'                    CITY="Besan\xe7on                      "' "$TRACE" ||
        fail "city line: $(grep -a ' CITY=' "$TRACE")"
    # POSTBOX, INTERNATIONAL and COUNTRY, empty as recorded, get the record's
    # values too: the block grows by their width.
    grep -qxF '                 POSTBOX="BP 17                         "' "$TRACE" ||
        fail "POSTBOX line: $(grep -a ' POSTBOX=' "$TRACE")"
    grep -qxF '           INTERNATIONAL="+33                           "' "$TRACE" ||
        fail "INTERNATIONAL line: $(grep -a ' INTERNATIONAL=' "$TRACE")"
    grep -qxF '                 COUNTRY="FR                            "' "$TRACE" ||
        fail "COUNTRY line: $(grep -a ' COUNTRY=' "$TRACE")"
    keep='TRADE_NAME=|^ *CITY=|^ *POSTBOX=|^ *INTERNATIONAL=|^ *COUNTRY='
    cmp -s <(grep -avE "$keep" before.xml) <(grep -avE "$keep" "$TRACE") ||
        fail "pdv apply changed other lines: $(diff -a before.xml "$TRACE")"
    run 0 sm check "$TRACE"
    run 0 sm replay "$TRACE"
    # Refusals: no trace, and a rewrite that cannot be written (a file size
    # limit of 1 KiB stops its new text, as a full disk would): exit 2, the
    # trace as it was, no temporary file left.
    run 2 sm pdv apply "$WORK/none.xml"
    cp "$TRACE" applied.xml
    run 2 bash -c 'ulimit -f 1; trap "" XFSZ; exec "$@"' - "$SESMARK" --tool-dir "$TOOL" pdv apply "$TRACE"
    [[ -z $(find "$(dirname "$TRACE")" -name 'sesmark-*.tmp') ]] || fail "temporary file left beside the trace"
    has "could not be rewritten" "$WORK/err"
    cmp -s applied.xml "$TRACE" || fail "a refused pdv apply changed the trace"
    # A record that cannot be saved is not reported as saved; with no record
    # there is nothing to show or apply.
    sed -i "s|^PathPreservedFiles=.*|PathPreservedFiles=$WORK/nowhere/|" "$TOOL/SETUP.CAD"
    run 2 sm pdv set Ville=Paris
    has "$WORK/nowhere/infopdv.xml: cannot be written" "$WORK/err"
    run 2 sm pdv show
    has "no point-of-sale record" "$WORK/err"
    run 2 sm pdv apply applied.xml
    cmp -s applied.xml "$TRACE" || fail "pdv apply without a record changed the trace"
    ;;
pdv_form)
    run 0 sm init
    # The form runs on the keys given; it prints the key that closed it.
    while IFS='|' read -r site forms shown; do
        # shellcheck disable=SC2086
        SESMARK_FORMS=$forms run 0 sm pdv form $site
        [[ "$OUT" == "closed by $shown" ]] || fail "pdv form $site with $forms: $OUT"
    done <<'TABLE'
|script={F7}|F7 (118)
|script=xy{DOWN}{ENTER}|Enter (13)
--site|script={F8}{F1}|F1 (112)
--site|script={ESC}|Escape (27)
|none|Escape (27)
TABLE
    run 2 sm pdv form --bogus
    # A SESMARK_FORMS that names no front end is bad input, said, for both windows.
    while IFS='|' read -r forms message; do
        for window in "pdv form" "vin-entry"; do
            # shellcheck disable=SC2086
            SESMARK_FORMS=$forms run 2 sm $window
            has "SESMARK_FORMS: $message" "$WORK/err"
            [[ -z $OUT ]] || fail "$window with SESMARK_FORMS=$forms wrote: $OUT"
        done
    done <<'TABLE'
scrpit={F7}|"scrpit={F7}" is none of none, terminal
script={F77}|"script={F77}" holds keys that are not understood
script:nowhere.keys|nowhere.keys: No such file or directory
TABLE
    ;;
tool_id)
    run 0 sm init
    # Four values: the template filled, each value cut to its width, in
    # ISO-8859-1; the path, then the content shown as UTF-8.
    run 0 sm tool-id --serial 'Zé12345678XY' --major 123456 --minor 00 --cd 'CD été'
    cmp -s "$TOOL/InfoTool.xml" <(printf '%s\n' '<?xml version="1.0" encoding="ISO-8859-1" ?>' \
        '<!DOCTYPE  Outil SYSTEM "infoOutil.dtd">' "<OUTIL code='01'>" \
        $'<NUM_SERIE>Z\xe912345678</NUM_SERIE>' '<VERSION majeure="12345" mineure="00"/>' \
        $'<CD>CD \xe9t\xe9</CD>' '</OUTIL>') || fail "InfoTool.xml: $(od -c "$TOOL/InfoTool.xml")"
    [[ "$OUT" == "${TOOL}InfoTool.xml"$'\n'"$(iconv -f ISO-8859-1 -t UTF-8 "$TOOL/InfoTool.xml")" ]] ||
        fail "tool-id output: $OUT"
    # The serial alone, and no option: the rest from the tool itself (the
    # version file named by the setup, the tool user's serial number).
    echo "FichierVersionHD=${TOOL}version.txt" >>"$TOOL/SETUP.CAD"
    printf 'VSOFT=21.07\nVSOFTVISU=CD-2107\n' >"$TOOL/version.txt"
    run 0 sm tool-id --serial S-1
    has '<NUM_SERIE>S-1</NUM_SERIE>' "$TOOL/InfoTool.xml"
    has '<VERSION majeure="21" mineure="07"/>' "$TOOL/InfoTool.xml"
    has '<CD>CD-2107</CD>' "$TOOL/InfoTool.xml"
    run 0 sm tool-id
    has '<NUM_SERIE>ZV01004217</NUM_SERIE>'
    has '<VERSION majeure="21" mineure="07"/>'
    # Any other combination: exit 2, nothing written.
    rm "$TOOL/InfoTool.xml"
    for args in "--major 1" "--serial a --major 1" "--serial a --major 1 --minor 2" \
        "--minor 1 --cd x" "--major 1 --minor 2 --cd 3" "--serial ❤"; do
        # shellcheck disable=SC2086
        run 2 sm tool-id $args
        [[ -e "$TOOL/InfoTool.xml" ]] && fail "tool-id $args wrote the file"
    done
    # A preserved-files directory that does not exist: nothing to show.
    sed -i "s|^PathPreservedFiles=.*|PathPreservedFiles=$WORK/nowhere/|" "$TOOL/SETUP.CAD"
    run 2 sm tool-id --serial a --major 1 --minor 2 --cd 3
    has "$WORK/nowhere/InfoTool.xml: cannot be written" "$WORK/err"
    ;;
pdv_race)
    # Three processes setting different fields, 20 times each: every set
    # succeeds and the record keeps each process's last value.
    run 0 sm init
    for key in Ville Email Interlocuteur; do
        (
            for i in $(seq 1 20); do
                sm pdv set "$key=$key-$i" >/dev/null 2>>"$WORK/race.err" || echo "$key $i" >>"$WORK/race.failed"
            done
        ) &
    done
    wait
    [[ ! -e "$WORK/race.failed" ]] || fail "pdv set failed: $(cat "$WORK/race.failed") $(cat "$WORK/race.err")"
    run 0 sm pdv show
    for key in Ville Email Interlocuteur; do
        has "$key-20"
    done
    ;;
failures)
    # Every failure is reported: a non-zero exit and a message, nothing older lost.
    recorded_tool
    run 2 bash -c '"$@" >/dev/full' - "$SESMARK" --tool-dir "$TOOL" record "$FIXTURES/short.session"
    has "write error on standard output" "$WORK/err"
    run 2 bash -c '"$@" >/dev/full' - "$SESMARK" --tool-dir "$TOOL" list
    # Help and version texts too.
    for args in "--help" "--version" "print --help" "archive add --help"; do
        # shellcheck disable=SC2086
        run 2 bash -c '"$@" >/dev/full' - "$SESMARK" $args
        has "write error on standard output" "$WORK/err"
    done
    mkdir adir
    run 2 sm record adir
    has "adir: is a directory" "$WORK/err"
    # pdv apply: a file that is no trace, and a record that names no workshop.
    head -c 300 /dev/urandom >binary.xml
    cp binary.xml binary.before
    run 2 sm pdv apply binary.xml
    has "binary.xml: not a trace" "$WORK/err"
    cmp -s binary.xml binary.before || fail "pdv apply changed a file that is no trace"
    cp "$TRACE" trace.before
    cp "$TOOL/infopdv.xml" pdv.before
    : >"$TOOL/infopdv.xml"
    run 2 sm pdv apply "$TRACE"
    has "holds no workshop" "$WORK/err"
    cmp -s "$TRACE" trace.before || fail "pdv apply with an empty record changed the trace"
    cp pdv.before "$TOOL/infopdv.xml"
    # A FIFO where a file is read: refused at once, never waited on.
    mkfifo fifo.xml
    for args in "print fifo.xml" "vehicle get fifo.xml" "pdv apply fifo.xml" \
        "vehicle set fifo.xml --km 1"; do
        # shellcheck disable=SC2086
        timeout 10 "$SESMARK" --tool-dir "$TOOL" $args >/dev/null 2>&1
        status=$?
        [[ $status -ne 0 && $status -ne 124 ]] || fail "$args on a FIFO: exit $status"
    done
    mv "$TOOL/Kelvamo.ini" settings.before
    mkfifo "$TOOL/Kelvamo.ini"
    timeout 10 "$SESMARK" --tool-dir "$TOOL" record "$FIXTURES/short.session" >/dev/null 2>"$WORK/err"
    status=$?
    [[ $status -eq 2 ]] || fail "record with a FIFO as Kelvamo.ini: exit $status"
    has "Kelvamo.ini" "$WORK/err"
    rm "$TOOL/Kelvamo.ini"
    mv settings.before "$TOOL/Kelvamo.ini"
    # Without the PostgreSQL client library (an empty file mounted over it in
    # a mount namespace of the command's own): a server archive is refused
    # with a message naming it, and every other command, a SQLite archive
    # included, does not need it.
    libpq=$(ldconfig -p | awk '/libpq\.so\.5 /{print $NF; exit}')
    : >empty.so
    nolibpq() { unshare -m sh -c 'mount --bind "$0" "$1" && shift && exec "$@"' \
        "$PWD/empty.so" "$libpq" "$SESMARK" --tool-dir "$TOOL" "$@"; }
    if [[ -n $libpq ]] && unshare -m true 2>/dev/null; then
        run 2 nolibpq archive --db "postgresql://nobody@/none" search
        has "cannot load the PostgreSQL client library libpq.so.5" "$WORK/err"
        run 0 nolibpq archive --db "$PWD/plain.sqlite" add "$TRACE"
        run 0 nolibpq check "$TRACE"
    else
        echo "failures: no mount namespace here; the run without libpq is not tested" >&2
    fi
    # A setup that names no directory (empty, binary, a FIFO): reported,
    # nothing recorded anywhere.
    cp "$TOOL/SETUP.CAD" setup.before
    for kind in empty binary fifo; do
        rm -f "$TOOL/SETUP.CAD"
        case $kind in
        empty) : >"$TOOL/SETUP.CAD" ;;
        binary) head -c 200 /dev/urandom | tr -d '=' >"$TOOL/SETUP.CAD" ;;
        fifo) mkfifo "$TOOL/SETUP.CAD" ;;
        esac
        cp "$FIXTURES/short.session" here.session
        timeout 10 "$SESMARK" --tool-dir "$TOOL" record here.session >/dev/null 2>"$WORK/err"
        status=$?
        [[ $status -eq 2 ]] || fail "record with a $kind SETUP.CAD: exit $status"
        has "names no history directory" "$WORK/err"
        [[ -z $(find . -name 'Not found*') ]] || fail "$kind SETUP.CAD: recorded into $(find . -name 'Not found*')"
    done
    # A SETUP.CAD copied from a workshop PC: each Windows path (drive letter,
    # share, backslashes) is named with its key, for listing and recording,
    # and no file named after it appears here.
    for value in 'C:\ZOLVANE\HIST\' 'D:/ZOLVANE/HIST/' '\\atelier\traces\' 'hist\'; do
        rm -f "$TOOL/SETUP.CAD"
        printf 'PathTraceHistorise=%s\r\nPathTraceMemorise=%s\r\n' "$value" "$TOOL/memo/" >"$TOOL/SETUP.CAD"
        cp "$FIXTURES/short.session" here.session
        for command in list "record here.session"; do
            # shellcheck disable=SC2086
            timeout 10 "$SESMARK" --tool-dir "$TOOL" $command >"$WORK/out" 2>"$WORK/err"
            status=$?
            [[ $status -eq 2 ]] || fail "$command with PathTraceHistorise=$value: exit $status"
            has "SETUP.CAD: PathTraceHistorise=$value is a Windows path" "$WORK/err"
            ! grep -q "no traces" "$WORK/out" || fail "$command with PathTraceHistorise=$value: lists no traces"
        done
        [[ -z $(find . -name '*trace*.xml*' -newer here.session) ]] ||
            fail "PathTraceHistorise=$value: recorded into $(find . -name '*trace*.xml*' -newer here.session)"
    done
    rm -f "$TOOL/SETUP.CAD"
    cp setup.before "$TOOL/SETUP.CAD"
    # A FIFO as the point-of-sale record: refused at once.
    mv "$TOOL/infopdv.xml" pdv.saved
    mkfifo "$TOOL/infopdv.xml"
    timeout 10 "$SESMARK" --tool-dir "$TOOL" pdv show >/dev/null 2>&1
    status=$?
    [[ $status -eq 2 ]] || fail "pdv show with a FIFO as infopdv.xml: exit $status"
    rm "$TOOL/infopdv.xml"
    mv pdv.saved "$TOOL/infopdv.xml"
    # A link where a trace is created: refused, its target untouched.
    echo precious >outside.txt
    last=$(sed -n 's/^LastSaved=//p' "$TOOL/Kelvamo.ini" | head -1)
    ln -s "$WORK/outside.txt" "$TOOL/hist/trace$((last + 1)).xml"
    run 2 sm record "$FIXTURES/short.session"
    has "Too many levels of symbolic links" "$WORK/err"
    [[ $(cat outside.txt) == precious ]] || fail "record wrote through a link"
    # A dangling link as a memo slot: the copy is refused, nothing created.
    ln -s "$WORK/nowhere.xml" "$TOOL/memo/traceS5.xml"
    printf 'NewTrace\nCopyTrToMemo\t5\t\t\t\t1\nEndTrace\t1\n' >m5.session
    run 0 sm record m5.session
    has "memo slot 5: refused"
    [[ -e nowhere.xml ]] && fail "the memo copy created a file through a link"
    # A memo slot cut short: flagged by list and print, kept by a new copy
    # (refused) until memo delete frees the slot.
    memo1="$TOOL/memo/traceS1.xml"
    head -c 400 "$memo1" >cut.xml
    cp cut.xml "$memo1"
    run 0 sm list
    has "CUT SHORT"
    has "memo 1: cut short"
    run 0 sm print 1
    has "memo slot 1 is cut short" "$WORK/err"
    run 0 sm record memo.session
    has "memo slot 1: refused"
    cmp -s cut.xml "$memo1" || fail "the cut slot was overwritten"
    run 0 sm memo delete 1
    run 0 sm record memo.session
    has "memo slot 1: copied"
    [[ $(tail -c 10 "$memo1") == "</SESMARK>" ]] || fail "the cut slot was not replaced whole"
    run 0 sm list
    grep -q "CUT SHORT" <<<"$OUT" && fail "a replaced slot is still flagged"
    # What a power cut leaves of traces never synced, empty or their size in
    # NUL bytes: damaged, and the list fails.
    : >"$TOOL/hist/trace7.xml"
    head -c 5000 /dev/zero >"$TOOL/hist/trace8.xml"
    run 2 sm list
    has "DAMAGED"
    has "trace7.xml: damaged trace (empty)" "$WORK/err"
    has "trace8.xml: damaged trace (filled with NUL bytes)" "$WORK/err"
    run 2 sm list --json
    [[ $(python3 -c 'import json,sys; print(sum(r["damaged"] for r in json.load(sys.stdin)))' <<<"$OUT") == 2 ]] ||
        fail "list --json: not two damaged slots"
    ;;
private)
    # Files of mode 600 hold customer and vehicle data: every command that
    # rewrites one keeps it 600 (and a file it creates follows the umask).
    recorded_tool
    run 0 sm tool-id --serial S-1 --major 1 --minor 2 --cd 3
    for f in "$TRACE" "$TOOL/infopdv.xml" "$TOOL/Kelvamo.ini" "$TOOL/InfoTool.xml"; do
        chmod 600 "$f"
    done
    run 0 sm vehicle set "$TRACE" --vin ZX9ZZZZZZZZZZZZZ9 --km 1 --dam 010220
    run 0 sm pdv set Ville=Lyon
    run 0 sm pdv apply "$TRACE"
    run 0 sm tool-id --serial S-2 --major 1 --minor 2 --cd 3
    run 0 sm record "$FIXTURES/short.session"
    for f in "$TRACE" "$TOOL/infopdv.xml" "$TOOL/Kelvamo.ini" "$TOOL/InfoTool.xml"; do
        [[ $(stat -c %a "$f") == 600 ]] || fail "$f is now $(stat -c %a "$f")"
    done
    has '<NUM_SERIE>S-2</NUM_SERIE>' "$TOOL/InfoTool.xml"
    [[ -z $(find "$TOOL" -name 'sesmark-*.tmp') ]] || fail "temporary files left: $(find "$TOOL" -name 'sesmark-*.tmp')"
    rm "$TOOL/InfoTool.xml"
    (umask 027 && "$SESMARK" --tool-dir "$TOOL" tool-id --serial S-3 --major 1 --minor 2 --cd 3 >/dev/null)
    [[ $(stat -c %a "$TOOL/InfoTool.xml") == 640 ]] || fail "new InfoTool.xml under umask 027: $(stat -c %a "$TOOL/InfoTool.xml")"
    # init under umask 000: no directory writable by others; a link planted
    # where it writes a file is not followed.
    mkdir open
    echo precious >outside.txt
    ln -s "$WORK/outside.txt" open/Kelvamo.ini
    (umask 000 && "$SESMARK" init "$WORK/open" >/dev/null 2>&1)
    for d in open open/hist open/memo open/phrases; do
        [[ $(( 8#$(stat -c %a "$d") & 2 )) -eq 0 ]] || fail "$d is writable by others: $(stat -c %a "$d")"
    done
    [[ $(cat outside.txt) == precious ]] || fail "init wrote through a link"
    # A signal while the command holds a temporary directory: it is removed,
    # and the command ends as the signal ends it.
    mkdir spool
    for sig in INT TERM HUP; do
        sleep 5 | TMPDIR="$WORK/spool" "$SESMARK" --tool-dir "$TOOL" print - >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 50); do [[ -n $(ls spool) ]] && break; sleep 0.1; done
        [[ -n $(ls spool) ]] || fail "print - made no spool directory"
        kill -$sig $pid
        wait $pid
        status=$?
        [[ $status -gt 128 ]] || fail "SIG$sig: exit $status"
        [[ -z $(ls spool) ]] || fail "SIG$sig left $(ls spool)"
    done
    ;;
shown_paths)
    # A tool directory and a trace under a directory named in UTF-8, as Linux
    # names are: every output names them once encoded ("é" as the bytes 0xC3
    # 0xA9), never converted a second time as if they were ISO-8859-1 ("Ã©").
    dir="$WORK/dossier é"
    TOOL="$dir/tool/"
    recorded_tool
    cp "$TRACE" "$dir/t.xml"
    rel="dossier é/t.xml"
    once() { # once NAME FILE: the file names "dossier é", once encoded
        grep -qF "dossier é" "$2" || fail "$1: lacks \"dossier é\": $(head -c 300 "$2")"
        grep -qF "Ã©" "$2" && fail "$1: encoded twice: $(grep -F "Ã©" "$2" | head -c 300)"
    }
    shown() { # shown NAME STATUS out|err COMMAND...: runs it; its output names the path once
        local name=$1 status=$2 stream=$3
        shift 3
        run "$status" "$@"
        once "$name" "$WORK/$stream"
    }
    shown "init" 0 out sm init
    shown "record" 0 out sm record "$FIXTURES/short.session"
    shown "check" 0 out sm check "$rel"
    shown "print" 0 out sm print "$rel"
    shown "print of a memo slot" 0 out sm print 1
    shown "list" 0 out sm list
    shown "replay" 0 out sm replay "$rel"
    shown "export --format csv" 0 out sm export --format csv "$rel"
    shown "vehicle set" 0 out sm vehicle set "$rel" --km 5
    shown "pdv show" 0 out sm pdv show
    shown "pdv set --dry-run" 0 out sm pdv set Ville=Dole --dry-run
    shown "pdv apply" 0 out sm pdv apply "$rel"
    shown "tool-id" 0 out sm tool-id
    # The support copy names the trace (the customer's names no file).
    shown "print --html FILE" 0 out sm print "$rel" --support --html "$dir/r.html"
    once "the page of print --html FILE" "$dir/r.html"
    shown "print --html -" 0 out sm print "$rel" --support --html -
    grep -qF "<code>$dir/t.xml</code>" "$WORK/out" || fail "the page's trace file: $(grep -o '<code>[^<]*' "$WORK/out")"
    # The JSON forms are valid UTF-8 JSON whose path members hold the path.
    jsonpath() { # jsonpath NAME EXPRESSION WANT: the JSON of $WORK/out at EXPRESSION is WANT
        python3 - "$WORK/out" "$2" "$3" <<'PY' || fail "$1: $2 is not $3: $(head -c 300 "$WORK/out")"
import json, sys
text = open(sys.argv[1], "rb").read().decode("utf-8")
docs = [json.loads(line) for line in text.splitlines()] if sys.argv[2].startswith("lines") else json.loads(text)
got = eval(sys.argv[2], {"d": docs, "lines": docs})
assert got == sys.argv[3] or (sys.argv[3].startswith("*") and got.endswith(sys.argv[3][1:])), got
PY
    }
    run 0 sm print --json "$rel"
    once "print --json" "$WORK/out"
    jsonpath "print --json" 'd["path"]' "dossier é/t.xml"
    jsonpath "print --json" 'd["title"]' "dossier é/t.xml"
    run 0 sm replay --json "$rel"
    once "replay --json" "$WORK/out"
    jsonpath "replay --json" 'd["trace"]' "*/dossier é/t.xml"
    run 0 sm list --json
    once "list --json" "$WORK/out"
    jsonpath "list --json" 'd[0]["path"]' "${TOOL}hist/trace1.xml"
    run 0 sm export "$rel"
    once "export" "$WORK/out"
    jsonpath "export" 'lines[0]["path"]' "dossier é/t.xml"
    run 0 sm pdv show --json
    once "pdv show --json" "$WORK/out"
    jsonpath "pdv show --json" 'd["path"]' "${TOOL}infopdv.xml"
    run 0 sm archive add "$dir/t.xml"
    shown "archive search" 0 out sm archive search
    shown "archive show" 0 out sm archive show 1
    run 0 sm archive search --json
    once "archive search --json" "$WORK/out"
    jsonpath "archive search --json" 'd["results"][0]["path"]' "$dir/t.xml"
    run 0 sm archive show 1 --json
    once "archive show --json" "$WORK/out"
    jsonpath "archive show --json" 'd["path"]' "$dir/t.xml"
    # A name beyond ISO-8859-1 too: archive show names it as print does.
    mkdir "$WORK/日本"
    cp "$dir/t.xml" "$WORK/日本/t.xml"
    # (a copy of the same trace: shown by the path named)
    run 0 sm archive add "$WORK/日本/t.xml"
    run 0 sm archive show "$WORK/日本/t.xml"
    has "Trace $WORK/日本/t.xml"
    # Messages naming a file under such a directory.
    shown "check of a missing file" 2 err sm check "dossier é/none.xml"
    shown "print of a missing file" 2 err sm print "dossier é/none.xml"
    shown "export of a missing file" 2 err sm export "dossier é/none.xml"
    # A name in ISO-8859-1 (an old tool directory) is shown as its characters,
    # and the JSON stays valid UTF-8.
    mkdir $'old\xe9'
    cp "$dir/t.xml" $'old\xe9/t.xml'
    run 0 sm check $'old\xe9/t.xml'
    [[ $OUT == "oldé/t.xml: ok" ]] || fail "check of an ISO-8859-1 name: $OUT"
    run 0 sm print --json $'old\xe9/t.xml'
    jsonpath "print --json of an ISO-8859-1 name" 'd["path"]' "oldé/t.xml"
    # A name holding a terminal's escape sequence (ESC ] 0 ; ... BEL, which
    # sets a window's title) or an ISO-8859-1 byte reaches no message or
    # finding raw:
    # each control character is shown as \xNN, the byte as its character.
    hostile=$'esc\e]0;x\adir\xe9'
    mkdir "$hostile"
    cp "$dir/t.xml" "$hostile/bad.xml"
    printf 'not a trace\n' >"$hostile/notes.txt"
    for c in "check $hostile/none.xml" "print $hostile/none.xml" "replay $hostile/none.xml" \
        "export $hostile/none.xml" "check $hostile/notes.txt" "export $hostile/notes.txt"; do
        # shellcheck disable=SC2086 # the words of the command, on purpose
        "$SESMARK" --tool-dir "$TOOL" $c >"$WORK/err" 2>&1
        if LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$WORK/err"; then
            fail "$c: a control character reached the message: $(od -c "$WORK/err" | head -3)"
        fi
        grep -qF 'esc\x1b]0;x\x07diré' "$WORK/err" || fail "$c: the name is not shown: $(cat -v "$WORK/err")"
    done
    ;;
no_tool_dir)
    # A trace received by mail is read with no tool directory at all: an
    # empty HOME, no ZOLVANE_DIR, no SETUP.CAD anywhere.
    run 0 sm init
    run 0 sm record "$FIXTURES"/../../../data/demo/*.session
    cp "$(head -1 <<<"$OUT")" received.xml
    cp received.xml kept.xml
    printf 'NewTrace\nEndTrace\t1\n' >memo.session
    mkdir bare && cd bare || exit 1
    bare() { env -u ZOLVANE_DIR -u XDG_DATA_HOME HOME= "$SESMARK" "$@"; }
    run 0 bare print ../received.xml
    has "QZXABCDEF12345678"
    run 0 bare print --json ../received.xml
    valid_json <<<"$OUT" >/dev/null || fail "print --json without a tool directory"
    run 0 bare print --html - ../received.xml
    has "QZXABCDEF12345678"
    run 0 bare check ../received.xml
    [[ $OUT == "../received.xml: ok" ]] || fail "check: $OUT"
    run 0 bare replay ../received.xml
    has "card 11 (VIN entry)"
    run 0 bare replay --json ../received.xml
    run 0 bare export ../received.xml
    has '"record":"card"'
    run 0 bare vehicle get ../received.xml
    has "VIN:  QZXABCDEF12345678"
    run 0 bare vehicle set ../received.xml --km 4300
    run 0 bare vehicle get ../received.xml
    has "km:   4300"
    run 0 bare check ../received.xml
    run 0 bare archive --db ../a.sqlite add ../received.xml
    run 0 bare archive --db ../a.sqlite search --vin QZXABCDEF12345678
    # Nothing was made for the missing tool directory, here or elsewhere.
    [[ -z "$(ls -A .)" ]] || fail "reading without a tool directory left: $(ls -A .)"
    # What needs one says which command needs it, and how to make one; a
    # path that is no directory is never offered to init.
    while IFS='|' read -r args message; do
        # shellcheck disable=SC2086
        run 2 bare $args
        has "$message" "$WORK/err"
    done <<'TABLE'
list|list needs a tool directory: no tool directory ./zolvane/ (the default tool directory); create one with "sesmark init ./zolvane/"
print 1|print needs a tool directory for a memo slot
memo delete 1|memo delete needs a tool directory
record ../memo.session|record needs a tool directory
pdv show|pdv show needs a tool directory
pdv apply ../kept.xml|pdv apply needs a tool directory for the point-of-sale record
archive add ../kept.xml|archive add needs a tool directory for its archive (or name one with --db FILE)
--tool-dir /etc/passwd list|list needs a tool directory: /etc/passwd (--tool-dir) is not a directory
--tool-dir /etc/passwd/ print 2|print needs a tool directory for a memo slot: /etc/passwd (--tool-dir) is not a directory
--tool-dir /tmp/ list|list needs a tool directory: /tmp/SETUP.CAD: no such file (--tool-dir); make the directory a tool directory with "sesmark init /tmp/"
TABLE
    run 2 env ZOLVANE_DIR=/etc/passwd "$SESMARK" list
    has "/etc/passwd (ZOLVANE_DIR) is not a directory" "$WORK/err"
    grep -q "init /etc/passwd" "$WORK/err" && fail "a file offered to init: $(cat "$WORK/err")"
    ;;
windows1252)
    # Windows hosts write Windows-1252 texts (’ – œ €, bytes 0x80 to 0x9F)
    # into traces labelled ISO-8859-1: every output shows them as such, the
    # five bytes Windows-1252 leaves undefined as escapes, and the trace keeps
    # its bytes. The expected texts come from Python's own cp1252 codec.
    run 0 sm init
    all=$(for b in $(seq 128 159); do printf '\\x%02x ' "$b"; done)
    printf 'NewTrace\nStore\t1\t12\tDEBUT\nStore\t2\t102\tDEBUT\nStore\t3\t103\t%s\nStore\t3\t103\tCapteur d’allumage – cœur 5 €\nStore\t2\t102\tFIN\nStoreContexte\tECU\tl’injection\nStore\t1\t12\tFIN\nEndTrace\t1\n' "$all" >w.session
    run 0 sm record w.session
    trace=$OUT
    cp "$trace" before.xml
    # The bytes in the file: 0x80 to 0x9F as given, the typed characters as
    # their Windows-1252 bytes.
    grep -qF "$(printf '%b' "${all% }")" "$trace" || fail "the trace lacks the 32 bytes"
    grep -qF $'Capteur d\x92allumage \x96 c\x9cur 5 \x80' "$trace" || fail "typed characters: $(grep -a Capteur "$trace")"
    python3 - <<'PY' >expected
def show(b, escape):
    try:
        return bytes([b]).decode("cp1252")
    except UnicodeDecodeError:
        return escape % b
print(" ".join(show(b, "\\x%02x") for b in range(0x80, 0xa0)))
print(" ".join(show(b, "%c") for b in range(0x80, 0xa0)))
PY
    shown=$(sed -n 1p expected)     # as text, CSV and HTML show it
    decoded=$(sed -n 2p expected)   # the string JSON gives a reader
    run 0 sm print "$trace"
    has "LIBELLE (103): $shown"
    has "LIBELLE (103): Capteur d’allumage – cœur 5 €"
    has "context ECU: l’injection"
    run 0 sm replay "$trace"
    has "LIBELLE (103): $shown"
    run 0 sm vehicle get "$trace"
    run 0 sm print --html - "$trace"
    has "$shown"
    for word in "d’allumage" " – " "cœur" " 5 €"; do has "$word"; done
    run 0 sm export --format csv "$trace"
    has "$shown"
    # JSON: each form gives the decoded string; the undefined five are \u escapes.
    for form in "print --json" "replay --json" "export"; do
        # shellcheck disable=SC2086
        run 0 sm $form "$trace"
        has '\u0081 ‚ ƒ'
        grep -q $'\xc2[\x80-\x9f]' <<<"$OUT" && fail "$form: a raw C1 control"
        printf '%s\n' "$OUT" >out.json
        python3 - "$decoded" "$form" out.json <<'PY' || fail "$form: the decoded texts"
import json, sys
want, form = sys.argv[1], sys.argv[2]
text = open(sys.argv[3], encoding="utf-8").read()
docs = [json.loads(l) for l in text.splitlines()] if form == "export" else [json.loads(text)]
flat = json.dumps(docs, ensure_ascii=False)
assert json.dumps(want, ensure_ascii=False)[1:-1] in flat, "32 bytes"
assert "Capteur d’allumage – cœur 5 €" in flat, "typed"
PY
    done
    # check: ok, with a note of the Windows-1252 characters and where the first is.
    run 0 sm check "$trace"
    line=$(grep -an $'\x80' "$trace" | head -1 | cut -d: -f1)
    [[ $OUT == "$trace: ok"$'\n'"$trace:$line: note: 32 Windows-1252 characters under the ISO-8859-1 label (the first €), as Windows hosts write them: shown as Windows-1252, kept as they are" ]] ||
        fail "check: $OUT"
    cmp -s before.xml "$trace" || fail "reading changed the trace"
    # Input: vehicle set and pdv set take the characters and write their bytes.
    run 0 sm vehicle set "$trace" --dam '€1' --force
    grep -qaF $'DAM="\x801 ' "$trace" || fail "vehicle set --dam €1: $(grep -a DAM= "$trace")"
    run 0 sm vehicle get "$trace"
    has "DAM:  €1"
    run 0 sm pdv set 'RaisonSociale=Garage d’Hélène – Œuvre'
    grep -qaF $'<RaisonSociale>Garage d\x92H\xe9l\xe8ne \x96 \x8cuvre</RaisonSociale>' "$TOOL/infopdv.xml" || fail "pdv set: $(grep -a RaisonSociale "$TOOL/infopdv.xml")"
    run 0 sm pdv show
    has "RaisonSociale=Garage d’Hélène – Œuvre"
    run 2 sm pdv set $'RaisonSociale=x\xc2\x81'
    has "control character 0x81" "$WORK/err"
    ;;
*)
    echo "unknown group $GROUP" >&2
    exit 2
    ;;
esac

if [[ $failures -gt 0 ]]; then
    echo "$GROUP: $failures failure(s)" >&2
    exit 1
fi
echo "$GROUP: ok"
