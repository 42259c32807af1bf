"""bench/run --archive [--traces N] [--jobs J] [--rounds R]: indexes N generated
traces (sesmark_trace_corpus, realistic sizes from a few KB to a few MB) into
a fresh SQLite archive and into a local PostgreSQL server started for the
run, and measures each against its engine's bulk-load floor on the same
rows, in the same run, interleaved (R rounds of ingest then floor):

- SQLite: the archive's rows, exported as CSV, loaded by the sqlite3 shell's
  .import in one transaction into the same tables, indexes and pragmas (the
  CHECKs left out: .import writes '' for NULL, which a date's CHECK refuses);
- PostgreSQL: the same rows loaded by COPY in one transaction into the same
  schema (tables, keys, indexes, the month partitions made beforehand).

The ingest (sesmark_archive_bench) runs in 10 batches, each beside the
reader's own pass over the same files, and gives the peak RSS after the first
and the last batch and the in-process latency of searches by VIN prefix,
fault code and a month of dates; the same searches are then timed as whole
sesmark processes. Prints a table and the targets."""

import argparse
import json
import os
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "archive"))
import pgserver  # noqa: E402

TABLES = ["traces", "trace_paths", "header_blocks", "header_fields", "commands", "cards",
          "parameters", "frames", "contexts", "problems", "faults", "downloads"]


def run_bench(build, corpus, target, jobs):
    out = subprocess.run([os.path.join(build, "bench", "sesmark_archive_bench"), "--corpus",
                          corpus, "--db", target, "--jobs", str(jobs)],
                         check=True, stdout=subprocess.PIPE).stdout.decode()
    return json.loads(out)


def fresh_sqlite(path):
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(path + suffix):
            os.remove(path + suffix)
    return path


def sqlite_floor_files(db, work):
    """The archive's rows as CSV, a file a table, and its schema without CHECKs."""
    os.makedirs(work, exist_ok=True)
    for table in TABLES:
        with open(os.path.join(work, table + ".csv"), "wb") as f:
            subprocess.run(["sqlite3", "-csv", db, "SELECT * FROM " + table], stdout=f, check=True)
    schema = subprocess.run(["sqlite3", db, ".schema"], check=True,
                            stdout=subprocess.PIPE).stdout.decode()
    schema = re.sub(r" CHECK \((?:[^()]|\([^()]*\))*\)", "", schema)
    # The planner's statistics (of add's PRAGMA optimize) are SQLite's own.
    schema = "\n".join(line for line in schema.splitlines()
                       if not line.startswith("CREATE TABLE sqlite_stat"))
    with open(os.path.join(work, "schema.sql"), "w") as f:
        f.write(schema)


def sqlite_floor(work, db):
    fresh_sqlite(db)
    pragmas = ("PRAGMA journal_mode = WAL;\nPRAGMA synchronous = NORMAL;\n"
               "PRAGMA foreign_keys = ON;\nPRAGMA cache_size = -65536;\n"
               "PRAGMA wal_autocheckpoint = 16384;\n")
    subprocess.run(["sqlite3", db], input=(pragmas + open(os.path.join(work, "schema.sql")).read())
                   .encode(), check=True, stdout=subprocess.DEVNULL)
    script = pragmas + "BEGIN;\n" + "".join(
        ".import --csv {} {}\n".format(os.path.join(work, t + ".csv"), t) for t in TABLES) + \
        "COMMIT;\n"
    started = time.monotonic()
    subprocess.run(["sqlite3", db], input=script.encode(), check=True, stdout=subprocess.DEVNULL)
    seconds = time.monotonic() - started
    with sqlite3.connect(db) as check:
        rows = sum(check.execute("SELECT count(*) FROM " + t).fetchone()[0] for t in TABLES)
    return seconds, rows


def psql(server, database, *args, **kw):
    return server._run([os.path.join(server.bindir, "psql"), "-h", server.socket_dir, "-U",
                        "archive", "-d", database, "-q", "-v", "ON_ERROR_STOP=1"] + list(args),
                       **kw)


def database_of(uri):
    return uri.split("///", 1)[1].split("?", 1)[0]


def pg_floor_files(server, uri):
    database = database_of(uri)
    work = os.path.join(server.scratch, "floor")
    server._run(["mkdir", "-p", work])
    schema = server._run([os.path.join(server.bindir, "pg_dump"), "-h", server.socket_dir, "-U",
                          "archive", "--schema-only", "--no-owner", database]).stdout
    for table in TABLES:
        psql(server, database, "-c", "\\copy (SELECT * FROM {}) TO '{}'".format(
            table, os.path.join(work, table)))
    return work, schema


def pg_floor(server, work, schema):
    uri = server.new_database()
    database = database_of(uri)
    psql(server, database, "-f", "-", input=schema)
    script = "BEGIN;\n" + "".join("\\copy {} FROM '{}'\n".format(t, os.path.join(work, t))
                                  for t in TABLES) + "COMMIT;\n"
    started = time.monotonic()
    psql(server, database, "-f", "-", input=script.encode())
    seconds = time.monotonic() - started
    rows = sum(int(psql(server, database, "-At", "-c", "SELECT count(*) FROM " + t).stdout)
               for t in TABLES)
    return seconds, rows


