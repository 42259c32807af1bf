// Where a store receives one trace's rows, table by table and value by value,
// in the column order of the table's description (ArchiveTables).
#pragma once

#include <cstdint>
#include <string_view>

namespace sesmark::archive {

class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void Int(std::int64_t value) = 0;
    virtual void Bool(bool value) = 0;
    virtual void Text(std::string_view value) = 0;
    virtual void Null() = 0;
    virtual void EndRow() = 0;
};

} // namespace sesmark::archive
