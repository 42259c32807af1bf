// Hands the rows of one trace to a store's sink in the column order of
// ArchiveSchema: the one place where row fields meet column names.
#pragma once

#include "RowSink.h"
#include "TraceRows.h"

namespace sesmark::archive {

class RowEmitter {
public:
    RowEmitter(RowSink& sink) : m_Sink(sink) {}
    // The traces row, without its id (ArchiveSchema::TracesTable).
    void EmitTrace(const TraceRow& trace);
    // Every other table's rows (ArchiveSchema::TraceTables), keyed by `traceId`;
    // tables without rows are skipped.
    void EmitChildren(const TraceRows& rows, std::int64_t traceId);

private:
    void Opt(const OptText& value);
    void Opt(const OptInt& value);

    RowSink& m_Sink;
};

} // namespace sesmark::archive
