// The archive's schema versions: the migrations that build it from version 1
// on, in the two SQL dialects the stores speak. Version 1 is kept as it was
// written; version 2 and on are made from the table descriptions
// (ArchiveTables). docs/ARCHIVE.md describes every table.
#pragma once

#include "ArchiveTables.h"

#include <string>
#include <vector>

namespace sesmark::archive {

class ArchiveSchema {
public:
    // The version this program creates and reads.
    static int CurrentVersion();
    // The statements that take a database from version - 1 to `version`.
    static std::vector<std::string> Migration(int version, Dialect dialect);
    // PostgreSQL: the statement that makes sure the month partitions of a
    // date exist (one parameter, the date).
    static const char* MonthPartitionsSql();
};

} // namespace sesmark::archive
