/*
 * Keeps the archive in one SQLite file. Each SQL text is compiled once, kept in m_Statements and
 * run again after a reset and new bindings. A trace's rows go through a Sink directly into their
 * tables, so nothing waits for a flush, and Commit or Rollback decides over all of them.
 * Statements are reset as soon as they have run, because one left half-way keeps its read open.
 * The connection is opened without SQLite's own mutex, so it must not be used by two threads at
 * once.
 */
#include "SqliteStore.h"

#include <sqlite3.h>

namespace sesmark::archive {

// Binds each value of a row to a table's cached INSERT and runs it.
class SqliteStore::Sink : public RowSink {
public:
    // Borrows the cached statement, so two sinks for the same table must not be in use together.
    Sink(SqliteStore& store, const TableSchema& table)
        : m_Store(store), m_Stmt(store.Prepare(table.InsertSql(Dialect::Sqlite))) {}
    // The texts were bound without a copy; clearing keeps the cached statement from pointing at
    // rows that are gone.
    ~Sink() override { sqlite3_clear_bindings(m_Stmt); }
    void Int(std::int64_t value) override { Check(sqlite3_bind_int64(m_Stmt, ++m_Column, value)); }
    void Bool(bool value) override { Check(sqlite3_bind_int(m_Stmt, ++m_Column, value ? 1 : 0)); }
    void Text(std::string_view value) override {
        // The rows outlive the statement's step: no copy needed.
        Check(sqlite3_bind_text64(m_Stmt, ++m_Column, value.data(), value.size(), SQLITE_STATIC,
                                  SQLITE_UTF8));
    }
    void Null() override { Check(sqlite3_bind_null(m_Stmt, ++m_Column)); }
    void EndRow() override {
        // The reset comes before the check so that the statement is ready again even after a
        // failure; SQLite still reports the step's error to Fail afterwards.
        const int rc = sqlite3_step(m_Stmt);
        sqlite3_reset(m_Stmt);
        if (rc != SQLITE_DONE)
            m_Store.Fail("insert");
        // Parameters count from 1 and the column is raised before each bind, so 0 makes the next
        // row start at the first.
        m_Column = 0;
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK)
            m_Store.Fail("bind");
    }
    SqliteStore& m_Store;
    sqlite3_stmt* m_Stmt = nullptr;
    int m_Column = 0;
};

