"""The sesmark package: traces read through libsesmark's C interface, and
archives queried as DataFrames, on SQLite and PostgreSQL."""

import collections
import datetime
import os
import shutil
import sqlite3
import subprocess
import sys

import pytest

import sesmark
from archive_support import SOURCE, child_env, sm  # tests/archive

pandas = pytest.importorskip("pandas")


def test_read_trace_gives_what_the_corpus_recorded(corpus):
    directory, manifest = corpus
    for m in manifest[:10]:
        entries = list(sesmark.read_trace(str(directory / m["file"])))
        kinds = collections.Counter(type(e).__name__ for e in entries)
        assert kinds["HeaderBlock"] == 5 and kinds["Problem"] == 0
        assert kinds["CommandStart"] == kinds["CommandEnd"]
        vehicle = next(e for e in entries if isinstance(e, sesmark.HeaderBlock)
                       and e.tag == "VEHICLE")
        assert vehicle.value("VIN") == m["vin"] and vehicle.length == vehicle.expected_length
        cards = [e for e in entries if isinstance(e, sesmark.Card)]
        assert len(cards) == m["cards"]
        assert sum(len(c.frames) for c in cards) == m["frames"]
        codes = [code for c in cards if c.type == 102 for code in c.values("DEFCODE")]
        assert codes == [f["code"] for f in m["faults"]]
        assert all(c.label == "fault list" for c in cards if c.type == 102)
        param = next(p for c in cards if c.type == 102 for p in c.parameters if p.tag == "DEFCODE")
        assert param.number == 18 and param.list
    # Frames as their own objects too, when asked for.
    entries = list(sesmark.read_trace(str(directory / manifest[0]["file"]), frames=True))
    assert sum(isinstance(e, sesmark.Frame) for e in entries) == manifest[0]["frames"]


