// An archive database: the tables of ArchiveSchema in SQLite or PostgreSQL.
// Every statement is parameterised: no text from a trace or an argument is ever
// part of the SQL. Traces are written in transactions of many traces, so a
// crash leaves each trace either fully stored or absent.
#pragma once

#include "ArchiveSchema.h"
#include "ArchiveTables.h"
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

// The trace stored for a path.
struct StoredTrace {
    std::int64_t m_Id = 0;
    std::int64_t m_Size = 0;
    std::string m_ContentHash;
};

enum class WriteResult {
    Added,     // a new content with its path
    Copy,      // a content already stored: a path added to it
    Replaced,  // the path held another content
    Unchanged, // the path holds this content already
};

enum class PathRemoval { NotFound, PathOnly, WithTrace };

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

    // The trace stored for a path.
    std::optional<StoredTrace> Find(const std::string& path);

    // Traces are written in batches: one write transaction, which excludes
    // the archive's other writers, for many traces. A trace that fails leaves
    // the batch's others as they are (a savepoint a trace); a crash before
    // CommitBatch leaves the archive as it was before BeginBatch.
    void BeginBatch();
    // Stores a trace's path and, unless that content is stored already, its
    // rows; does nothing when the path holds that content already.
    WriteResult Write(const TraceRows& rows);
    void CommitBatch();
    void AbortBatch();

    // Removes a trace, all its rows and paths; false when there is no such trace.
    bool RemoveTrace(std::int64_t id);
    // Removes a path, and its trace with its last path.
    PathRemoval RemovePath(const std::string& path);
    int SchemaVersion();
    // Refreshes the planner's statistics after a bulk load.
    virtual void Optimize() = 0;

protected:
    // A write transaction that excludes the archive's other writers.
    virtual void BeginWrite() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual void Execute(const std::string& sql, const std::vector<SqlParam>& params) = 0;
    virtual bool HasTable(const std::string& name) = 0;
    // The traces row; returns its id.
    virtual std::int64_t InsertTrace(const TraceRows& rows) = 0;
    // Every other table's rows (a store may hold them back until Flush).
    virtual void InsertRows(const TraceRows& rows, const RowContext& context) = 0;
    // Writes the rows held back; FlushIfFull when they take much memory.
    virtual void Flush() {}
    virtual void FlushIfFull() {}
    // Forgets the rows held back since the last BeginTrace (the trace failed).
    virtual void BeginTrace() {}
    virtual void AbandonTrace() {}

    // Creates or migrates the schema; run by Open.
    void Migrate();

private:
    // The path's row, with the values given as statement parameters.
    std::vector<SqlParam> PathParams(const PathRow& path, std::int64_t traceId) const;
};

} // namespace sesmark::archive
