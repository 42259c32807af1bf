"""Trace archives built by `sesmark archive add`: an SQLite file, or a
PostgreSQL database (through psycopg2). Queries return pandas DataFrames when
pandas is installed, else lists of dicts. Every value is a parameter of the
statement, never part of its text."""

import datetime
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


def _moment(value, end):
    """A since/until bound as a naive datetime: a datetime as it is (an aware
    one in local time, as the traces' dates are), a date or a bare ISO day as
    its first second, or its last with `end`, an ISO text as its time."""
    if isinstance(value, datetime.datetime):
        if value.tzinfo is not None:
            value = value.astimezone().replace(tzinfo=None)
        return value.replace(microsecond=0)
    day = None
    if isinstance(value, datetime.date):
        day = value
    elif isinstance(value, str) and len(value) == 10:
        day = datetime.date.fromisoformat(value)
    elif isinstance(value, str):
        return _moment(datetime.datetime.fromisoformat(value), end)
    else:
        raise TypeError("since/until: a datetime, a date or an ISO 8601 text, not {!r}"
                        .format(value))
    return datetime.datetime.combine(day, datetime.time(23, 59, 59) if end else datetime.time())


# The kinds of value the archive's columns hold, by the type SQLite declares
# (PostgreSQL tells each result column's type itself).
_SQLITE_KINDS = {"DATETIME": "date", "BOOLEAN": "bool", "INTEGER": "int"}
_PG_KINDS = {1114: "date", 16: "bool", 20: "int", 21: "int", 23: "int"}
# Aggregates the methods below name, which no table declares.
_COUNT_COLUMNS = {"count": "int", "traces": "int"}
# The first path of a trace (traces.id of the alias), as a column "path".
_FIRST_PATH = "(SELECT min(p.path) FROM trace_paths p WHERE p.trace_id = {}.id) AS path"


