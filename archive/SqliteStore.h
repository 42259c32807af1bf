// The embedded archive: one SQLite file in WAL mode, so that readers never wait
// for a writer, and with a busy timeout, so that two writers at once take turns.
#pragma once

#include "ArchiveStore.h"

#include <map>

struct sqlite3;
struct sqlite3_stmt;

namespace sesmark::archive {

class SqliteStore : public ArchiveStore {
public:
    explicit SqliteStore(const std::string& path); // ArchiveError when it cannot be opened
    ~SqliteStore() override;

    Dialect SqlDialect() const override { return Dialect::Sqlite; }
    std::vector<SqlRow> Select(const std::string& sql,
                               const std::vector<SqlParam>& params) override;
    void Optimize() override;

    // How long a writer waits for another one before it gives up.
    static constexpr int kBusyTimeoutMs = 120000;

protected:
    void BeginWrite() override;
    void Commit() override;
    void Rollback() override;
    void Execute(const std::string& sql, const std::vector<SqlParam>& params) override;
    bool HasTable(const std::string& name) override;
    std::int64_t InsertTrace(const TraceRows& rows) override;
    void InsertRows(const TraceRows& rows, const RowContext& context) override;

private:
    class Sink;
    sqlite3_stmt* Prepare(const std::string& sql); // cached for the connection's life
    void Bind(sqlite3_stmt* stmt, const std::vector<SqlParam>& params);
    [[noreturn]] void Fail(const std::string& what);

    std::string m_Path;
    sqlite3* m_Db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_Statements;
};

} // namespace sesmark::archive
