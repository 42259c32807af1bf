/*
 * Keeps the rules for paths and traces in one place, on top of the transaction and SQL primitives
 * that the SQLite and PostgreSQL stores supply. A content is stored once, found by its hash, and
 * trace_paths rows point to it; when the last path goes, the traces row goes too. A batch is
 * BeginBatch, then Write for each trace, then CommitBatch or AbortBatch, and Write's savepoint
 * relies on that open transaction. Migrate, RemoveTrace and RemovePath each begin and end a
 * transaction of their own.
 */
#include "ArchiveStore.h"

#include "PgStore.h"
#include "SqliteStore.h"

namespace sesmark::archive {

namespace {

// Collects one row's values as statement parameters.
struct ParamSink : RowSink {
    // Kept in the order the table emits them, which has to match the placeholders of that table's
    // InsertSql.
    std::vector<SqlParam> m_Values;
    void Int(std::int64_t v) override { m_Values.emplace_back(v); }
    // SqlParam has no boolean alternative, so true travels as the integer 1 and false as 0.
    void Bool(bool v) override { m_Values.emplace_back(std::int64_t{v ? 1 : 0}); }
    void Text(std::string_view v) override { m_Values.emplace_back(std::string(v)); }
    void Null() override { m_Values.emplace_back(std::monostate{}); }
    void EndRow() override {}
};

} // namespace

bool ArchiveStore::IsServerTarget(const std::string& target) {
    // rfind with position 0 can match only at the start, so this is a prefix test; it is
    // case-sensitive.
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ArchiveStore> ArchiveStore::Open(const std::string& target) {
    std::unique_ptr<ArchiveStore> store;
    if (IsServerTarget(target))
        store = std::make_unique<PgStore>(target);
    else
        store = std::make_unique<SqliteStore>(target);
    store->Migrate();
    return store;
}

int ArchiveStore::SchemaVersion() {
    if (!HasTable("schema_version"))
        return 0;
    const std::vector<SqlRow> rows = Select("SELECT max(version) FROM schema_version", {});
    // max() over an empty table still returns one row, holding null, hence the second test.
    if (rows.empty() || !rows[0][0])
        return 0;
    return std::stoi(*rows[0][0]);
}

void ArchiveStore::Migrate() {
    // Most opens find the schema current: no write transaction for them.
    if (SchemaVersion() == ArchiveSchema::CurrentVersion())
        return;
    BeginWrite();
    try {
        // Read again inside the write transaction: another process may have migrated the archive
        // between the first check and BeginWrite.
        const int have = SchemaVersion();
        const int want = ArchiveSchema::CurrentVersion();
        if (have > want)
            throw ArchiveError("the archive has schema version " + std::to_string(have) +
                               ", newer than this program's " + std::to_string(want));
        // A new database has version 0 and runs every migration from 1; with have = 1 and want =
        // 3, versions 2 and 3 run. All of them share one transaction, so a failure leaves the old
        // version in place.
        for (int version = have + 1; version <= want; ++version) {
            for (const std::string& sql : ArchiveSchema::Migration(version, SqlDialect()))
                Execute(sql, {});
            if (version > 1)
                Execute("UPDATE schema_version SET version = ?", {std::int64_t{version}});
        }
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
}

std::optional<StoredTrace> ArchiveStore::Find(const std::string& path) {
    const std::vector<SqlRow> rows =
        Select("SELECT t.id, t.size, t.content_hash FROM trace_paths p JOIN traces t ON t.id = "
               "p.trace_id WHERE p.path = ?",
               {path});
    if (rows.empty())
        return std::nullopt;
    StoredTrace t;
    t.m_Id = std::stoll(rows[0][0].value_or("0"));
    t.m_Size = std::stoll(rows[0][1].value_or("0"));
    t.m_ContentHash = rows[0][2].value_or("");
    return t;
}

std::vector<SqlParam> ArchiveStore::PathParams(const PathRow& path, std::int64_t traceId) const {
    ParamSink sink;
    TraceRows rows;
    // Emit takes a whole trace's rows, so the path is wrapped in an otherwise empty TraceRows.
    rows.m_Where = path;
    RowContext context;
    context.m_TraceId = traceId;
    ArchiveTables::Paths().Emit(rows, context, SqlDialect(), sink);
    return std::move(sink.m_Values);
}

void ArchiveStore::BeginBatch() {
    BeginWrite();
}

void ArchiveStore::CommitBatch() {
    try {
        // Rows held back must reach the database before the commit; if writing them fails, the
        // whole batch is rolled back.
        Flush();
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
}

void ArchiveStore::AbortBatch() {
    Rollback();
}

WriteResult ArchiveStore::Write(const TraceRows& rows) {
    const std::string& path = rows.m_Where.m_Path;
    const std::optional<StoredTrace> old = Find(path);
    if (old && old->m_Size == rows.m_Trace.m_Size &&
        old->m_ContentHash == rows.m_Trace.m_ContentHash)
        return WriteResult::Unchanged;
    if (old)
        Flush(); // no row held back may name a trace removed here
    Execute("SAVEPOINT trace", {});
    BeginTrace();
    bool copy = false;
    try {
        if (old) {
            Execute("DELETE FROM trace_paths WHERE path = ?", {path});
            // Runs after the path's own row is gone, so NOT EXISTS sees only other paths. If a
            // content is known at paths A and B, replacing A keeps the traces row for B.
            Execute("DELETE FROM traces WHERE id = ? AND NOT EXISTS (SELECT 1 FROM trace_paths "
                    "WHERE trace_id = ?)",
                    {old->m_Id, old->m_Id});
        }
        const std::vector<SqlRow> same =
            Select("SELECT id FROM traces WHERE content_hash = ?", {rows.m_Trace.m_ContentHash});
        std::int64_t id = 0;
        copy = !same.empty();
        if (copy) {
            id = std::stoll(same[0][0].value_or("0"));
        } else {
            id = InsertTrace(rows);
            RowContext context;
            context.m_TraceId = id;
            context.m_TraceDate = rows.m_Trace.m_FirstDate;
            InsertRows(rows, context);
        }
        Execute(ArchiveTables::Paths().InsertSql(SqlDialect()), PathParams(rows.m_Where, id));
        Execute("RELEASE SAVEPOINT trace", {});
    } catch (...) {
        // Rows held back in memory are not undone by the savepoint, and they would name a trace id
        // that the rollback removes.
        AbandonTrace();
        Execute("ROLLBACK TO SAVEPOINT trace", {});
        // ROLLBACK TO leaves the savepoint itself open, so it still has to be released.
        Execute("RELEASE SAVEPOINT trace", {});
        throw;
    }
    FlushIfFull();
    // Replaced wins over Copy: a path that changes to a content already stored elsewhere reports
    // Replaced.
    return old ? WriteResult::Replaced : copy ? WriteResult::Copy : WriteResult::Added;
}

bool ArchiveStore::RemoveTrace(std::int64_t id) {
    BeginWrite();
    try {
        const bool found = !Select("SELECT id FROM traces WHERE id = ?", {id}).empty();
        // Its paths and every row of its content go with it (ON DELETE CASCADE).
        if (found)
            Execute("DELETE FROM traces WHERE id = ?", {id});
        Commit();
        return found;
    } catch (...) {
        Rollback();
        throw;
    }
}

PathRemoval ArchiveStore::RemovePath(const std::string& path) {
    BeginWrite();
    try {
        const std::optional<StoredTrace> stored = Find(path);
        PathRemoval result = PathRemoval::NotFound;
        if (stored) {
            Execute("DELETE FROM trace_paths WHERE path = ?", {path});
            // Asked after the delete above, so an empty result means the removed path was the last
            // one.
            const bool last =
                Select("SELECT 1 FROM trace_paths WHERE trace_id = ?", {stored->m_Id}).empty();
            if (last)
                Execute("DELETE FROM traces WHERE id = ?", {stored->m_Id});
            result = last ? PathRemoval::WithTrace : PathRemoval::PathOnly;
        }
        Commit();
        return result;
    } catch (...) {
        Rollback();
        throw;
    }
}

} // namespace sesmark::archive
