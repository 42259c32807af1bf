// The server archive: the same tables in a PostgreSQL database through libpq.
// A batch's rows are held back per table and bulk-loaded with COPY; the
// statements of the write path are prepared once a connection. Writers take
// turns a batch at a time through a transaction-scoped advisory lock, so any
// number of ingest workers can write into one archive.
#pragma once

#include "ArchiveStore.h"

#include <map>
#include <set>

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
    void BeginWrite() override;
    void Commit() override;
    void Rollback() override;
    void Execute(const std::string& sql, const std::vector<SqlParam>& params) override;
    bool HasTable(const std::string& name) override;
    std::int64_t InsertTrace(const TraceRows& rows) override;
    void InsertRows(const TraceRows& rows, const RowContext& context) override;
    void Flush() override;
    void FlushIfFull() override;
    void BeginTrace() override;
    void AbandonTrace() override;

private:
    class CopySink;
    pg_result* Run(const std::string& sql, const std::vector<SqlParam>& params);
    [[noreturn]] void Fail(const std::string& what);
    void Copy(const TableSchema& table, const std::string& rows);

    std::string m_Target; // the URI without its password, for messages
    pg_conn* m_Conn = nullptr;
    std::map<std::string, std::string> m_Prepared; // SQL -> statement name
    // The rows held back, in COPY's text format, a buffer a child table.
    std::vector<std::string> m_Pending;
    std::vector<std::size_t> m_TraceStart; // the buffers' sizes when the trace began
    std::size_t m_PendingBytes = 0;
    std::set<std::string> m_Months;    // months whose partitions exist
    std::set<std::string> m_NewMonths; // months of the rows held back
    // Rows held back beyond this are written at once (memory stays bounded).
    static constexpr std::size_t kPendingLimit = 32u << 20;
};

} // namespace sesmark::archive
