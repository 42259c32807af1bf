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
    std::string m_Path;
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

struct ArchiveStats {
    std::int64_t m_Traces = 0, m_Cards = 0, m_Frames = 0, m_Contexts = 0, m_Problems = 0;
    std::int64_t m_DamagedTraces = 0, m_Faults = 0, m_Downloads = 0;
    std::vector<CountRow> m_CardsByType;       // keys: type, label
    std::vector<CountRow> m_FaultsByEcu;       // keys: ecu, code
    std::vector<CountRow> m_FaultsByFamily;    // keys: family
    std::vector<CountRow> m_DownloadsByResult; // keys: result
};

class ArchiveQuery {
public:
    explicit ArchiveQuery(ArchiveStore& store) : m_Store(store) {}

    SearchResult Search(const SearchCriteria& criteria);
    ArchiveStats Stats(const TraceFilter& filter);
    std::optional<TraceHit> TraceById(std::int64_t id);
    // Every trace's id and path, a page at a time (memory stays flat).
    void ForEachTrace(const std::function<void(std::int64_t, const std::string&)>& visit);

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
    std::vector<CountRow> Counts(const std::string& sql, const std::vector<SqlParam>& params,
                                 std::size_t keys, bool withTraces, bool withDates);

    ArchiveStore& m_Store;
};

} // namespace sesmark::archive
