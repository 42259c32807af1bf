"""Schema version 2 on both stores: a version-1 archive made by the program
before it (fixtures/v1, see make_v1_archive.sh) migrated on first use, then
searched with the same answers; the types, keys and checks of version 2."""

import collections
import json
import os
import sqlite3

import pytest

from archive_support import sm

FIXTURES = os.path.join(os.path.dirname(__file__), "fixtures", "v1")


def load_v1(archive, request):
    """The version-1 archive, loaded into the fresh archive under test."""
    if archive.kind == "sqlite":
        with open(os.path.join(FIXTURES, "archive-v1.sqlite.sql"), encoding="utf-8") as f:
            db = sqlite3.connect(archive.target)
            db.executescript(f.read())
            db.close()
        return
    server = request.getfixturevalue("pg")
    database = archive.target.split("///", 1)[1].split("?", 1)[0]
    with open(os.path.join(FIXTURES, "archive-v1.pg.sql"), "rb") as f:
        server._run([os.path.join(server.bindir, "psql"), "-h", server.socket_dir, "-U",
                     "archive", "-d", database, "-q", "-v", "ON_ERROR_STOP=1", "-f", "-"],
                    input=f.read())


def merged(results, matches):
    """Results grouped by what they are, their paths together: version 1 had
    a trace a path, version 2 has one a content, with all its paths."""
    groups = collections.defaultdict(set)
    for r in results:
        t = r["trace"] if matches == "cards" else r
        key = (t["vin"], t["first_date"], t["last_date"], t["cards"], t["problems"])
        if matches == "cards":
            key += tuple(r[k] for k in ("card", "type", "label", "command", "date", "date_text",
                                        "ecu", "family"))
        groups[key] |= set(t.get("paths") or [t["path"]])
    return {k: frozenset(v) for k, v in groups.items()}


def test_a_version_1_archive_migrated_gives_the_same_answers(archive, request):
    load_v1(archive, request)
    with open(os.path.join(FIXTURES, "answers-v1.json"), encoding="utf-8") as f:
        answers = json.load(f)
    assert archive.rows("SELECT version FROM schema_version") == [(1,)]
    for search in answers["searches"]:
        r = archive.sm("search", "--json", *search["args"])
        old = search["result"]
        assert r.returncode == (0 if old["results"] else 1), (search["args"], r.err)
        new = json.loads(r.out)
        assert new["matches"] == old["matches"]
        assert merged(new["results"], new["matches"]) == merged(old["results"],
                                                               old["matches"]), search["args"]
    assert archive.rows("SELECT version FROM schema_version") == [(2,)]

    # The copy stored twice in version 1 is one trace with two paths now.
    old, new = answers["stats"], json.loads(archive.sm("stats", "--json", "--top", "0",
                                                       check=0).out)
    assert (old["traces"], new["traces"], new["paths"]) == (10, 9, 10)
    everything = answers["searches"][0]["result"]["results"]
    (copy,) = [t for t in everything if t["path"].endswith("copy-of-00001.xml")]
    assert new["cards"] == old["cards"] - copy["cards"]
    assert new["damaged_traces"] == old["damaged_traces"] == 1
    assert {(x["ecu"], x["code"]) for x in new["faults_by_ecu"]} == {
        (x["ecu"], x["code"]) for x in old["faults_by_ecu"]}
    # show gives what version 1 showed, named by the path.
    for path, shown in answers["shows"].items():
        r = archive.sm("show", "--json", path, check=0)
        assert json.loads(r.out) == shown, path

    # The mileage that is no number is kept as its text, the others as numbers.
    kms = dict(archive.rows("SELECT p.path, t.km FROM traces t JOIN trace_paths p ON "
                            "p.trace_id = t.id"))
    texts = archive.rows("SELECT km_text FROM traces WHERE km_text IS NOT NULL")
    assert texts == [("about 12k",)]
    assert all(isinstance(km, int) for path, km in kms.items()
               if not path.endswith("trace-00003.xml"))
    # The migrated archive takes new traces.
    assert archive.sm("remove", copy["path"], check=0).out.startswith("removed the path")


def test_version_2_types_keys_and_checks(archive, corpus):
    directory, manifest = corpus
    archive.sm("add", directory, check=0)
    if archive.kind == "postgres":
        types = dict(archive.rows(
            "SELECT table_name || '.' || column_name, data_type FROM information_schema.columns "
            "WHERE table_schema = current_schema() AND table_name IN ('traces', 'cards', "
            "'commands', 'trace_paths')"))
        assert types["traces.first_date"] == "timestamp without time zone"
        assert types["traces.indexed_at_utc"] == "timestamp without time zone"
        assert types["traces.km"] == "bigint" and types["traces.km_text"] == "text"
        assert types["commands.end_seen"] == "boolean"
        assert types["cards.date"] == "timestamp without time zone"
        assert types["trace_paths.modified_utc"] == "timestamp without time zone"
    else:
        db = sqlite3.connect(archive.target)
        for bad in ("2026-1-05T10:00:00", "2026-01-05 10:00:00", "yesterday"):
            with pytest.raises(sqlite3.IntegrityError):
                db.execute("UPDATE traces SET first_date = ? WHERE id = 1", (bad,))
        with pytest.raises(sqlite3.IntegrityError):
            db.execute("UPDATE commands SET end_seen = 2")
        db.close()
    # A trace deleted by hand takes every row of its own with it.
    (victim,), = archive.rows("SELECT min(id) FROM traces")
    if archive.kind == "sqlite":
        db = sqlite3.connect(archive.target)
        db.execute("PRAGMA foreign_keys = ON")
        db.execute("DELETE FROM traces WHERE id = ?", (victim,))
        db.commit()
        db.close()
    else:
        archive.rows("DELETE FROM traces WHERE id = ? RETURNING id", (victim,))
    for table in ("trace_paths", "header_blocks", "header_fields", "commands", "cards",
                  "parameters", "frames", "contexts", "faults", "downloads"):
        (orphans,), = archive.rows(
            "SELECT count(*) FROM {} WHERE trace_id NOT IN (SELECT id FROM traces)".format(table))
        assert orphans == 0, table
    assert json.loads(archive.sm("stats", "--json", check=0).out)["traces"] == len(manifest) - 1
    # Dates come back as ISO 8601 whatever the store keeps them as.
    results = json.loads(archive.sm("search", "--json", check=0).out)["results"]
    assert all("T" in t["first_date"] for t in results)
    assert sm("archive", "--db", archive.target, "stats").returncode == 0
