// An archive database: the tables of ArchiveSchema in SQLite or PostgreSQL.
// Every statement is parameterised: no text from a trace or an argument is ever
// part of the SQL. One trace is written in one transaction, so a crash leaves
// each trace either fully stored or absent.
#pragma once

#include "ArchiveSchema.h"
#include "TraceRows.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace sesmark::archive {

class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using SqlParam = std::variant<std::monostate, std::int64_t, std::string>;
using SqlRow = std::vector<OptText>; // one value a column, nullopt for NULL

struct StoredTrace {
    std::int64_t m_Id = 0;
    std::string m_Path;
    std::int64_t m_Size = 0;
    std::string m_ContentHash;
};

enum class WriteResult { Added, Replaced, Unchanged };

class ArchiveStore {
public:
    virtual ~ArchiveStore() = default;

    // A PostgreSQL connection URI (postgresql://... or postgres://...) opens a
    // server archive; anything else is the path of an SQLite file, created when
    // absent. The schema is created or migrated to the current version.
    // ArchiveError when the database cannot be opened or is of a newer version.
    static std::unique_ptr<ArchiveStore> Open(const std::string& target);
    static bool IsServerTarget(const std::string& target);

    virtual Dialect SqlDialect() const = 0;
    // Runs a query with "?" placeholders and returns every row as texts.
    virtual std::vector<SqlRow> Select(const std::string& sql,
                                       const std::vector<SqlParam>& params) = 0;

    std::optional<StoredTrace> Find(const std::string& path);
    // Stores a trace, replacing the rows of an earlier version of the same path;
    // does nothing when the stored version has the same size and content hash.
    WriteResult Write(const TraceRows& rows);
    // Removes a trace and all its rows; false when there is no such trace.
    bool Remove(std::int64_t id);
    int SchemaVersion();
    // Refreshes the planner's statistics after a bulk load.
    virtual void Optimize() = 0;

protected:
    // A write transaction that excludes other writers of `path` (all writers
    // for an SQLite file).
    virtual void BeginWrite(const std::string& path) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual void Execute(const std::string& sql, const std::vector<SqlParam>& params) = 0;
    virtual bool HasTable(const std::string& name) = 0;
    virtual std::int64_t InsertTrace(const TraceRow& trace) = 0;
    virtual void InsertChildren(const TraceRows& rows, std::int64_t traceId) = 0;

    // Creates or migrates the schema; run by Open inside a write transaction.
    void Migrate();

private:
    void DeleteRows(std::int64_t id);
};

} // namespace sesmark::archive
