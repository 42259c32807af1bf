"""bench/run --archive [--traces N] [--jobs J]: indexes N generated traces
(sesmark_trace_corpus, realistic sizes from a few KB to a few MB) into a fresh
SQLite archive and into a local PostgreSQL server started for the run, each in
batches paired with the reader's own pass over the same files, then times
searches by VIN and by fault code. Prints a table and the targets."""

import argparse
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "archive"))
import pgserver  # noqa: E402


def run_bench(build, corpus, target, jobs):
    out = subprocess.run([os.path.join(build, "bench", "sesmark_archive_bench"), "--corpus",
                          corpus, "--db", target, "--jobs", str(jobs)],
                         check=True, stdout=subprocess.PIPE).stdout.decode()
    return json.loads(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--traces", type=int, default=10000)
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    corpus = os.path.join(build, "archive-corpus-{}".format(args.traces))
    if not os.path.exists(os.path.join(corpus, "manifest.jsonl")):
        t = time.time()
        subprocess.run([os.path.join(build, "archive", "sesmark_trace_corpus"), corpus,
                        str(args.traces), "2026"], check=True)
        print("corpus: {} traces recorded in {:.0f} s".format(args.traces, time.time() - t))
    size = sum(os.path.getsize(os.path.join(corpus, f)) for f in os.listdir(corpus)
               if f.endswith(".xml"))
    print("corpus: {} traces, {:.0f} MB, {}".format(args.traces, size / 1e6, corpus))

    results = []
    for jobs in sorted({1, args.jobs}):
        db = os.path.join(build, "archive-bench.sqlite")
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(db + suffix):
                os.remove(db + suffix)
        results.append(run_bench(build, corpus, db, jobs))
    bindir = pgserver.server_binaries()
    if bindir is None:
        print("PostgreSQL: no server binaries under /usr/lib/postgresql/*/bin, not measured")
    else:
        server = pgserver.PgServer(bindir)
        try:
            server.start()
            for jobs in sorted({1, args.jobs}):
                results.append(run_bench(build, corpus, server.new_database(), jobs))
        finally:
            server.stop()

    print()
    print("{:<11} {:>4} {:>9} {:>9} {:>9} {:>9} {:>10} {:>10} {:>10} {:>10}".format(
        "archive", "jobs", "reader", "index", "index", "index/", "VIN ms", "fault ms", "RSS MiB",
        "RSS MiB"))
    print("{:<11} {:>4} {:>9} {:>9} {:>9} {:>9} {:>10} {:>10} {:>10} {:>10}".format(
        "", "", "MB/s", "traces/s", "MB/s", "reader", "med/p95", "med/p95", "1st batch",
        "last"))
    for r in results:
        print("{:<11} {:>4} {:>9.1f} {:>9.0f} {:>9.1f} {:>9.2f} {:>10} {:>10} {:>10.1f} {:>10.1f}"
              .format(r["target"], r["jobs"], r["reader_mb_s"], r["index_traces_s"],
                      r["index_mb_s"], r["index_vs_reader_median"],
                      "{:.2f}/{:.2f}".format(r["vin_search_ms_median"], r["vin_search_ms_p95"]),
                      "{:.2f}/{:.2f}".format(r["fault_search_ms_median"],
                                             r["fault_search_ms_p95"]),
                      r["rss_kib_after_first_batch"] / 1024, r["rss_kib_after_last_batch"] / 1024))
    print()
    print("targets: SQLite indexing at least 0.5 of the reader (index/reader, median of paired "
          "batches, one job); VIN search under 10 ms; RSS flat from the first batch to the last")
    return 0


if __name__ == "__main__":
    sys.exit(main())
