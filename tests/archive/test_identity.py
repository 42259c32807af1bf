"""A trace is its content: copies counted once with every path, removal by
path, id or hash prefix; what add refuses at once (FIFOs, devices); the
ranked lists of stats cut at --top; a date-bounded search on PostgreSQL
reading only the month partitions of its dates."""

import json
import os
import re
import shutil
import subprocess
import threading

from archive_support import SESMARK, child_env, copy_corpus


def stats(archive, *args):
    return json.loads(archive.sm("stats", "--json", *args, check=0).out)


def test_copies_are_one_trace_with_every_path(archive, corpus, tmp_path):
    directory, manifest = copy_corpus(corpus, tmp_path / "traces")
    first, second = manifest[0], manifest[1]
    mail = tmp_path / "mail"
    mail.mkdir()
    shutil.copy(directory / first["file"], mail / "received.xml")
    shutil.copy(directory / first["file"], mail / "again.xml")
    r = archive.sm("add", directory, mail, check=0)
    assert "added 40, copies 2, replaced 0, unchanged 0," in r.out and "(42 files)" in r.out
    s = stats(archive, "--top", "0")
    assert (s["traces"], s["paths"]) == (40, 42)
    assert s["cards"] == sum(m["cards"] for m in manifest)  # the copies counted once

    (hit,) = json.loads(archive.sm("search", "--json", "--vin", first["vin"], check=0).out)[
        "results"]
    assert sorted(os.path.basename(p) for p in hit["paths"]) == sorted(
        ["again.xml", first["file"], "received.xml"])
    assert hit["path"] == sorted(hit["paths"])[0]
    # show: what print gives for the path named; the other paths on stderr.
    shown = archive.sm("show", mail / "received.xml", check=0)
    assert str(mail / "received.xml") in shown.out.splitlines()[0]
    assert shown.err.count("the same trace also at") == 2
    (digest,), = archive.rows("SELECT content_hash FROM traces WHERE id = ?", (hit["id"],))
    assert archive.sm("show", digest[:10], check=0).out == archive.sm("show", hit["id"],
                                                                      check=0).out

    # Removing a path keeps the trace while it has another; the last takes it.
    r = archive.sm("remove", mail / "again.xml", check=0)
    assert "removed the path" in r.out
    archive.sm("remove", directory / first["file"], check=0)
    assert stats(archive)["traces"] == 40
    r = archive.sm("remove", mail / "received.xml", check=0)
    assert "removed the path" not in r.out
    assert (stats(archive)["traces"], stats(archive)["paths"]) == (39, 39)
    # A changed copy leaves the content it was a copy of.
    shutil.copy(directory / second["file"], mail / "second.xml")
    archive.sm("add", mail / "second.xml", check=0)
    with open(mail / "second.xml", "ab") as f:
        f.write(b"\n")
    r = archive.sm("add", mail / "second.xml", check=0)
    assert "added 0, copies 0, replaced 1," in r.out
    assert (stats(archive)["traces"], stats(archive)["paths"]) == (40, 40)
    # Prune: a gone copy drops its path only.
    shutil.copy(directory / second["file"], mail / "third.xml")
    archive.sm("add", mail / "third.xml", check=0)
    os.remove(mail / "third.xml")
    r = archive.sm("prune", check=0)
    assert "1 paths pruned, 0 traces removed" in r.out and "the path only" in r.out
    # What names no trace, or more than one, is refused.
    assert "not in the archive" in archive.sm("show", "zzzz").err
    assert archive.sm("remove", "0123456789abcdef" * 4).returncode == 2


def test_add_refuses_fifos_and_devices_at_once(archive, corpus, tmp_path):
    directory, manifest = corpus
    fifo = tmp_path / "pipe.xml"
    os.mkfifo(fifo)
    link = tmp_path / "link.xml"
    os.symlink(fifo, link)
    zero = tmp_path / "zero.xml"
    os.symlink("/dev/zero", zero)
    # Nobody ever writes into the FIFO: add must not wait for it.
    timer = threading.Timer(60, lambda: open(fifo, "wb").close())
    timer.start()
    try:
        r = archive.sm("add", fifo, link, "/dev/zero", zero, directory / manifest[0]["file"],
                       timeout=60)
    finally:
        timer.cancel()
    assert r.returncode == 2, r.err
    assert "added 1, copies 0, replaced 0, unchanged 0, damaged 0, skipped 0, failed 4" in r.out
    # Links are reported by the path they lead to.
    assert r.err.count(str(fifo) + ": unreadable: not a regular file") == 2, r.err
    assert r.err.count("/dev/zero: unreadable: not a regular file") == 2, r.err