SqliteStore::SqliteStore(const std::string& path) : m_Path(path) {
    const int rc =
        sqlite3_open_v2(path.c_str(), &m_Db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open normally still yields a handle, which holds the message and must be closed.
    // Without one, for want of memory, the text comes from the code alone.
    if (rc != SQLITE_OK) {
        const std::string message = m_Db ? sqlite3_errmsg(m_Db) : sqlite3_errstr(rc);
        sqlite3_close(m_Db);
        m_Db = nullptr;
        throw ArchiveError(path + ": " + message);
    }
    sqlite3_busy_timeout(m_Db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(m_Db, 1);
    try {
        // WAL: readers and one writer at once; NORMAL keeps every committed
        // transaction across a crash of the program (not of the machine).
        Execute("PRAGMA journal_mode = WAL", {});
        Execute("PRAGMA synchronous = NORMAL", {});
        // Every connection enforces the keys (and deletes a trace's rows with it).
        Execute("PRAGMA foreign_keys = ON", {});
        // Bulk adds: the trees' pages stay in memory (64 MiB), and the WAL is
        // copied back into the file every 64 MiB rather than every 4.
        Execute("PRAGMA cache_size = -65536", {});
        // Counted in pages: 16384 of the usual 4 KiB make 64 MiB. The cache size above is negative
        // and therefore counts KiB.
        Execute("PRAGMA wal_autocheckpoint = 16384", {});
    } catch (...) {
        // The destructor does not run after a throwing constructor. Statements go first, as
        // sqlite3_close refuses while one is left.
        for (auto& [sql, stmt] : m_Statements)
            sqlite3_finalize(stmt);
        sqlite3_close(m_Db);
        throw;
    }
}

SqliteStore::~SqliteStore() {
    for (auto& [sql, stmt] : m_Statements)
        sqlite3_finalize(stmt);
    sqlite3_close(m_Db);
}

void SqliteStore::Fail(const std::string& what) {
    throw ArchiveError(m_Path + ": " + what + ": " + sqlite3_errmsg(m_Db));
}

// The map owns the statement until the store is destroyed. Values that vary belong in parameters,
// since each different SQL text adds an entry.
sqlite3_stmt* SqliteStore::Prepare(const std::string& sql) {
    const auto it = m_Statements.find(sql);
    if (it != m_Statements.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_Db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK)
        Fail("prepare");
    m_Statements.emplace(sql, stmt);
    return stmt;
}

void SqliteStore::Bind(sqlite3_stmt* stmt, const std::vector<SqlParam>& params) {
    // SQLite refuses to bind to a statement still running. Clearing then makes a parameter that is
    // not given NULL instead of its last value.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    int column = 0;
    for (const SqlParam& p : params) {
        ++column;
        int rc = SQLITE_OK;
        if (const auto* i = std::get_if<std::int64_t>(&p))
            rc = sqlite3_bind_int64(stmt, column, *i);
        else if (const auto* s = std::get_if<std::string>(&p))
            rc = sqlite3_bind_text64(stmt, column, s->data(), s->size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        else
            rc = sqlite3_bind_null(stmt, column);
        if (rc != SQLITE_OK)
            Fail("bind");
    }
}

std::vector<SqlRow> SqliteStore::Select(const std::string& sql,
                                        const std::vector<SqlParam>& params) {
    sqlite3_stmt* stmt = Prepare(sql);
    Bind(stmt, params);
    std::vector<SqlRow> rows;
    const int columns = sqlite3_column_count(stmt);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            sqlite3_reset(stmt);
            Fail("query");
        }
        SqlRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // Asked before the text is fetched: NULL would come back as a null pointer, from which
            // no string can be built.
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                row.emplace_back(std::nullopt);
            } else {
                // The text is fetched before its length, because the call may convert the value:
                // the integer 42 becomes "42", and the length is then 2.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(
                    std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_reset(stmt);
    return rows;
}

void SqliteStore::Execute(const std::string& sql, const std::vector<SqlParam>& params) {
    sqlite3_stmt* stmt = Prepare(sql);
    Bind(stmt, params);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        Fail("statement");
}

void SqliteStore::Optimize() {
    Execute("PRAGMA optimize", {});
}

void SqliteStore::BeginWrite() {
    // IMMEDIATE takes the write lock at once (waiting through the busy
    // timeout), so a transaction never has to be retried half-way.
    Execute("BEGIN IMMEDIATE", {});
}

void SqliteStore::Commit() {
    Execute("COMMIT", {});
}

void SqliteStore::Rollback() {
    // SQLite ends the transaction itself after some errors, a full disk for one, and a further
    // ROLLBACK would fail. sqlite3_exec is used because it does not throw.
    if (!sqlite3_get_autocommit(m_Db))
        sqlite3_exec(m_Db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool SqliteStore::HasTable(const std::string& name) {
    return !Select("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {name}).empty();
}

std::int64_t SqliteStore::InsertTrace(const TraceRows& rows) {
    Sink sink(*this, ArchiveTables::Traces());
    ArchiveTables::Traces().Emit(rows, RowContext{}, Dialect::Sqlite, sink);
    // The id of the connection's latest insert, so it has to be read before any child row is
    // written.
    return sqlite3_last_insert_rowid(m_Db);
}

void SqliteStore::InsertRows(const TraceRows& rows, const RowContext& context) {
    for (const TableSchema* table : ArchiveTables::Children()) {
        if (table->RowCount(rows) == 0)
            continue;
        Sink sink(*this, *table);
        table->Emit(rows, context, Dialect::Sqlite, sink);
    }
}

} // namespace sesmark::archive
