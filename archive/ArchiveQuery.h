// The questions asked of an archive: traces and cards found by VIN, date, card
// type, command, field, fault code and ECU, and the counts of stats. Every
// value the user gives is a parameter of the statement.
#pragma once

#include "ArchiveStore.h"

#include <functional>

namespace sesmark::archive {

// A card parameter to match: tag = value, or tag's value containing a text
// (without regard to ASCII case).
struct FieldMatch {
    std::string m_Tag;
    std::string m_Value;
    bool m_Contains = false;
    // "TAG=VALUE" or "TAG~TEXT"; false when the text has neither.
    static bool Parse(const std::string& text, FieldMatch& out);
};

struct TraceFilter {
    OptText m_VinPrefix;  // case-insensitive prefix of the VIN
    OptText m_From, m_To; // ISO 8601 dates or times, both ends included
};

struct SearchCriteria {
    TraceFilter m_Trace;
    std::optional<int> m_CardType, m_Command;
    std::vector<FieldMatch> m_Fields;
    OptText m_Fault;           // fault code (DEFCODE or PCODE), case-insensitive
    OptText m_Ecu;             // ECU reference of the card, case-insensitive
    bool m_TracesOnly = false; // one hit a trace even when cards are matched
    std::int64_t m_Limit = 1000;

    // Cards are matched (rather than traces) when any card criterion is given.
    bool MatchesCards() const;
};

struct TraceHit {
    std::int64_t m_Id = 0;
    std::string m_Path;               // the first of its paths (in byte order)
    std::vector<std::string> m_Paths; // every path the content was found at
    OptText m_Vin, m_FirstDate, m_LastDate;
    std::int64_t m_Cards = 0, m_Problems = 0;
};

struct CardHit {
    TraceHit m_Trace;
    std::int64_t m_Seq = 0, m_Type = 0, m_Command = 0;
    OptText m_Label, m_Date, m_Ecu, m_Family;
    std::string m_DateText;
};

struct SearchResult {
    bool m_Cards = false;
    std::vector<TraceHit> m_Traces;  // when !m_Cards
    std::vector<CardHit> m_CardHits; // when m_Cards
};

struct CountRow {
    std::vector<OptText> m_Keys;
    std::int64_t m_Count = 0;
    std::int64_t m_Traces = 0;
    OptText m_First, m_Last;
};

// A ranked list of stats: its first rows, and how many there are.
struct RankedCounts {
    std::vector<CountRow> m_Rows;
    std::int64_t m_Total = 0;
};

struct ArchiveStats {
    std::int64_t m_Paths = 0;
    std::int64_t m_Traces = 0, m_Cards = 0, m_Frames = 0, m_Contexts = 0, m_Problems = 0;
    std::int64_t m_DamagedTraces = 0, m_Faults = 0, m_Downloads = 0;
    // Each ranked by count, the largest first (then by key).
    RankedCounts m_CardsByType;       // keys: type, label
    RankedCounts m_FaultsByEcu;       // keys: ecu, code
    RankedCounts m_FaultsByFamily;    // keys: family
    RankedCounts m_DownloadsByResult; // keys: result
};

class ArchiveQuery {
public:
    explicit ArchiveQuery(ArchiveStore& store) : m_Store(store) {}

    SearchResult Search(const SearchCriteria& criteria);
    // The database's plan of the search's statement, a line a row.
    std::vector<std::string> Explain(const SearchCriteria& criteria);
    // `top`: the first rows of each ranked list (0: all).
    ArchiveStats Stats(const TraceFilter& filter, std::int64_t top = 20);
    std::optional<TraceHit> TraceById(std::int64_t id);
    // The traces whose content hash starts with `prefix` (hex digits), at most `limit`.
    std::vector<std::int64_t> TracesByHashPrefix(const std::string& prefix, std::int64_t limit);
    // Every path and its trace's id, a page at a time (memory stays flat).
    void ForEachPath(const std::function<void(std::int64_t, const std::string&)>& visit);

    // An ISO date as the lower or upper end of a range: "2026-03-05" includes
    // the whole day at the upper end. nullopt when the text is no ISO date.
    static OptText RangeStart(const std::string& text);
    static OptText RangeEnd(const std::string& text);

private:
    // Conditions on the traces table (alias t), appended with their parameters.
    void TraceConditions(const TraceFilter& filter, bool cardDates, std::string& sql,
                         std::vector<SqlParam>& params) const;
    // Conditions on the cards table (alias c).
    void CardConditions(const SearchCriteria& criteria, std::string& sql,
                        std::vector<SqlParam>& params) const;
    RankedCounts Counts(const std::string& select, const std::string& from,
                        const std::string& groupBy, const std::vector<SqlParam>& params,
                        std::size_t keys, bool withDates, std::int64_t top);
    // The statement of a search; `cards` tells whether it finds cards.
    std::string SearchSql(const SearchCriteria& criteria, std::vector<SqlParam>& params,
                          bool& cards);
    // PostgreSQL: the range of trace dates (the month partitions' key) that
    // a search's dates can find cards in, found before the search, then
    // given as conditions on `alias`.trace_date of each per-card table.
    void PreparePartitions(const TraceFilter& filter);
    void PartitionBounds(const char* alias, std::string& sql, std::vector<SqlParam>& params) const;
    void FillPaths(std::vector<TraceHit*> hits);
    OptText m_PartitionLow, m_PartitionHigh;

    ArchiveStore& m_Store;
};

} // namespace sesmark::archive
