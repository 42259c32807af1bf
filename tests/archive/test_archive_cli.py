"""sesmark archive, end to end on SQLite and on a real PostgreSQL server: the
answers of search and stats against what the indexed traces hold, re-adding,
damaged and unreadable input, two writers at once, and kills during add (into
fresh archives, and among the replacements of one archive's traces)."""

import collections
import glob
import json
import os
import random
import re
import signal
import subprocess
import time

import pytest

from archive_support import SESMARK, SOURCE, child_env, copy_corpus, make_corpus, sm


def stats(archive, *args):
    """Every row of every ranked list (--top 0)."""
    return json.loads(archive.sm("stats", "--json", "--top", "0", *args, check=0).out)


def found_files(archive, *args):
    """The file names of the traces a search finds (exit 1 is no match)."""
    r = archive.sm("search", "--json", "--traces", *args)
    assert r.returncode in (0, 1), r.err
    return sorted(os.path.basename(t["path"]) for t in json.loads(r.out)["results"])


def test_answers_match_what_the_traces_hold(archive, corpus):
    directory, manifest = corpus
    r = archive.sm("add", directory, "--jobs", "3", check=0)
    assert "added 40," in r.out

    s = stats(archive)
    assert s["traces"] == 40 and s["damaged_traces"] == 0 and s["problems"] == 0
    assert s["cards"] == sum(m["cards"] for m in manifest)
    assert s["frames"] == sum(m["frames"] for m in manifest)
    assert s["contexts"] == sum(m["contexts"] for m in manifest)
    faults = [f for m in manifest for f in m["faults"]]
    assert s["faults"] == len(faults)
    by_ecu = collections.Counter((f["ecu"], f["code"]) for f in faults)
    assert {(x["ecu"], x["code"]): x["count"] for x in s["faults_by_ecu"]} == by_ecu
    by_family = collections.Counter(f["family"] for f in faults)
    assert {x["family"]: x["count"] for x in s["faults_by_family"]} == by_family
    results = collections.Counter(d["result"] for m in manifest for d in m["downloads"])
    assert {x["result"]: x["count"] for x in s["downloads_by_result"]} == results
    assert {x["type"]: x["count"] for x in s["cards_by_type"]}[102] > 0

    def files(predicate):
        return sorted(m["file"] for m in manifest if predicate(m))

    # VIN: a prefix, in any case.
    vin = manifest[5]["vin"]
    assert found_files(archive, "--vin", vin[:5].lower()) == files(
        lambda m: m["vin"].startswith(vin[:5]))
    assert found_files(archive, "--vin", vin) == [manifest[5]["file"]]
    # Fault code (either case) and ECU; card type and ECU together.
    code = faults[3]["code"]
    assert found_files(archive, "--fault", code.lower()) == files(
        lambda m: any(f["code"] == code for f in m["faults"]))
    ecu = faults[0]["ecu"]
    assert found_files(archive, "--type", "117", "--ecu", ecu.lower()) == files(
        lambda m: any(d["ecu"] == ecu for d in m["downloads"]))
    # Dates: each trace's cards fall on its first day (sessions last minutes).
    days = sorted(m["first_day"] for m in manifest)
    low, high = days[10], days[25]
    assert found_files(archive, "--from", low, "--to", high) == files(
        lambda m: low <= m["first_day"] <= high)
    # Fields: a tag's exact value, and a value containing a text.
    family = faults[0]["family"]
    assert found_files(archive, "--type", "102", "--field", "FAMILY=" + family) == files(
        lambda m: any(f["family"] == family for f in m["fault_lists"]))
    # The fault cards of one ECU, one result a card.
    cards = json.loads(archive.sm("search", "--json", "--fault", code, check=0).out)
    assert cards["matches"] == "cards"
    assert all(c["type"] == 102 and c["label"] for c in cards["results"])
    nothing = archive.sm("search", "--fault", "NOSUCH")
    assert nothing.returncode == 1 and nothing.out == "" and "no match" in nothing.err
    # The same cards as tab-separated fields under a header line.
    tsv = archive.sm("search", "--tsv", "--fault", code, check=0).out.splitlines()
    assert tsv[0].split("\t") == ["trace", "card", "type", "label", "command", "date", "ecu",
                                  "family", "vin", "paths"]
    rows = [line.split("\t") for line in tsv[1:]]
    assert len(rows) == len(cards["results"]) and all(len(r) == 10 for r in rows)
    assert [int(r[1]) for r in rows] == [c["card"] for c in cards["results"]]
    assert cards["schema_version"] == 1


