// The rows one trace contributes to an archive, table by table, as the ingest
// builds them from the trace's reading and the store writes them. Texts are
// UTF-8 (the trace's ISO-8859-1 bytes converted); absent values are nullopt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sesmark::archive {

using OptText = std::optional<std::string>;
using OptInt = std::optional<std::int64_t>;
using SqlRow = std::vector<OptText>; // one value a column as a database gives it, nullopt for NULL

// A trace's content: one row for any number of files holding the same bytes.
struct TraceRow {
    std::string m_ContentHash; // SHA-256 of the file, lower-case hex
    std::int64_t m_Size = 0;
    std::string m_IndexedAtUtc; // ISO 8601 time of the indexing, UTC
    OptText m_Vin, m_VinKey;    // the VIN and its upper-case search key
    OptText m_VehicleType, m_Dam;
    OptInt m_Km;      // the mileage when the vehicle block's KM is a number
    OptText m_KmText; // the block's KM text when it is not
    OptText m_VersionTrace, m_VersionCd, m_TradeName, m_MemoPlace, m_MemoDate;
    OptText m_FirstDate, m_LastDate; // ISO 8601, earliest and latest card date
    std::int64_t m_Commands = 0, m_Cards = 0, m_Frames = 0, m_Contexts = 0, m_Problems = 0;
};

// A file where a trace's content was found.
struct PathRow {
    std::string m_Path;     // absolute, normalised
    OptText m_ModifiedUtc;  // the file's modification time, ISO 8601 UTC
    std::string m_AddedUtc; // when the path was added, ISO 8601 UTC
};

struct HeaderBlockRow {
    std::int64_t m_Seq = 0; // entry number of the block in the trace
    std::string m_Block;
    std::int64_t m_Offset = 0, m_Length = 0, m_ExpectedLength = 0, m_Line = 0;
};

struct HeaderFieldRow {
    std::int64_t m_BlockSeq = 0; // entry number of the block in the trace
    std::int64_t m_FieldSeq = 0;
    std::string m_Block, m_Name, m_Value; // value without its padding blanks
};

struct CommandRow {
    std::int64_t m_Seq = 0, m_EntrySeq = 0;
    std::int64_t m_Number = 0;
    bool m_EndSeen = false;
    std::int64_t m_Offset = 0, m_EndOffset = 0; // of the start tag, and of the end
};

struct CardRow {
    std::int64_t m_Seq = 0, m_EntrySeq = 0;
    OptInt m_CommandSeq; // the enclosing command's seq, nullopt outside any command
    std::int64_t m_Command = 0;
    std::int64_t m_Type = 0;
    OptText m_Label;
    std::string m_Caller, m_Recipient, m_DateText;
    OptText m_Date; // ISO 8601 from DATE_HOUR, nullopt when it is no date
    OptText m_Status, m_Status2;
    OptText m_Ecu, m_Family;
    std::int64_t m_Offset = 0, m_Line = 0;
};

struct ParameterRow {
    std::int64_t m_CardSeq = 0, m_Seq = 0;
    std::string m_Tag;
    OptInt m_Number;    // attribute number the card type's class gives the tag
    OptInt m_ListIndex; // place in the tag's list for a list row
    std::string m_Value;
};

struct FrameRow {
    std::int64_t m_CardSeq = 0, m_Seq = 0;
    std::string m_Value;
};

struct ContextRow {
    std::int64_t m_Seq = 0, m_EntrySeq = 0;
    OptInt m_CommandSeq;
    std::int64_t m_Command = 0;
    std::string m_Name, m_Text;
    std::int64_t m_Offset = 0, m_Line = 0;
};

struct ProblemRow {
    std::int64_t m_Seq = 0, m_EntrySeq = 0;
    std::string m_Kind;
    std::int64_t m_Offset = 0, m_Line = 0;
    std::string m_Message;
};

struct FaultRow {
    std::int64_t m_CardSeq = 0, m_Seq = 0;
    OptText m_Family, m_Ecu, m_Code, m_Pcode, m_Characteristic, m_Label, m_Date;
};

struct DownloadRow {
    std::int64_t m_CardSeq = 0, m_Seq = 0;
    std::int64_t m_Type = 0;
    OptText m_Family, m_Ecu, m_Result, m_Date;
};

struct TraceRows {
    TraceRow m_Trace;
    PathRow m_Where; // the file read
    std::vector<HeaderBlockRow> m_HeaderBlocks;
    std::vector<HeaderFieldRow> m_HeaderFields;
    std::vector<CommandRow> m_Commands;
    std::vector<CardRow> m_Cards;
    std::vector<ParameterRow> m_Parameters;
    std::vector<FrameRow> m_Frames;
    std::vector<ContextRow> m_Contexts;
    std::vector<ProblemRow> m_Problems;
    std::vector<FaultRow> m_Faults;
    std::vector<DownloadRow> m_Downloads;
};

} // namespace sesmark::archive
