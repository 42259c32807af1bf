"""Trace archives built by `sesmark archive add`: an SQLite file, or a
PostgreSQL database (through psycopg2). Queries return pandas DataFrames when
pandas is installed, else lists of dicts. Every value is a parameter of the
statement, never part of its text."""

import sqlite3

try:
    import pandas
except ImportError:  # DataFrames are optional
    pandas = None


def _is_server(target):
    return target.startswith("postgresql://") or target.startswith("postgres://")


def _upper(text):
    """ASCII capitals, as the archive's case-insensitive keys are made."""
    return "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in text)


class Archive:
    """An open archive. `frames`: True for DataFrames (pandas needed), False for
    lists of dicts, None for DataFrames when pandas is installed."""

    def __init__(self, target, frames=None):
        self.target = target
        if frames and pandas is None:
            raise ImportError("pandas is not installed (Debian: python3-pandas)")
        self.frames = (pandas is not None) if frames is None else frames
        if _is_server(target):
            try:
                import psycopg2
            except ImportError as e:
                raise ImportError("a PostgreSQL archive needs psycopg2 "
                                  "(Debian: python3-psycopg2)") from e
            self._db = psycopg2.connect(target)
            self._db.set_session(readonly=True, autocommit=True)
            self._server = True
        else:
            # Read only: an analyst's queries never change the archive.
            self._db = sqlite3.connect("file:{}?mode=ro".format(target.replace("?", "%3f")),
                                       uri=True)
            self._server = False

    def close(self):
        self._db.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def query(self, sql, params=()):
        """Any SELECT with "?" placeholders."""
        if self._server:
            sql = sql.replace("%", "%%").replace("?", "%s")
        cur = self._db.cursor()
        try:
            cur.execute(sql, tuple(params))
            columns = [d[0] for d in cur.description]
            rows = cur.fetchall()
        finally:
            cur.close()
        if self.frames:
            return pandas.DataFrame.from_records(rows, columns=columns)
        return [dict(zip(columns, r)) for r in rows]

    def schema_version(self):
        rows = self.query("SELECT max(version) AS version FROM schema_version")
        return int(rows["version"][0] if self.frames else rows[0]["version"])

    @staticmethod
    def _where(conditions):
        return (" WHERE " + " AND ".join(conditions)) if conditions else ""

    def _trace_conditions(self, vin, since, until, alias="t"):
        conditions, params = [], []
        if vin:
            conditions.append("substr({}.vin_key, 1, ?) = ?".format(alias))
            params += [len(vin), _upper(vin)]
        if since:
            conditions.append("{}.last_date >= ?".format(alias))
            params.append(since)
        if until:
            conditions.append("{}.first_date <= ?".format(alias))
            params.append(until + "T23:59:59" if len(until) == 10 else until)
        return conditions, params

    def traces(self, vin=None, since=None, until=None):
        """Traces, optionally of a VIN prefix (any case) and overlapping a date range."""
        conditions, params = self._trace_conditions(vin, since, until)
        return self.query("SELECT * FROM traces t" + self._where(conditions) + " ORDER BY t.id",
                          params)

    def cards(self, trace_id=None, type=None, ecu=None):
        conditions, params = [], []
        if trace_id is not None:
            conditions.append("c.trace_id = ?")
            params.append(trace_id)
        if type is not None:
            conditions.append("c.type = ?")
            params.append(type)
        if ecu:
            conditions.append("upper(c.ecu) = ?")
            params.append(_upper(ecu))
        return self.query("SELECT t.path, t.vin, c.* FROM cards c JOIN traces t ON t.id = "
                          "c.trace_id" + self._where(conditions) + " ORDER BY c.trace_id, c.seq",
                          params)

    def parameters(self, trace_id, card_seq=None):
        conditions, params = ["trace_id = ?"], [trace_id]
        if card_seq is not None:
            conditions.append("card_seq = ?")
            params.append(card_seq)
        return self.query("SELECT * FROM parameters" + self._where(conditions) +
                          " ORDER BY card_seq, seq", params)

    def faults(self, ecu=None, code=None, family=None, vin=None, since=None, until=None):
        """Faults of fault list cards, with their trace's path and VIN."""
        conditions, params = self._trace_conditions(vin, since, until)
        for column, value in (("f.ecu", ecu), ("f.family", family)):
            if value:
                conditions.append("upper({}) = ?".format(column))
                params.append(_upper(value))
        if code:
            conditions.append("(upper(f.code) = ? OR upper(f.pcode) = ?)")
            params += [_upper(code), _upper(code)]
        return self.query("SELECT t.path, t.vin, f.* FROM faults f JOIN traces t ON t.id = "
                          "f.trace_id" + self._where(conditions) +
                          " ORDER BY f.trace_id, f.card_seq, f.seq", params)

    def fault_counts(self):
        """How often each ECU reports each fault code, in how many traces, since when."""
        return self.query("SELECT ecu, coalesce(code, pcode) AS code, count(*) AS count, "
                          "count(DISTINCT trace_id) AS traces, min(date) AS first_date, "
                          "max(date) AS last_date FROM faults GROUP BY ecu, coalesce(code, pcode) "
                          "ORDER BY ecu, code")

    def downloads(self, result=None, ecu=None):
        conditions, params = [], []
        if result is not None:
            conditions.append("d.result = ?")
            params.append(result)
        if ecu:
            conditions.append("upper(d.ecu) = ?")
            params.append(_upper(ecu))
        return self.query("SELECT t.path, t.vin, d.* FROM downloads d JOIN traces t ON t.id = "
                          "d.trace_id" + self._where(conditions) +
                          " ORDER BY d.trace_id, d.card_seq, d.seq", params)


def open_archive(target, frames=None):
    """Opens an archive: an SQLite file, or a postgresql:// URI."""
    return Archive(target, frames)