def test_field_containing_a_text_and_quotes_stay_data(archive, corpus):
    directory, manifest = corpus
    archive.sm("add", directory, check=0)
    # Labels hold ISO-8859-1 letters: stored as UTF-8 and matched without regard to case.
    hits = found_files(archive, "--field", "LIBELLE~TENSION \u00c9", "--type", "102")
    assert hits == []  # ASCII case only: the accented capital is not folded
    hits = found_files(archive, "--field", "LIBELLE~tension \u00e9lev\u00e9e")
    assert hits and set(hits) <= {m["file"] for m in manifest if m["faults"]}
    # Whatever the arguments hold, it is a value, never SQL.
    for hostile in ["'", "x' OR '1'='1", "%", "_", "\\", "'); DROP TABLE traces; --"]:
        assert found_files(archive, "--vin", hostile) == []
        assert found_files(archive, "--field", "FAMILY~" + hostile) == []
        assert archive.sm("search", "--fault", hostile, "--ecu", hostile).returncode == 1
    assert stats(archive)["traces"] == 40


def test_readd_is_a_no_op_and_a_changed_trace_is_replaced(archive, corpus, tmp_path):
    directory, manifest = copy_corpus(corpus, tmp_path / "traces")
    archive.sm("add", directory, check=0)
    before = archive.rows("SELECT id, indexed_at_utc, content_hash FROM traces ORDER BY id")
    r = archive.sm("add", directory, "--jobs", "2", check=0)
    assert "added 0, copies 0, replaced 0, unchanged 40," in r.out
    assert archive.rows("SELECT id, indexed_at_utc, content_hash FROM traces ORDER BY id") == before

    # Change one fault code in place (same size): only the content hash tells.
    victim = next(m for m in manifest if m["faults"])
    old = victim["faults"][0]["code"]
    new = "Z" + old[1:]
    path = directory / victim["file"]
    text = path.read_bytes()
    assert text.count(old.encode()) >= 1
    path.write_bytes(text.replace(old.encode(), new.encode()))
    r = archive.sm("add", directory, check=0)
    assert "added 0, copies 0, replaced 1, unchanged 39," in r.out
    assert found_files(archive, "--fault", new) == [victim["file"]]
    assert victim["file"] not in found_files(archive, "--fault", old)
    s = stats(archive)
    assert s["traces"] == 40 and s["cards"] == sum(m["cards"] for m in manifest)


