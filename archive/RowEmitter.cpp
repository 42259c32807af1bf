/*
 * Writes one trace's rows into a RowSink by position: the sink receives bare values, so the order
 * of the calls here is what ties each field to its column in ArchiveSchema. EmitTrace has to go
 * first, because the store takes the new trace's id from that insert and passes it to
 * EmitChildren, which puts it at the front of each child row. Both bracket a table's rows between
 * BeginTable and EndTable and close each row with EndRow.
 */
#include "RowEmitter.h"

namespace sesmark::archive {

// Only nullopt becomes NULL; a present but empty string still goes out as text. Either way exactly
// one value is sent, so the values after it keep their columns.
void RowEmitter::Opt(const OptText& value) {
    if (value)
        m_Sink.Text(*value);
    else
        m_Sink.Null();
}

void RowEmitter::Opt(const OptInt& value) {
    if (value)
        m_Sink.Int(*value);
    else
        m_Sink.Null();
}

// A row is 21 values: 4 mandatory ones, 12 optional texts and 5 counters. A field added here needs
// its column at the same place in TracesTable.
void RowEmitter::EmitTrace(const TraceRow& t) {
    m_Sink.BeginTable(ArchiveSchema::TracesTable(), 1);
    m_Sink.Text(t.m_Path);
    m_Sink.Int(t.m_Size);
    m_Sink.Text(t.m_ContentHash);
    m_Sink.Text(t.m_IndexedAt);
    for (const OptText* v : {&t.m_Vin, &t.m_VinKey, &t.m_VehicleType, &t.m_Dam, &t.m_Km,
                             &t.m_VersionTrace, &t.m_VersionCd, &t.m_TradeName, &t.m_MemoPlace,
                             &t.m_MemoDate, &t.m_FirstDate, &t.m_LastDate})
        Opt(*v);
    for (std::int64_t n : {t.m_Commands, t.m_Cards, t.m_Frames, t.m_Contexts, t.m_Problems})
        m_Sink.Int(n);
    m_Sink.EndRow();
    m_Sink.EndTable();
}

void RowEmitter::EmitChildren(const TraceRows& rows, std::int64_t id) {
    const std::vector<TableSpec>& tables = ArchiveSchema::TraceTables();
    // The index is a position in TraceTables(), so reordering that list means renumbering the
    // calls below.
    auto table = [&](std::size_t index, const auto& list, auto&& emit) {
        if (list.empty())
            return;
        m_Sink.BeginTable(tables[index], list.size());
        for (const auto& row : list) {
            // For trace 7 a header field goes out as 7, block seq, field seq, block, name, value.
            m_Sink.Int(id);
            emit(row);
            m_Sink.EndRow();
        }
        m_Sink.EndTable();
    };
    table(0, rows.m_HeaderBlocks, [&](const HeaderBlockRow& r) {
        m_Sink.Int(r.m_Seq);
        m_Sink.Text(r.m_Block);
        m_Sink.Int(r.m_Offset);
        m_Sink.Int(r.m_Length);
        m_Sink.Int(r.m_ExpectedLength);
        m_Sink.Int(r.m_Line);
    });
    table(1, rows.m_HeaderFields, [&](const HeaderFieldRow& r) {
        m_Sink.Int(r.m_BlockSeq);
        m_Sink.Int(r.m_FieldSeq);
        m_Sink.Text(r.m_Block);
        m_Sink.Text(r.m_Name);
        m_Sink.Text(r.m_Value);
    });
    table(2, rows.m_Commands, [&](const CommandRow& r) {
        m_Sink.Int(r.m_Seq);
        m_Sink.Int(r.m_EntrySeq);
        m_Sink.Int(r.m_Number);
        // The sink has no boolean, so the flag is stored as 1 or 0.
        m_Sink.Int(r.m_EndSeen ? 1 : 0);
        m_Sink.Int(r.m_Offset);
        m_Sink.Int(r.m_EndOffset);
    });
    table(3, rows.m_Cards, [&](const CardRow& r) {
        m_Sink.Int(r.m_Seq);
        m_Sink.Int(r.m_EntrySeq);
        // NULL when the card was read while no command was open.
        Opt(r.m_CommandSeq);
        m_Sink.Int(r.m_Command);
        m_Sink.Int(r.m_Type);
        Opt(r.m_Label);
        m_Sink.Text(r.m_Caller);
        m_Sink.Text(r.m_Recipient);
        m_Sink.Text(r.m_DateText);
        Opt(r.m_Date);
        Opt(r.m_Status);
        Opt(r.m_Status2);
        Opt(r.m_Ecu);
        Opt(r.m_Family);
        m_Sink.Int(r.m_Offset);
        m_Sink.Int(r.m_Line);
    });
    table(4, rows.m_Parameters, [&](const ParameterRow& r) {
        m_Sink.Int(r.m_CardSeq);
        m_Sink.Int(r.m_Seq);
        m_Sink.Text(r.m_Tag);
        Opt(r.m_Number);
        Opt(r.m_ListIndex);
        m_Sink.Text(r.m_Value);
    });
    table(5, rows.m_Frames, [&](const FrameRow& r) {
        m_Sink.Int(r.m_CardSeq);
        m_Sink.Int(r.m_Seq);
        m_Sink.Text(r.m_Value);
    });
    table(6, rows.m_Contexts, [&](const ContextRow& r) {
        m_Sink.Int(r.m_Seq);
        m_Sink.Int(r.m_EntrySeq);
        Opt(r.m_CommandSeq);
        m_Sink.Int(r.m_Command);
        m_Sink.Text(r.m_Name);
        m_Sink.Text(r.m_Text);
        m_Sink.Int(r.m_Offset);
        m_Sink.Int(r.m_Line);
    });
    table(7, rows.m_Problems, [&](const ProblemRow& r) {
        m_Sink.Int(r.m_Seq);
        m_Sink.Int(r.m_EntrySeq);
        m_Sink.Text(r.m_Kind);
        m_Sink.Int(r.m_Offset);
        m_Sink.Int(r.m_Line);
        m_Sink.Text(r.m_Message);
    });
    table(8, rows.m_Faults, [&](const FaultRow& r) {
        m_Sink.Int(r.m_CardSeq);
        m_Sink.Int(r.m_Seq);
        // The order inside the braces is the column order.
        for (const OptText* v : {&r.m_Family, &r.m_Ecu, &r.m_Code, &r.m_Pcode, &r.m_Characteristic,
                                 &r.m_Label, &r.m_Date})
            Opt(*v);
    });
    table(9, rows.m_Downloads, [&](const DownloadRow& r) {
        m_Sink.Int(r.m_CardSeq);
        m_Sink.Int(r.m_Seq);
        m_Sink.Int(r.m_Type);
        for (const OptText* v : {&r.m_Family, &r.m_Ecu, &r.m_Result, &r.m_Date})
            Opt(*v);
    });
}

} // namespace sesmark::archive