def test_a_value_longer_than_the_archive_keeps_is_refused_alone(archive, corpus, tmp_path):
    directory, manifest = corpus
    big = tmp_path / "big.xml"
    whole = (directory / manifest[0]["file"]).read_bytes()
    at = whole.index(b'<ATTRIBUT NAME="VEHNAME">') + len(b'<ATTRIBUT NAME="VEHNAME">')
    with open(big, "wb") as f:
        f.write(whole[:at])
        chunk = b"A" * (1 << 20)
        for _ in range(65):  # 65 MiB, beyond the 64 MiB the archive keeps
            f.write(chunk)
        f.write(whole[whole.index(b"</ATTRIBUT>", at):])
    r = archive.sm("add", big, directory / manifest[1]["file"])
    assert r.returncode == 2
    assert "added 1," in r.out and "failed 1" in r.out
    assert re.search(r"big\.xml: failed: a value of .* bytes .*longer than the archive keeps "
                     r"\(64 MiB\): not indexed \(failed\)", r.err), r.err
    assert stats(archive)["traces"] == 1


def test_stats_top_cuts_every_ranked_list(archive, corpus):
    directory, manifest = corpus
    archive.sm("add", directory, check=0)
    full = stats(archive, "--top", "0")
    top = stats(archive, "--top", "3")
    assert top["top"] == 3
    for name in ("cards_by_type", "faults_by_ecu", "faults_by_family", "downloads_by_result"):
        rows = full[name]
        assert top["ranked_totals"][name] == len(rows)
        counts = [x["count"] for x in rows]
        assert counts == sorted(counts, reverse=True), name  # largest first
        assert top[name] == rows[:3], name
    assert len(stats(archive)["faults_by_ecu"]) == 20  # the default
    text = archive.sm("stats", "--top", "2", check=0).out
    assert "fault codes per ECU (the first 2 of {}, --top N for more)".format(
        len(full["faults_by_ecu"])) in text
    assert archive.sm("stats", "--top", "-1").returncode == 2


def test_a_date_bounded_search_reads_only_its_months(archive, corpus):
    directory, manifest = corpus
    archive.sm("add", directory, check=0)
    days = sorted(m["first_day"] for m in manifest)
    month = days[len(days) // 2][:7]
    low, high = month + "-01", month + "-28"
    expect = sorted(m["file"] for m in manifest if low <= m["first_day"] <= high)
    r = archive.sm("search", "--json", "--traces", "--type", "102", "--from", low, "--to", high)
    found = sorted(os.path.basename(t["path"]) for t in json.loads(r.out)["results"]) if (
        r.returncode == 0) else []
    assert found == sorted(f for f in expect if any(
        m["file"] == f and m["fault_lists"] for m in manifest))
    if archive.kind != "postgres":
        plan = archive.sm("search", "--explain", "--type", "102", "--from", low, check=0).out
        assert "cards" in plan
        return
    months = sorted({m["first_day"][:7].replace("-", "_") for m in manifest})
    assert len(months) > 3
    partitions = {name for (name,) in archive.rows(
        "SELECT c.relname FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid "
        "JOIN pg_class p ON p.oid = i.inhparent WHERE p.relname = 'cards'")}
    assert {"cards_" + m for m in months} | {"cards_undated"} == partitions
    plan = archive.sm("search", "--explain", "--type", "102", "--field", "FAMILY~a",
                      "--from", low, "--to", high, check=0).out
    read = set(re.findall(r"\b((?:cards|parameters|faults|frames)_\d{4}_\d{2})\b", plan))
    want = month.replace("-", "_")
    # The month itself, and at most the one before (a session begun the month before).
    assert "cards_" + want in read and "parameters_" + want in read, plan
    assert all(name.split("_", 1)[1] <= want for name in read), plan
    assert len({name.split("_", 1)[1] for name in read}) <= 2, plan
    assert "undated" not in plan