def test_damaged_no_trace_and_unreadable_are_reported_and_the_rest_go_on(archive, corpus,
                                                                        tmp_path):
    directory, manifest = corpus
    bad = tmp_path / "bad"
    bad.mkdir()
    whole = (directory / manifest[0]["file"]).read_bytes()
    cut = whole[: len(whole) * 2 // 3]
    (bad / "cut.xml").write_bytes(cut)
    (bad / "notes.xml").write_bytes(b"just some notes\n")
    (bad / "other.txt").write_bytes(b"not looked at: not *.xml\n")
    missing = tmp_path / "missing.xml"
    r = archive.sm("add", bad, missing, directory / manifest[1]["file"])
    assert r.returncode == 2, r.err
    assert ("added 1, copies 0, replaced 0, unchanged 0, damaged 1, skipped 1, failed 1 "
            "(4 files)") in r.out
    assert re.search(r"cut\.xml: damaged: .*\(indexed as far as it reads\)", r.err), r.err
    assert re.search(r"notes\.xml: not a trace.*\(skipped\)", r.err), r.err
    assert re.search(r"missing\.xml: unreadable.*\(failed\)", r.err), r.err
    assert "other.txt" not in r.err
    # Named rather than found in a directory, a file that is no trace fails the run.
    r = archive.sm("add", bad / "notes.xml")
    assert r.returncode == 2 and "failed 1" in r.out
    assert re.search(r"notes\.xml: not a trace.*\(failed\)", r.err), r.err

    s = stats(archive)
    assert s["traces"] == 2 and s["damaged_traces"] == 1 and s["problems"] >= 1
    # The damaged trace is indexed as far as it reads, with its problems recorded.
    assert found_files(archive, "--vin", manifest[0]["vin"]) == ["cut.xml"]
    (kind, count), = archive.rows(
        "SELECT min(p.kind), count(*) FROM problems p JOIN trace_paths t ON t.trace_id = "
        "p.trace_id WHERE t.path LIKE ?", ("%cut.xml",))
    assert count >= 1 and kind
    (cards,), = archive.rows("SELECT cards FROM traces t JOIN trace_paths p ON p.trace_id = t.id "
                             "WHERE p.path LIKE ?", ("%cut.xml",))
    assert 0 < cards <= manifest[0]["cards"]
    # Shown from the archive as print shows the file: problems in their place.
    tool = tmp_path / "tool"
    sm("init", tool, check=0)
    (trace_id,), = archive.rows("SELECT trace_id FROM trace_paths WHERE path LIKE ?",
                                ("%cut.xml",))
    printed = sm("--tool-dir", tool, "print", bad / "cut.xml", check=0).out
    assert "problem at line" in printed
    assert archive.sm("show", trace_id, check=0).out == printed
    # Cut inside the end tag of its last command: the reader ends the command
    # at the end of the file, then tells the cut tag; shown in that order too.
    (bad / "cut-end.xml").write_bytes(whole[: whole.rindex(b"</COMMAND>") + 2])
    archive.sm("add", bad / "cut-end.xml", check=2)
    (trace_id,), = archive.rows("SELECT trace_id FROM trace_paths WHERE path LIKE ?",
                                ("%cut-end.xml",))
    printed = json.loads(sm("--tool-dir", tool, "print", "--json", bad / "cut-end.xml",
                            check=0).out)["entries"]
    assert [e["kind"] for e in printed[-3:]] == ["command_end", "problem", "problem"], printed
    shown = json.loads(archive.sm("show", "--json", trace_id, check=0).out)["entries"]
    assert shown == printed


def test_demo_traces(archive, tmp_path):
    tool = tmp_path / "tool"
    sm("init", tool, check=0)
    sessions = sorted(glob.glob(os.path.join(SOURCE, "data", "demo", "*.session")))
    assert sessions
    vins, codes = set(), set()
    for session in sessions:
        sm("--tool-dir", tool, "record", session, check=0)
        for line in open(session, encoding="latin-1"):
            fields = line.rstrip("\n").split("\t")
            if fields[:3] == ["Store", "3", "50"] or fields[0] == "SetVIN":
                vins.add(fields[-1])
            if fields[:3] == ["Store", "3", "18"]:
                codes.add(fields[3])
    r = archive.sm("add", tool, "--recursive", check=0)
    traces = stats(archive)["traces"]
    # Without --db: archive.sqlite in the tool directory.
    if archive.kind == "sqlite":
        sm("--tool-dir", tool, "archive", "add", "-r", tool, check=0)
        assert (tool / "archive.sqlite").is_file()
        default = json.loads(sm("--tool-dir", tool, "archive", "stats", "--json", check=0).out)
        assert default["traces"] == traces
    assert traces >= len(sessions)
    for vin in vins:
        assert found_files(archive, "--vin", vin[:6].lower())
    found = {x["code"] for x in stats(archive)["faults_by_ecu"]}
    assert codes <= found
    # show prints an indexed trace from the archive's rows exactly as print
    # prints the file, in text and JSON, also once the file is gone.
    results = json.loads(archive.sm("search", "--json", check=0).out)["results"]
    printed = {}
    for t in results:
        for form in ([], ["--json"]):
            printed[t["id"], tuple(form)] = sm("--tool-dir", tool, "print", t["path"], *form,
                                               check=0).out
            shown = sm("--tool-dir", tool, "archive", "--db", archive.target, "show", t["id"],
                       *form, check=0)
            assert shown.out == printed[t["id"], tuple(form)], t["path"]
    for t in results:
        os.remove(t["path"])
    for (trace_id, form), text in printed.items():
        assert archive.sm("show", trace_id, *form, check=0).out == text


def test_remove_and_prune(archive, corpus, tmp_path):
    directory, manifest = copy_corpus(corpus, tmp_path / "traces")
    archive.sm("add", directory, check=0)
    ids = json.loads(archive.sm("search", "--json", check=0).out)["results"]
    archive.sm("remove", ids[0]["id"], directory / manifest[1]["file"], check=0)
    assert archive.sm("remove", ids[0]["id"]).returncode == 2
    for name in (manifest[2]["file"], manifest[3]["file"]):
        os.remove(directory / name)
    r = archive.sm("prune", "--dry-run", check=0)
    assert "2 paths gone from disk, 2 traces would go with them" in r.out
    assert stats(archive)["traces"] == 38
    r = archive.sm("prune", check=0)
    assert "2 paths pruned, 2 traces removed" in r.out
    s = stats(archive)
    assert s["traces"] == 36
    # No row of a removed trace is left behind.
    for table in ("cards", "parameters", "frames", "faults", "header_fields"):
        (orphans,), = archive.rows(
            "SELECT count(*) FROM {} WHERE trace_id NOT IN (SELECT id FROM traces)".format(table))
        assert orphans == 0, table
    assert archive.sm("show", "999999").returncode == 2
    assert archive.sm("show", "x1").returncode == 2  # no such id, path or hash


def test_two_adds_at_once_both_finish(archive, corpus, tmp_path):
    directory, manifest = corpus
    env = child_env()
    # Overlapping halves: 25 files each, 10 in common.
    names = [m["file"] for m in manifest]
    first = [str(directory / n) for n in names[:25]]
    second = [str(directory / n) for n in names[15:]]
    (tmp_path / "empty").mkdir()
    archive.sm("add", tmp_path / "empty", check=0)  # the schema exists before the race
    procs = [subprocess.Popen([SESMARK, "archive", "--db", archive.target, "add", "--jobs", "2"]
                              + files, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
             for files in (first, second)]
    for p in procs:
        out, err = p.communicate(timeout=120)
        assert p.returncode == 0, err
    s = stats(archive)
    assert s["traces"] == 40
    assert s["cards"] == sum(m["cards"] for m in manifest)
    (paths,), = archive.rows("SELECT count(DISTINCT path) FROM trace_paths")
    assert paths == 40


PATH_SIZES = "SELECT p.path, t.size FROM trace_paths p JOIN traces t ON t.id = p.trace_id"


def whole_traces_only(archive, manifest_by_file):
    """Every stored trace has all its rows, as its file holds them."""
    rows = archive.rows(
        "SELECT p.path, t.cards, t.frames, "
        "(SELECT count(*) FROM cards c WHERE c.trace_id = t.id), "
        "(SELECT count(*) FROM frames f WHERE f.trace_id = t.id), "
        "(SELECT count(*) FROM faults f WHERE f.trace_id = t.id) "
        "FROM traces t JOIN trace_paths p ON p.trace_id = t.id")
    for path, cards, frames, card_rows, frame_rows, fault_rows in rows:
        m = manifest_by_file[os.path.basename(path)]
        assert (cards, frames) == (m["cards"], m["frames"]), path
        assert (card_rows, frame_rows, fault_rows) == (cards, frames, len(m["faults"])), path
    return len(rows)


def killed_add(archive, directory, empty, wanted, delay, jobs, batch):
    """An add of directory into a fresh archive, `batch` traces a transaction,
    killed once `wanted` traces are in and `delay` seconds later: the archive
    it left."""
    target = archive.fresh()
    target.sm("add", empty, check=0)  # the schema, before the clock starts
    p = subprocess.Popen([SESMARK, "archive", "--db", target.target, "add", "--jobs", str(jobs),
                          "--batch", str(batch), directory],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=child_env())
    while p.poll() is None and target.rows("SELECT count(*) FROM traces")[0][0] < wanted:
        time.sleep(0.002)
    time.sleep(delay)
    p.send_signal(signal.SIGKILL)
    p.wait()
    return target


def test_kill_during_add_leaves_whole_traces(archive, tmp_path_factory):
    directory = tmp_path_factory.mktemp("kill")
    manifest = make_corpus(directory, 60, 23, small=False)
    by_file = {m["file"]: m for m in manifest}
    empty = tmp_path_factory.mktemp("empty")
    rng = random.Random(20)
    kills = 30 if archive.kind == "sqlite" else 12
    stored = []
    for _ in range(kills):
        # Each kill on a fresh archive, at a seeded moment: once a seeded number
        # of traces is in, plus a seeded fraction of a trace's time. An add
        # that a busy machine let finish first is done again, with the kill
        # brought forward, until the kill comes during the add.
        wanted = rng.randrange(0, 50)
        delay = rng.uniform(0.0, 0.03)
        jobs = rng.choice([1, 3])
        batch = rng.choice([1, 3, 8])
        for attempt in range(8):
            target = killed_add(archive, directory, empty, wanted, delay, jobs, batch)
            if target.kind == "sqlite":
                assert target.rows("PRAGMA integrity_check") == [("ok",)]
            n = whole_traces_only(target, by_file)
            assert n >= wanted
            if n < 60:
                break
            wanted, delay = wanted // 2, delay / 2 if attempt < 6 else 0.0
        stored.append(n)
        last = target
    assert all(n < 60 for n in stored), stored  # every kill came during the add
    # The archive a kill left is completed by the next add.
    last.sm("add", directory, check=0)
    assert whole_traces_only(last, by_file) == 60


def test_kills_on_one_archive_each_completed_by_the_next_add(archive, tmp_path_factory):
    """Seeded kills of adds into one archive that already holds the traces, a
    seeded part of them changed since (so the kill lands among replacements):
    after each kill the archive opens, holds whole traces only, each the
    version of its file before or after the change, and the next add brings
    every trace up to date."""
    directory = tmp_path_factory.mktemp("kills")
    count = 40
    manifest = make_corpus(directory, count, 31, small=False)
    by_file = {m["file"]: m for m in manifest}
    names = sorted(by_file)
    sizes = {n: {os.path.getsize(os.path.join(directory, n))} for n in names}
    rng = random.Random(21)
    kills = 40 if archive.kind == "sqlite" else 8
    # How long an add that writes every trace takes, to time the kills within.
    started = time.monotonic()
    archive.sm("add", directory, check=0)
    whole = time.monotonic() - started
    interrupted = 0
    for _ in range(kills):
        changed = rng.sample(names, rng.randrange(1, count + 1))
        for name in changed:
            # Trailing blank lines: the same entries, another size and hash.
            with open(os.path.join(directory, name), "ab") as f:
                f.write(b"\n" * rng.randrange(1, 4))
            sizes[name].add(os.path.getsize(os.path.join(directory, name)))
        p = subprocess.Popen([SESMARK, "archive", "--db", archive.target, "add", "--jobs",
                              str(rng.choice([1, 3])), "--batch", str(rng.choice([1, 4, 500])),
                              directory],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=child_env())
        time.sleep(rng.uniform(0.0, whole * len(changed) / count))
        p.send_signal(signal.SIGKILL)
        p.wait()
        if archive.kind == "sqlite":
            assert archive.rows("PRAGMA integrity_check") == [("ok",)]
        assert whole_traces_only(archive, by_file) == count
        stored = dict(archive.rows(PATH_SIZES))
        for path, size in stored.items():
            assert size in sizes[os.path.basename(path)], (path, size)
        current = {n: os.path.getsize(os.path.join(directory, n)) for n in names}
        interrupted += any(size != current[os.path.basename(path)]
                           for path, size in stored.items())
        archive.sm("add", directory, check=0)
        assert whole_traces_only(archive, by_file) == count
        assert {os.path.basename(path): size
                for path, size in archive.rows(PATH_SIZES)} == current
        for name in names:
            sizes[name] = {current[name]}
    assert interrupted > kills // 2, interrupted  # most kills landed during the add


def test_texts_survive_the_store_byte_for_byte(archive, tmp_path):
    """Tabs, line feeds, backslashes, quotes, ISO-8859-1 letters and Windows-1252
    characters in values (COPY's and SQL's special characters) come back exactly
    as the file has them."""
    tool = tmp_path / "tool"
    sm("init", tool, check=0)
    value = "a\\tb\\\\c\\nd \\xE9\\xB0 'q' \\\\N %_ \\x92\\x96\\x9C\\x80\\x81"
    script = tmp_path / "s.session"
    script.write_text("NewTrace\nStore\t2\t11\tDEBUT\nStore\t3\t50\tQZV0TEXTS00000001\n"
                      "Store\t2\t11\tFIN\nStore\t2\t102\tDEBUT\nStore\t3\t12\t" + value + "\n"
                      "Store\t3\t18\tP0001\nStore\t2\t102\tFIN\nStoreContexte\tnote\t" + value +
                      "\nEndTrace\t1\n", encoding="latin-1")
    path = sm("--tool-dir", tool, "record", script, check=0).out.strip()
    archive.sm("add", path, check=0)
    (trace_id,), = archive.rows("SELECT id FROM traces")
    for form in ([], ["--json"]):
        printed = sm("--tool-dir", tool, "print", path, *form, check=0).out
        assert archive.sm("show", trace_id, *form, check=0).out == printed
    # Windows-1252's characters stored as such (what a browser shows of the
    # trace), the five bytes it leaves undefined as their C1 controls.
    stored = "a\tb\\c\nd \u00e9\u00b0 'q' \\N %_ \u2019\u2013\u0153\u20ac\u0081"
    (family,), = archive.rows("SELECT family FROM cards WHERE type = 102")
    assert family == stored
    assert found_files(archive, "--field", "FAMILY=" + stored) == [os.path.basename(path)]
    assert found_files(archive, "--field", "FAMILY~" + "\\N %_") == [os.path.basename(path)]
    assert found_files(archive, "--field", "FAMILY~" + "N %x") == []


def test_archives_it_cannot_use_are_refused_by_name(archive, corpus, tmp_path):
    directory, manifest = corpus
    archive.sm("add", directory / manifest[0]["file"], check=0)
    if archive.kind == "sqlite":
        import sqlite3
        with sqlite3.connect(archive.target) as db:
            db.execute("UPDATE schema_version SET version = 99")
    else:
        import psycopg2
        with psycopg2.connect(archive.target) as db, db.cursor() as cur:
            cur.execute("UPDATE schema_version SET version = 99")
    r = archive.sm("stats")
    assert r.returncode == 2 and "schema version 99, newer than this program's 2" in r.err
    garbage = tmp_path / "garbage.sqlite"
    garbage.write_bytes(b"not a database at all, " * 100)
    r = sm("archive", "--db", garbage, "search")
    assert r.returncode == 2 and str(garbage) in r.err
    assert garbage.read_bytes() == b"not a database at all, " * 100
    r = sm("--tool-dir", tmp_path / "no-such-tool", "archive", "stats")
    assert r.returncode == 2 and "archive stats needs a tool directory" in r.err
    missing = tmp_path / "none.sqlite"
    r = sm("archive", "--db", missing, "search", "--vin", "QZ")
    assert r.returncode == 2 and "no such archive" in r.err and not missing.exists()
