// Where a store receives one trace's rows, table by table and value by value,
// in the column order of ArchiveSchema.
#pragma once

#include "ArchiveSchema.h"

#include <cstdint>
#include <string_view>

namespace sesmark::archive {

class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void BeginTable(const TableSpec& table, std::size_t rowCount) = 0;
    virtual void Int(std::int64_t value) = 0;
    virtual void Text(std::string_view value) = 0;
    virtual void Null() = 0;
    virtual void EndRow() = 0;
    virtual void EndTable() = 0;
};

} // namespace sesmark::archive