def _convert(kind, value):
    if value is None:
        return None
    if kind == "date" and isinstance(value, str):
        return datetime.datetime.fromisoformat(value)
    if kind == "bool":
        return bool(value)
    return value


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
            self._kinds = {}
        else:
            # Read only: an analyst's queries never change the archive.
            self._db = sqlite3.connect("file:{}?mode=ro".format(target.replace("?", "%3f")),
                                       uri=True)
            self._server = False
            self._kinds = dict(_COUNT_COLUMNS)
            tables = [r[0] for r in self._db.execute(
                "SELECT name FROM sqlite_master WHERE type = 'table'")]
            for table in tables:
                for column in self._db.execute("SELECT name, type FROM pragma_table_info(?)",
                                               (table,)):
                    kind = _SQLITE_KINDS.get(column[1].split(" ")[0].upper())
                    if kind:
                        self._kinds[column[0]] = kind

    def close(self):
        self._db.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def query(self, sql, params=()):
        """Any SELECT with "?" placeholders. Values come typed alike from both
        stores: dates as datetimes (naive local time, as the traces hold them;
        indexed_at_utc and the paths' times in UTC), integers, booleans."""
        if self._server:
            sql = sql.replace("%", "%%").replace("?", "%s")
        cur = self._db.cursor()
        try:
            cur.execute(sql, tuple(params))
            columns = [d[0] for d in cur.description]
            if self._server:
                kinds = [_PG_KINDS.get(d[1]) for d in cur.description]
            else:
                kinds = [self._kinds.get(c) for c in columns]
            rows = [tuple(_convert(k, v) for k, v in zip(kinds, r)) for r in cur.fetchall()]
        finally:
            cur.close()
        if self.frames:
            frame = pandas.DataFrame.from_records(rows, columns=columns)
            for column, kind in zip(columns, kinds):
                if kind == "date":
                    frame[column] = pandas.to_datetime(frame[column])
                elif kind == "int":
                    frame[column] = frame[column].astype("Int64")
                elif kind == "bool":
                    frame[column] = frame[column].astype("boolean")
            return frame
        return [dict(zip(columns, r)) for r in rows]

    def schema_version(self):
        rows = self.query("SELECT max(version) AS version FROM schema_version")
        return int(rows["version"][0] if self.frames else rows[0]["version"])

    def _star(self, alias, table):
        """The columns of a table, as alias.column, but the month partitions'
        key trace_date (PostgreSQL's: the trace's date, -infinity for none)."""
        if self._server:
            rows = self.query("SELECT column_name AS name FROM information_schema.columns WHERE "
                              "table_schema = current_schema() AND table_name = ? "
                              "ORDER BY ordinal_position", (table,))
        else:
            rows = self.query("SELECT name FROM pragma_table_info(?)", (table,))
        names = list(rows["name"]) if self.frames else [r["name"] for r in rows]
        return ", ".join("{}.{}".format(alias, n) for n in names if n != "trace_date")

    @staticmethod
    def _where(conditions):
        return (" WHERE " + " AND ".join(conditions)) if conditions else ""

    def _trace_conditions(self, vin, since, until, alias="t"):
        conditions, params = [], []
        if vin:
            conditions.append("substr({}.vin_key, 1, ?) = ?".format(alias))
            params += [len(vin), _upper(vin)]
        # Compared as times: a datetime on PostgreSQL, its ISO 8601 text (the
        # stored form) on SQLite.
        for value, condition, end in ((since, "{}.last_date >= ?", False),
                                      (until, "{}.first_date <= ?", True)):
            if value is None:
                continue
            moment = _moment(value, end)
            conditions.append(condition.format(alias))
            params.append(moment if self._server else moment.isoformat(timespec="seconds"))
        return conditions, params

    def traces(self, vin=None, since=None, until=None):
        """Traces (one a content, with its first path), optionally of a VIN
        prefix (any case) and overlapping a date range; since and until take
        a datetime, a date or an ISO 8601 text (a bare day: all of it)."""
        conditions, params = self._trace_conditions(vin, since, until)
        return self.query("SELECT t.*, " + _FIRST_PATH.format("t") + " FROM traces t" +
                          self._where(conditions) + " ORDER BY t.id", params)

    def paths(self, trace_id=None):
        """Where each trace's content was found: one row a path."""
        conditions, params = [], []
        if trace_id is not None:
            conditions.append("trace_id = ?")
            params.append(trace_id)
        return self.query("SELECT * FROM trace_paths" + self._where(conditions) +
                          " ORDER BY trace_id, path", params)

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
        return self.query("SELECT " + _FIRST_PATH.format("t") + ", t.vin, " +
                          self._star("c", "cards") +
                          " FROM cards c JOIN "
                          "traces t ON t.id = c.trace_id" + self._where(conditions) +
                          " ORDER BY c.trace_id, c.seq", params)

    def parameters(self, trace_id, card_seq=None):
        conditions, params = ["trace_id = ?"], [trace_id]
        if card_seq is not None:
            conditions.append("card_seq = ?")
            params.append(card_seq)
        return self.query("SELECT " + self._star("parameters", "parameters") +
                          " FROM parameters" + self._where(conditions) +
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
        return self.query("SELECT " + _FIRST_PATH.format("t") + ", t.vin, " +
                          self._star("f", "faults") +
                          " FROM faults f JOIN "
                          "traces t ON t.id = f.trace_id" + self._where(conditions) +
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
        return self.query("SELECT " + _FIRST_PATH.format("t") + ", t.vin, " +
                          self._star("d", "downloads") +
                          " FROM downloads d "
                          "JOIN traces t ON t.id = d.trace_id" + self._where(conditions) +
                          " ORDER BY d.trace_id, d.card_seq, d.seq", params)


def open_archive(target, frames=None):
    """Opens an archive: an SQLite file, or a postgresql:// URI."""
    return Archive(target, frames)
