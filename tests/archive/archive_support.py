"""What the archive tests and the Python package's tests share: the built
programs (from the environment that ctest sets), generated corpora of invented
sessions, and the two kinds of archive, an SQLite file and a database on a
PostgreSQL server of the tests' own (the fixtures, imported by each conftest)."""

import json
import os
import shutil
import sqlite3
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))
import pgserver  # noqa: E402

SESMARK = os.environ.get("SESMARK_CLI", "sesmark")
CORPUS = os.environ.get("SESMARK_CORPUS", "sesmark_trace_corpus")
SOURCE = os.environ.get("SESMARK_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))


def child_env(**extra):
    """The environment of the programs the tests run: without a preload meant
    for the test's own Python (a sanitised library's runtimes)."""
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    env.update(extra)
    return env


def sm(*args, check=None, **kw):
    """Runs the sesmark command; `check` is the exit status it must end with."""
    env = child_env(SESMARK_FORMS="none")
    env.pop("ZOLVANE_DIR", None)
    result = subprocess.run([SESMARK] + [str(a) for a in args], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env, **kw)
    result.out = result.stdout.decode("utf-8")
    result.err = result.stderr.decode("utf-8")
    if check is not None:
        assert result.returncode == check, (args, result.returncode, result.out, result.err)
    return result


def make_corpus(directory, count, seed, small=True):
    args = [CORPUS, str(directory), str(count), str(seed)] + (["--small"] if small else [])
    subprocess.run(args, check=True, env=child_env())
    with open(os.path.join(directory, "manifest.jsonl"), encoding="utf-8") as f:
        return [json.loads(line) for line in f]


@pytest.fixture(scope="session")
def corpus(tmp_path_factory):
    """40 small generated traces and their manifest (read only: copy to change)."""
    directory = tmp_path_factory.mktemp("corpus")
    return directory, make_corpus(directory, 40, 11)


@pytest.fixture(scope="session")
def pg(tmp_path_factory):
    bindir = pgserver.server_binaries()
    if bindir is None:
        pytest.skip("PostgreSQL server binaries not found under /usr/lib/postgresql/*/bin "
                    "(Debian package postgresql): the server archive is not tested")
    server = pgserver.PgServer(bindir)
    try:
        server.start()
    except subprocess.CalledProcessError as e:
        server.stop()
        pytest.fail("the test's PostgreSQL server did not start: " + e.stdout.decode())
    yield server
    server.stop()


class Archive:
    """One archive under test: its --db target and direct SQL on it."""

    def __init__(self, kind, target, fresh):
        self.kind = kind
        self.target = target
        self._fresh = fresh

    def fresh(self):
        """Another, empty archive of the same kind."""
        return Archive(self.kind, self._fresh(), self._fresh)

    def sm(self, *args, **kw):
        return sm("archive", "--db", self.target, *args, **kw)

    def rows(self, sql, params=()):
        if self.kind == "sqlite":
            with sqlite3.connect(self.target) as db:
                return db.execute(sql, params).fetchall()
        import psycopg2
        with psycopg2.connect(self.target) as db, db.cursor() as cur:
            cur.execute(sql.replace("?", "%s"), params)
            return cur.fetchall()


@pytest.fixture(params=["sqlite", "postgres"])
def archive(request, tmp_path):
    if request.param == "sqlite":
        files = iter(range(1000))
        def fresh():
            return str(tmp_path / "archive{}.sqlite".format(next(files)))
        return Archive("sqlite", fresh(), fresh)
    server = request.getfixturevalue("pg")
    return Archive("postgres", server.new_database(), server.new_database)


def copy_corpus(corpus, destination):
    directory, manifest = corpus
    shutil.copytree(directory, destination)
    return destination, manifest
