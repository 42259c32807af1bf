// The archive's tables: the migrations that build them from version 1 on, in
// the two SQL dialects the stores speak, and the column lists the stores
// insert in. docs/ARCHIVE.md describes every table.
#pragma once

#include <string>
#include <vector>

namespace sesmark::archive {

enum class Dialect { Sqlite, Postgres };

// A table the ingest fills, with its columns in insertion order.
struct TableSpec {
    const char* m_Name;
    std::vector<const char*> m_Columns;
};

class ArchiveSchema {
public:
    // The version this program creates and reads.
    static int CurrentVersion();
    // The statements that take a database from version - 1 to `version`.
    static std::vector<std::string> Migration(int version, Dialect dialect);
    // The traces table's columns, without its generated id.
    static const TableSpec& TracesTable();
    // The tables that hold one trace's rows, each keyed by trace_id, in the
    // order the rows are written.
    static const std::vector<TableSpec>& TraceTables();
};

} // namespace sesmark::archive