def test_read_trace_of_bad_input(corpus, tmp_path):
    directory, manifest = corpus
    whole = (directory / manifest[0]["file"]).read_bytes()
    (tmp_path / "cut.xml").write_bytes(whole[:len(whole) // 2])
    entries = list(sesmark.read_trace(str(tmp_path / "cut.xml")))
    assert isinstance(entries[-1], sesmark.Problem) and entries[-1].line > 0
    assert any(isinstance(e, sesmark.Card) for e in entries)
    # A readable file that is no trace, and a pipe (not waited on): one Problem.
    (tmp_path / "notes.txt").write_bytes(b"no trace\n")
    os.mkfifo(tmp_path / "pipe")
    for path in (tmp_path / "notes.txt", tmp_path / "pipe"):
        (only,) = list(sesmark.read_trace(str(path)))
        assert isinstance(only, sesmark.Problem)


@pytest.mark.parametrize("case", ["missing", "directory", "unreadable", "nul", "nul-bytes"])
def test_read_trace_raises_for_a_path_it_cannot_open(tmp_path, case):
    """The system's error at the call, as open() gives it, not a Problem."""
    good = tmp_path / "t.xml"
    good.write_bytes(b"<SESMARK>\n</SESMARK>\n")
    path, error = {
        "missing": (str(tmp_path / "missing.xml"), FileNotFoundError),
        "directory": (str(tmp_path), IsADirectoryError),
        "unreadable": (str(good), PermissionError),
        "nul": (str(good) + "\x00junk", ValueError),
        "nul-bytes": (os.fsencode(str(good)) + b"\x00junk", ValueError),
    }[case]
    if case == "unreadable":
        if os.geteuid() == 0:
            pytest.skip("root reads a file of mode 0")
        good.chmod(0)
    with pytest.raises(error):
        sesmark.read_trace(path)


def test_typed_values(tmp_path):
    """Dates as datetime (naive, as the trace has them), mileage and counts as
    int, header values without their padding."""
    tool = tmp_path / "tool"
    sm("init", tool, check=0)
    script = tmp_path / "s.session"
    script.write_bytes(b"NewTrace\nStore\t2\t11\tDEBUT\nStore\t3\t50\tQZXTYPED000000001\n"
                       b"Store\t2\t11\tFIN\nStore\t2\t12\tDEBUT\nStore\t3\t51\t84250\n"
                       b"Store\t2\t12\tFIN\nSetDAM\t12/03/2019\nStore\t2\t102\tDEBUT\n"
                       b"Store\t3\t21\t2\nStore\t3\t18\tP0123\nStore\t3\t18\tP0420\n"
                       b"Store\t2\t102\tFIN\nEndTrace\t1\n")
    path = sm("--tool-dir", tool, "record", script, check=0).out.strip()
    entries = list(sesmark.read_trace(path))
    vehicle = next(e for e in entries if isinstance(e, sesmark.HeaderBlock) and e.tag == "VEHICLE")
    assert vehicle.value("VIN") == "QZXTYPED000000001" == vehicle.attributes["VIN"]
    assert vehicle.raw_attributes["VIN"].startswith("QZXTYPED000000001 ")
    assert vehicle.typed("KM") == 84250
    assert vehicle.typed("DAM") == datetime.date(2019, 3, 12)
    cards = [e for e in entries if isinstance(e, sesmark.Card)]
    for card in cards:
        assert isinstance(card.date_hour, datetime.datetime) and card.date_hour.tzinfo is None
        assert sesmark.parse_date(card.date_hour_text) == card.date_hour
    assert abs(cards[0].date_hour - datetime.datetime.now()) < datetime.timedelta(minutes=5)
    faults = next(c for c in cards if c.type == 102)
    assert faults.typed("NBDEF") == 2 and faults.typed("DEFCODE") == "P0123"


@pytest.mark.parametrize("text,want", [
    ("02/01/2027 14:05:09", datetime.datetime(2027, 1, 2, 14, 5, 9)),
    ("3/1/2027 1:23:27", datetime.datetime(2027, 1, 3, 1, 23, 27)),
    ("12/03/2019", datetime.date(2019, 3, 12)),
    ("31/02/2019", None),
    ("1203201", None),
    ("", None),
])
def test_parse_date(text, want):
    assert sesmark.parse_date(text) == want


def test_windows_1252_texts(tmp_path):
    """0x80-0x9F as Windows-1252 (what Windows hosts write), the five bytes it
    leaves undefined as their C1 controls, every other byte as ISO-8859-1."""
    raw = bytes(range(0x80, 0x100))
    shown = sesmark.decode_trace_text(raw)
    assert shown[0x92 - 0x80] == "\u2019" and shown[0x96 - 0x80] == "\u2013"
    assert shown[0x80 - 0x80] == "\u20ac" and shown[0x9C - 0x80] == "\u0153"
    for undefined in (0x81, 0x8D, 0x8F, 0x90, 0x9D):
        assert shown[undefined - 0x80] == chr(undefined)
    assert shown[0x20:] == raw[0x20:].decode("latin-1")
    # Through the library: a card's text as the host wrote it.
    tool = tmp_path / "tool"
    sm("init", tool, check=0)
    script = tmp_path / "s.session"
    script.write_bytes(b"NewTrace\nStore\t2\t102\tDEBUT\nStore\t3\t103\td\\x92allumage \\x96 c\\x9cur\n"
                       b"Store\t2\t102\tFIN\nEndTrace\t1\n")
    path = sm("--tool-dir", tool, "record", script, check=0).out.strip()
    (card,) = [e for e in sesmark.read_trace(path) if isinstance(e, sesmark.Card)]
    assert card.value("LIBELLE") == "d\u2019allumage \u2013 c\u0153ur"


def test_texts_are_iso_8859_1_decoded(tmp_path):
    tool = tmp_path / "tool"
    sm("init", tool, check=0)
    script = tmp_path / "s.session"
    script.write_bytes(b"NewTrace\nStore\t2\t102\tDEBUT\nStore\t3\t103\tP\\xE9dale \\xB0C\n"
                       b"Store\t2\t102\tFIN\nEndTrace\t1\n")
    path = sm("--tool-dir", tool, "record", script, check=0).out.strip()
    (card,) = [e for e in sesmark.read_trace(path) if isinstance(e, sesmark.Card)]
    assert card.value("LIBELLE") == "P\u00e9dale \u00b0C"


def test_catalogue():
    classes = {c.type: c for c in sesmark.catalogue()}
    assert classes[102].label == "fault list" and classes[102].class_name == "CTrPLDef"
    assert (18, "DEFCODE", True) in classes[102].rows
    assert 16 in classes and classes[16].rows == []
    assert sesmark.library_version().count(".") == 2


def archive_of(corpus, target):
    directory, _ = corpus
    sm("archive", "--db", target, "add", directory, check=0)
    return sesmark.open_archive(target)


@pytest.fixture(params=["sqlite", "postgres"])
def target(request, tmp_path):
    if request.param == "sqlite":
        return str(tmp_path / "archive.sqlite")
    return request.getfixturevalue("pg").new_database()


def test_archive_frames_match_the_corpus(corpus, target):
    _, manifest = corpus
    with archive_of(corpus, target) as archive:
        assert archive.schema_version() == 2
        traces = archive.traces()
        assert isinstance(traces, pandas.DataFrame) and len(traces) == len(manifest)
        assert sorted(traces["vin"]) == sorted(m["vin"] for m in manifest)
        faults = [f for m in manifest for f in m["faults"]]
        counts = archive.fault_counts()
        assert {(r.ecu, r.code): r.count for r in counts.itertuples()} == collections.Counter(
            (f["ecu"], f["code"]) for f in faults)
        ecu = faults[0]["ecu"]
        assert len(archive.faults(ecu=ecu.lower())) == sum(f["ecu"] == ecu for f in faults)
        code = faults[1]["code"]
        assert set(archive.faults(code=code)["path"].map(os.path.basename)) == {
            m["file"] for m in manifest if any(f["code"] == code for f in m["faults"])}
        vin = manifest[3]["vin"]
        assert list(archive.traces(vin=vin[:6].lower())["vin"]) == [
            m["vin"] for m in manifest if m["vin"].startswith(vin[:6])]
        results = collections.Counter(d["result"] for m in manifest for d in m["downloads"])
        assert collections.Counter(archive.downloads()["result"]) == results
        assert len(archive.downloads(result="KO")) == results["KO"]
        # Values are parameters, whatever they hold; "%" in SQL text stays SQL.
        assert len(archive.faults(ecu="x' OR '1'='1")) == 0
        assert len(archive.query("SELECT count(*) AS n FROM trace_paths WHERE path LIKE '%.xml'")) == 1
        card = archive.cards(type=102).iloc[0]
        params = archive.parameters(int(card["trace_id"]), int(card["seq"]))
        assert "DEFCODE" in set(params["tag"]) or "FAMILY" in set(params["tag"])


def test_archive_types_and_times_alike_on_both_stores(corpus, tmp_path, pg):
    """One corpus into SQLite and PostgreSQL: the same typed frames, and
    since/until given as datetime, date or ISO text compare as times."""
    import datetime
    archives = [archive_of(corpus, str(tmp_path / "archive.sqlite")),
                archive_of(corpus, pg.new_database())]
    answers = []
    for archive in archives:
        traces = archive.traces()
        assert str(traces["first_date"].dtype) == "datetime64[ns]"
        assert str(traces["indexed_at_utc"].dtype) == "datetime64[ns]"
        assert str(traces["km"].dtype) == "Int64" and str(traces["cards"].dtype) == "Int64"
        commands = archive.query("SELECT * FROM commands")
        assert str(commands["end_seen"].dtype) == "boolean" and commands["end_seen"].all()
        paths = archive.paths()
        assert len(paths) == len(traces) and str(paths["modified_utc"].dtype) == "datetime64[ns]"
        counts = archive.fault_counts()
        assert str(counts["count"].dtype) == "Int64"
        assert str(counts["last_date"].dtype) == "datetime64[ns]"

        middle = sorted(traces["first_date"])[len(traces) // 2].to_pydatetime()
        since = {form: archive.traces(since=value)["id"].tolist()
                 for form, value in (("datetime", middle), ("text", middle.isoformat()))}
        assert since["datetime"] == since["text"] == traces[
            traces["last_date"] >= middle]["id"].tolist()
        day = middle.date()
        until = {form: archive.traces(until=value)["id"].tolist()
                 for form, value in (("date", day), ("text", day.isoformat()))}
        end = datetime.datetime.combine(day, datetime.time(23, 59, 59))
        assert until["date"] == until["text"] == traces[
            traces["first_date"] <= end]["id"].tolist()
        answers.append((traces.drop(columns=["indexed_at_utc"]), archive.cards(),
                        archive.faults(), archive.downloads(), counts, since, until))
        with pytest.raises(TypeError):
            archive.traces(until=20260101)
    for sqlite_answer, pg_answer in zip(*answers):
        if isinstance(sqlite_answer, dict):
            assert sqlite_answer == pg_answer
        else:
            pandas.testing.assert_frame_equal(sqlite_answer, pg_answer)
    for archive in archives:
        archive.close()


def test_archive_without_dataframes_and_read_only(corpus, tmp_path):
    target = str(tmp_path / "archive.sqlite")
    with archive_of(corpus, target) as archive:
        pass
    archive = sesmark.open_archive(target, frames=False)
    rows = archive.traces()
    assert isinstance(rows, list) and isinstance(rows[0], dict) and rows[0]["id"] == 1
    with pytest.raises(sqlite3.OperationalError):
        archive.query("DELETE FROM traces")
    archive.close()


def test_pip_install_against_an_installed_library(tmp_path, corpus):
    """pip install ./python into a venv that sees Debian's pandas, against the
    library installed by cmake --install; the package finds the library
    through pkg-config."""
    build = os.environ.get("SESMARK_BUILD_DIR")
    if not build:
        pytest.skip("SESMARK_BUILD_DIR not set (ctest sets it)")
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", build, "--prefix", str(prefix)], check=True,
                   stdout=subprocess.DEVNULL, env=child_env())
    source = tmp_path / "python"  # pip builds in the tree: a copy keeps the sources clean
    shutil.copytree(os.path.join(SOURCE, "python"), source,
                    ignore=shutil.ignore_patterns("tests", "__pycache__"))
    venv = tmp_path / "venv"
    subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", str(venv)],
                   check=True, env=child_env())
    python = str(venv / "bin" / "python")
    subprocess.run([python, "-m", "pip", "install", "-q", "--no-index", "--no-build-isolation",
                    str(source)], check=True, env=child_env())
    libdir = next(p for p in prefix.glob("lib*/pkgconfig"))
    # (A sanitised library needs the preload in this Python too: it is kept.)
    env = {k: v for k, v in os.environ.items() if k not in ("SESMARK_LIBRARY", "PYTHONPATH")}
    env["PKG_CONFIG_PATH"] = str(libdir)
    directory, manifest = corpus
    code = ("import sesmark, sys; cards = [e for e in sesmark.read_trace(sys.argv[1]) "
            "if isinstance(e, sesmark.Card)]; print(len(cards), sesmark.__file__)")
    out = subprocess.run([python, "-c", code, str(directory / manifest[0]["file"])], env=env,
                         cwd=str(tmp_path), check=True, stdout=subprocess.PIPE).stdout.decode()
    count, where = out.split()
    assert int(count) == manifest[0]["cards"]
    assert where.startswith(str(venv))
