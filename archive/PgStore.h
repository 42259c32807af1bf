// The server archive: the same tables in a PostgreSQL database through libpq.
// Rows are bulk-loaded with COPY; writers of one path take turns through a
// transaction-scoped advisory lock, so any number of ingest workers can write
// into one archive at once.
#pragma once

#include "ArchiveStore.h"

struct pg_conn;
struct pg_result;

namespace sesmark::archive {

class PgStore : public ArchiveStore {
public:
    explicit PgStore(const std::string& uri); // ArchiveError when it cannot connect
    ~PgStore() override;

    Dialect SqlDialect() const override { return Dialect::Postgres; }
    std::vector<SqlRow> Select(const std::string& sql,
                               const std::vector<SqlParam>& params) override;
    void Optimize() override;

    // "?" placeholders as PostgreSQL's $1, $2, ...
    static std::string Numbered(const std::string& sql);
    // One value in COPY's text format.
    static void AppendCopyText(std::string& out, std::string_view value);

protected:
    void BeginWrite(const std::string& path) override;
    void Commit() override;
    void Rollback() override;
    void Execute(const std::string& sql, const std::vector<SqlParam>& params) override;
    bool HasTable(const std::string& name) override;
    std::int64_t InsertTrace(const TraceRow& trace) override;
    void InsertChildren(const TraceRows& rows, std::int64_t traceId) override;

private:
    class CopySink;
    pg_result* Run(const std::string& sql, const std::vector<SqlParam>& params);
    [[noreturn]] void Fail(const std::string& what);

    std::string m_Target; // the URI without its password, for messages
    pg_conn* m_Conn = nullptr;
};

} // namespace sesmark::archive