def process_searches(sesmark, target, manifest, count=20):
    """The median wall time of whole sesmark search processes, ms."""
    vins = [m["vin"][:9] for m in manifest]
    codes = [f["code"] for m in manifest for f in m["faults"]]
    months = sorted({m["first_day"][:7] for m in manifest})
    kinds = {
        "vin": lambda i: ["--vin", vins[i * 7919 % len(vins)]],
        "fault": lambda i: ["--fault", codes[i * 104729 % len(codes)], "--traces"],
        "date": lambda i: ["--type", "102", "--from", months[i * 31 % len(months)] + "-01",
                           "--to", months[i * 31 % len(months)] + "-28"],
    }
    out = {}
    for name, args in kinds.items():
        times = []
        for i in range(count):
            started = time.monotonic()
            r = subprocess.run([sesmark, "archive", "--db", target, "search"] + args(i),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times.append((time.monotonic() - started) * 1000)
            assert r.returncode in (0, 1), (name, r.returncode)
        out[name] = statistics.median(times)
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--traces", type=int, default=10000)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--rounds", type=int, default=2)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    sesmark = os.path.join(build, "tools", "sesmark")
    corpus = os.path.join(build, "archive-corpus-{}".format(args.traces))
    if not os.path.exists(os.path.join(corpus, "manifest.jsonl")):
        t = time.time()
        subprocess.run([os.path.join(build, "archive", "sesmark_trace_corpus"), corpus,
                        str(args.traces), "2026"], check=True)
        print("corpus: {} traces recorded in {:.0f} s".format(args.traces, time.time() - t))
    with open(os.path.join(corpus, "manifest.jsonl")) as f:
        manifest = [json.loads(line) for line in f]
    size = sum(os.path.getsize(os.path.join(corpus, f)) for f in os.listdir(corpus)
               if f.endswith(".xml"))
    print("corpus: {} traces, {:.0f} MB, {}".format(args.traces, size / 1e6, corpus))

    results, floors = [], []
    db = os.path.join(build, "archive-bench.sqlite")
    work = os.path.join(build, "archive-floor")
    for round_ in range(args.rounds):
        r = run_bench(build, corpus, fresh_sqlite(db), 1)
        r["round"] = round_ + 1
        if round_ == 0:
            sqlite_floor_files(db, work)
            r["process_ms"] = process_searches(sesmark, db, manifest)
        results.append(r)
        seconds, rows = sqlite_floor(work, os.path.join(build, "archive-floor.sqlite"))
        floors.append(("sqlite", round_ + 1, seconds, rows))
    if args.jobs > 1:
        r = run_bench(build, corpus, fresh_sqlite(db), args.jobs)
        results.append(r)
    shutil.rmtree(work, ignore_errors=True)

    bindir = pgserver.server_binaries()
    if bindir is None:
        print("PostgreSQL: no server binaries under /usr/lib/postgresql/*/bin, not measured")
    else:
        server = pgserver.PgServer(bindir)
        try:
            server.start()
            for round_ in range(args.rounds):
                target = server.new_database()
                r = run_bench(build, corpus, target, 1)
                r["round"] = round_ + 1
                if round_ == 0:
                    pg_work, schema = pg_floor_files(server, target)
                    r["process_ms"] = process_searches(sesmark, target, manifest)
                results.append(r)
                seconds, rows = pg_floor(server, pg_work, schema)
                floors.append(("postgresql", round_ + 1, seconds, rows))
            if args.jobs > 1:
                results.append(run_bench(build, corpus, server.new_database(), args.jobs))
        finally:
            server.stop()

    print()
    head = "{:<11} {:>5} {:>4} {:>8} {:>8} {:>8} {:>8} {:>11} {:>11} {:>11} {:>13}"
    print(head.format("archive", "round", "jobs", "index s", "floor s", "floor/", "reader/",
                      "VIN ms", "fault ms", "date ms", "RSS MiB"))
    print(head.format("", "", "", "", "", "index", "index", "med/p95", "med/p95", "med/p95",
                      "1st/last"))
    for r in results:
        floor = [f for f in floors if f[0] == r["target"] and f[1] == r.get("round")]
        print(head.format(
            r["target"], r.get("round", "-"), r["jobs"], "{:.1f}".format(r["index_seconds"]),
            "{:.1f}".format(floor[0][2]) if floor else "-",
            "{:.2f}".format(floor[0][2] / r["index_seconds"]) if floor else "-",
            "{:.2f}".format(r["index_vs_reader_median"]),
            "{:.2f}/{:.2f}".format(r["vin_search_ms_median"], r["vin_search_ms_p95"]),
            "{:.2f}/{:.2f}".format(r["fault_search_ms_median"], r["fault_search_ms_p95"]),
            "{:.2f}/{:.2f}".format(r["date_search_ms_median"], r["date_search_ms_p95"]),
            "{:.0f}/{:.0f}".format(r["rss_kib_after_first_batch"] / 1024,
                                   r["rss_kib_after_last_batch"] / 1024)))
    for store, round_, seconds, rows in floors:
        print("floor {} round {}: {} rows in {:.2f} s".format(store, round_, rows, seconds))
    for r in results:
        if "process_ms" in r:
            print("{} whole-process search ms (median of 20): VIN {:.1f}, fault {:.1f}, "
                  "date {:.1f}".format(r["target"], r["process_ms"]["vin"],
                                       r["process_ms"]["fault"], r["process_ms"]["date"]))
    print()
    print("targets: ingest at least 0.5 of its floor (floor/index, one job); VIN, fault and "
          "date searches under 10 ms in-process; RSS flat from the first batch to the last")
    print("json: " + json.dumps({"results": results, "floors": floors}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
