/*
 * Does the archive work that is the same for both databases: picks the backend, migrates the
 * schema, and finds, replaces and removes traces. The backends supply transactions, queries and
 * inserts as virtual methods, and the code here sets their order. A change runs from BeginWrite
 * through its reads and writes to Commit; an exception in between leads to Rollback and is passed
 * on to the caller.
 */
#include "ArchiveStore.h"

#include "PgStore.h"
#include "SqliteStore.h"

namespace sesmark::archive {

bool ArchiveStore::IsServerTarget(const std::string& target) {
    return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ArchiveStore> ArchiveStore::Open(const std::string& target) {
    std::unique_ptr<ArchiveStore> store;
    if (IsServerTarget(target))
        store = std::make_unique<PgStore>(target);
    else
        store = std::make_unique<SqliteStore>(target);
    // Migrate calls virtual methods, so it runs on the finished object; in a base constructor the
    // backend's overrides would not be in place yet.
    store->Migrate();
    return store;
}

int ArchiveStore::SchemaVersion() {
    if (!HasTable("schema_version"))
        return 0;
    // max() gives one row even for an empty table, with NULL in it, so that case also ends as
    // version 0.
    const std::vector<SqlRow> rows = Select("SELECT max(version) FROM schema_version", {});
    if (rows.empty() || !rows[0][0])
        return 0;
    return std::stoi(*rows[0][0]);
}

void ArchiveStore::Migrate() {
    BeginWrite("");
    try {
        const int have = SchemaVersion();
        const int want = ArchiveSchema::CurrentVersion();
        if (have > want)
            throw ArchiveError("the archive has schema version " + std::to_string(have) +
                               ", newer than this program's " + std::to_string(want));
        for (int version = have + 1; version <= want; ++version) {
            for (const std::string& sql : ArchiveSchema::Migration(version, SqlDialect()))
                Execute(sql, {});
            // Migration 1 has to store the version row itself, as UPDATE only changes a row that
            // exists. From version 1 to 3, the loop runs 2 and 3 and updates the row after each.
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
        Select("SELECT id, path, size, content_hash FROM traces WHERE path = ?", {path});
    if (rows.empty())
        return std::nullopt;
    StoredTrace t;
    t.m_Id = std::stoll(rows[0][0].value_or("0"));
    t.m_Path = rows[0][1].value_or("");
    t.m_Size = std::stoll(rows[0][2].value_or("0"));
    t.m_ContentHash = rows[0][3].value_or("");
    return t;
}

void ArchiveStore::DeleteRows(std::int64_t id) {
    // The rows that point to the trace by trace_id go before the trace itself.
    for (const TableSpec& table : ArchiveSchema::TraceTables())
        Execute(std::string("DELETE FROM ") + table.m_Name + " WHERE trace_id = ?", {id});
    Execute("DELETE FROM traces WHERE id = ?", {id});
}

WriteResult ArchiveStore::Write(const TraceRows& rows) {
    BeginWrite(rows.m_Trace.m_Path);
    try {
        // Looked up after BeginWrite, so that no other writer of this path can change the answer
        // before the rows are replaced.
        const std::optional<StoredTrace> old = Find(rows.m_Trace.m_Path);
        if (old && old->m_Size == rows.m_Trace.m_Size &&
            old->m_ContentHash == rows.m_Trace.m_ContentHash) {
            Rollback();
            return WriteResult::Unchanged;
        }
        if (old)
            DeleteRows(old->m_Id);
        const std::int64_t id = InsertTrace(rows.m_Trace);
        InsertChildren(rows, id);
        Commit();
        return old ? WriteResult::Replaced : WriteResult::Added;
    } catch (...) {
        Rollback();
        throw;
    }
}

bool ArchiveStore::Remove(std::int64_t id) {
    BeginWrite("");
    try {
        const bool found = !Select("SELECT id FROM traces WHERE id = ?", {id}).empty();
        if (found)
            DeleteRows(id);
        Commit();
        return found;
    } catch (...) {
        Rollback();
        throw;
    }
}

} // namespace sesmark::archive
