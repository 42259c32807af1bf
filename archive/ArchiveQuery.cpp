/*
 * Translates search criteria into SQL, runs it through the store and turns the rows into hits,
 * statistics and paths. Search and Explain share SearchSql, which joins the pieces appended by
 * TraceConditions, CardConditions and PartitionBounds; Search then has FillPaths add the paths in
 * separate queries. Values from the criteria are bound, not concatenated, and placeholders are
 * positional, so each piece must append its "?" and its parameter in the same order. The partition
 * bounds are members: PreparePartitions has to set them before CardConditions is called for the
 * same search.
 */
#include "ArchiveQuery.h"

#include <map>

namespace sesmark::archive {

namespace {

// Changes a to z alone, whatever the locale, so the bytes of UTF-8 letters pass through untouched.
std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A LIKE pattern matching `text` anywhere, its own % _ and \ taken literally.
std::string ContainsPattern(const std::string& text) {
    // "50%_a" becomes "%50\%\_a%". The backslash works as an escape only with the ESCAPE clause
    // that CardConditions adds to the LIKE.
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "%";
}

// NULL counts as 0. A text that does not start with a number makes stoll throw.
std::int64_t ToInt(const OptText& text) {
    return text ? std::stoll(*text) : 0;
}

// A range that runs past the end of the text is no match, so callers need not check the length
// first.
bool IsDigits(const std::string& text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Call only after IsDigits has passed for the same range, as stoi throws on a text without digits.
int Number(const std::string& t, std::size_t from, std::size_t count) {
    return std::stoi(t.substr(from, count));
}

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS", each part in its range (a day the
// month has), so that a mistyped date is refused rather than compared as text.
bool IsIsoDate(const std::string& t) {
    // The length test comes first and makes the direct indexing of t[4] and t[7] valid.
    if ((t.size() != 10 && t.size() != 19) || !IsDigits(t, 0, 4) || t[4] != '-' ||
        !IsDigits(t, 5, 2) || t[7] != '-' || !IsDigits(t, 8, 2))
        return false;
    const int year = Number(t, 0, 4), month = Number(t, 5, 2), day = Number(t, 8, 2);
    // 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays. The leap day is added for February only:
    // 2024-02-29 passes with 28 + 1, 2023-02-29 is refused.
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] + (month == 2 && leap))
        return false;
    if (t.size() == 10)
        return true;
    // "T23:59:59" is the latest time taken; hour 24 and a leap second of 60 are refused.
    return t[10] == 'T' && IsDigits(t, 11, 2) && t[13] == ':' && IsDigits(t, 14, 2) &&
           t[16] == ':' && IsDigits(t, 17, 2) && Number(t, 11, 2) < 24 && Number(t, 14, 2) < 60 &&
           Number(t, 17, 2) < 60;
}

// A stored date as ISO 8601 (PostgreSQL gives a blank for the "T").
OptText Iso(OptText date) {
    // "2024-05-01 10:20:30" gets its "T"; a bare day has no character at index 10 and stays as it
    // is.
    if (date && date->size() > 10 && (*date)[10] == ' ')
        (*date)[10] = 'T';
    return date;
}

// Reads by position in the order of kTraceColumns. The paths are not among the columns; FillPaths
// adds them.
TraceHit ReadTraceHit(const SqlRow& row) {
    TraceHit hit;
    hit.m_Id = ToInt(row[0]);
    hit.m_Vin = row[1];
    hit.m_FirstDate = Iso(row[2]);
    hit.m_LastDate = Iso(row[3]);
    hit.m_Cards = ToInt(row[4]);
    hit.m_Problems = ToInt(row[5]);
    return hit;
}

const char* const kTraceColumns = "t.id, t.vin, t.first_date, t.last_date, t.cards, t.problems";
// Must equal the number of columns above: a card search reads its card columns from this index on.
constexpr std::size_t kTraceColumnCount = 6;

} // namespace

// Splits at the first "=" or "~", so "code~12=3" gives the tag "code", a contains match and the
// value "12=3". The value may be empty, the tag may not; on failure out is left untouched.
bool FieldMatch::Parse(const std::string& text, FieldMatch& out) {
    const std::size_t at = text.find_first_of("=~");
    if (at == std::string::npos || at == 0)
        return false;
    out.m_Tag = text.substr(0, at);
    out.m_Value = text.substr(at + 1);
    out.m_Contains = text[at] == '~';
    return true;
}

// True when a condition can only be decided on cards. The VIN prefix and the dates do not count,
// as the traces table answers them too.
bool SearchCriteria::MatchesCards() const {
    return m_CardType || m_Command || !m_Fields.empty() || m_Fault || m_Ecu;
}

OptText ArchiveQuery::RangeStart(const std::string& text) {
    if (!IsIsoDate(text))
        return std::nullopt;
    // A bare day needs no time added: it is the very start of that day, so the whole day lies
    // within the range.
    return text;
}

OptText ArchiveQuery::RangeEnd(const std::string& text) {
    if (!IsIsoDate(text))
        return std::nullopt;
    // Stored times are "YYYY-MM-DDTHH:MM:SS": a bare day ends after its last second.
    return text.size() == 10 ? text + "T23:59:59" : text;
}

// Appends conditions on alias t, and on alias c as well when cardDates is set, so the statement
// must have those aliases in scope. Each starts with " AND " and needs a WHERE before it.
void ArchiveQuery::TraceConditions(const TraceFilter& f, bool cardDates, std::string& sql,
                                   std::vector<SqlParam>& params) const {
    if (f.m_VinPrefix && !f.m_VinPrefix->empty()) {
        const std::string key = AsciiUpper(*f.m_VinPrefix);
        const unsigned char last = static_cast<unsigned char>(key.back());
        bool ascii = true;
        for (unsigned char c : key)
            ascii = ascii && c >= 0x20 && c < 0x7E;
        if (ascii && last < 0x7E) {
            // A range on the indexed key: every text starting with the prefix.
            std::string next = key;
            // Raising the last character gives the first key past the prefix: "WVWZ" selects from
            // "WVWZ" up to but not including "WVW[", since "[" follows "Z" in ASCII.
            next.back() = static_cast<char>(last + 1);
            sql += " AND t.vin_key >= ? AND t.vin_key < ?";
            params.emplace_back(key);
            params.emplace_back(next);
        } else {
            sql += " AND substr(t.vin_key, 1, ?) = ?";
            params.emplace_back(static_cast<std::int64_t>(key.size()));
            params.emplace_back(key);
        }
    }
    // For traces the test is one of overlap: a trace of 10 to 20 March is kept for a range of 15
    // to 16 March, as it ends after the start and begins before the end. For cards both bounds
    // apply to the card's own date.
    const char* first = cardDates ? "c.date" : "t.last_date";
    const char* last = cardDates ? "c.date" : "t.first_date";
    if (f.m_From) {
        sql += std::string(" AND ") + first + " >= ?";
        params.emplace_back(*f.m_From);
    }
    if (f.m_To) {
        sql += std::string(" AND ") + last + " <= ?";
        params.emplace_back(*f.m_To);
    }
}

// All conditions must hold for the same card: two fields mean one card having both, not one trace
// having them on different cards.
void ArchiveQuery::CardConditions(const SearchCriteria& s, std::string& sql,
                                  std::vector<SqlParam>& params) const {
    PartitionBounds("c", sql, params);
    if (s.m_CardType) {
        sql += " AND c.type = ?";
        params.emplace_back(std::int64_t{*s.m_CardType});
    }
    if (s.m_Command) {
        sql += " AND c.command = ?";
        params.emplace_back(std::int64_t{*s.m_Command});
    }
    if (s.m_Ecu) {
        // Both sides are upper-cased, which makes the match independent of case; the same is done
        // for fault codes.
        sql += " AND upper(c.ecu) = ?";
        params.emplace_back(AsciiUpper(*s.m_Ecu));
    }
    if (s.m_Fault) {
        // Driven by the faults' indexes, then the cards by their key.
        sql += " AND (c.trace_id, c.seq) IN (SELECT f.trace_id, f.card_seq FROM faults f "
               "WHERE (upper(f.code) = ? OR upper(f.pcode) = ?)";
        // Bound twice, once for each "?" in the pair of code columns.
        params.emplace_back(AsciiUpper(*s.m_Fault));
        params.emplace_back(AsciiUpper(*s.m_Fault));
        // Added before the closing bracket, because alias f exists only inside the subquery.
        PartitionBounds("f", sql, params);
        sql += ")";
    }
    for (const FieldMatch& m : s.m_Fields) {
        sql += " AND (c.trace_id, c.seq) IN (SELECT p.trace_id, p.card_seq FROM parameters p "
               "WHERE p.tag = ?";
        params.emplace_back(m.m_Tag);
        if (m.m_Contains) {
            sql += " AND lower(p.value) LIKE ? ESCAPE '\\'";
            params.emplace_back(ContainsPattern(AsciiLower(m.m_Value)));
        } else {
            // The first term can use the index on the value's first 200 characters.
            sql += " AND substr(p.value, 1, 200) = substr(?, 1, 200) AND p.value = ?";
            params.emplace_back(m.m_Value);
            // The whole value has to be compared too, as two long values may share their first 200
            // characters.
            params.emplace_back(m.m_Value);
        }
        PartitionBounds("p", sql, params);
        sql += ")";
    }
}

// Adds nothing while no bounds are set, which is the case for any store that is not PostgreSQL.
// The alias goes into the SQL as it is, so it must come from the code and not from input.
void ArchiveQuery::PartitionBounds(const char* alias, std::string& sql,
                                   std::vector<SqlParam>& params) const {
    if (m_PartitionLow) {
        sql += std::string(" AND ") + alias + ".trace_date >= ?";
        params.emplace_back(*m_PartitionLow);
    }
    if (m_PartitionHigh) {
        sql += std::string(" AND ") + alias + ".trace_date <= ?";
        params.emplace_back(*m_PartitionHigh);
    }
}

void ArchiveQuery::PreparePartitions(const TraceFilter& f) {
    // Bounds of an earlier search on this object must not narrow this one.
    m_PartitionLow.reset();
    m_PartitionHigh.reset();
    if (m_Store.SqlDialect() != Dialect::Postgres)
        return;
    // A card lies within its trace's dates, and the trace's date (its first
    // card's) keys the month partitions: a card up to `to` is in a trace of a
    // date up to `to`; a card from `from` on is in a trace that ends from
    // `from` on, whose date is at least the earliest of those traces' dates.
    if (f.m_To)
        m_PartitionHigh = *f.m_To;
    // With a start of 10 May, a trace of 28 April to 12 May can hold matching cards but is filed
    // under April. The lower bound therefore becomes 28 April; using 10 May would lose those
    // cards.
    if (f.m_From) {
        const std::vector<SqlRow> rows =
            m_Store.Select("SELECT min(first_date) FROM traces WHERE last_date >= ?", {*f.m_From});
        // min() over no traces gives one row holding NULL. No trace reaches the range then, and
        // the start date itself serves as the bound.
        m_PartitionLow = rows.empty() || !rows[0][0] ? *f.m_From : *rows[0][0];
    }
}

// Builds one of three statements: traces by their own data, traces having a matching card, or the
// matching cards joined to their traces. The parameter cards tells the caller which columns to
// expect.
std::string ArchiveQuery::SearchSql(const SearchCriteria& s, std::vector<SqlParam>& params,
                                    bool& cards) {
    std::string sql;
    cards = s.MatchesCards() && !s.m_TracesOnly;
    if (s.MatchesCards())
        PreparePartitions(s.m_Trace);
    if (!cards) {
        // "WHERE 1 = 1" lets each condition be appended with " AND " without knowing whether it is
        // the first.
        sql = std::string("SELECT ") + kTraceColumns + " FROM traces t WHERE 1 = 1";
        if (s.MatchesCards()) {
            // The dates then apply to the matched cards, as in a card search.
            TraceConditions(TraceFilter{s.m_Trace.m_VinPrefix, std::nullopt, std::nullopt}, false,
                            sql, params);
            sql += " AND t.id IN (SELECT c.trace_id FROM cards c WHERE 1 = 1";
            TraceConditions(TraceFilter{std::nullopt, s.m_Trace.m_From, s.m_Trace.m_To}, true, sql,
                            params);
            CardConditions(s, sql, params);
            sql += ")";
        } else {
            TraceConditions(s.m_Trace, false, sql, params);
        }
        sql += " ORDER BY t.id LIMIT ?";
    } else {
        // Search reads these columns by position, so a change here has to be made there as well.
        sql = std::string("SELECT ") + kTraceColumns +
              ", c.seq, c.type, c.command, c.label, c.date, c.ecu, c.family, c.date_text "
              "FROM cards c JOIN traces t ON t.id = c.trace_id WHERE 1 = 1";
        TraceConditions(s.m_Trace, true, sql, params);
        CardConditions(s, sql, params);
        sql += " ORDER BY t.id, c.seq LIMIT ?";
    }
    // Last, because LIMIT holds the last placeholder. It limits cards in a card search and traces
    // otherwise.
    params.emplace_back(s.m_Limit);
    return sql;
}

// Fills hits in place through the pointers. One trace can stand behind many card hits, so they are
// grouped by id and each id is asked for once.
void ArchiveQuery::FillPaths(std::vector<TraceHit*> hits) {
    std::map<std::int64_t, std::vector<TraceHit*>> byId;
    for (TraceHit* h : hits)
        byId[h->m_Id].push_back(h);
    constexpr std::size_t kChunk = 100;
    std::vector<std::int64_t> ids;
    for (const auto& [id, list] : byId)
        ids.push_back(id);
    // Keeps the number of placeholders per statement bounded: 250 ids take three queries of 100,
    // 100 and 50.
    for (std::size_t at = 0; at < ids.size(); at += kChunk) {
        std::string sql = "SELECT trace_id, path FROM trace_paths WHERE trace_id IN (";
        std::vector<SqlParam> params;
        for (std::size_t i = at; i < ids.size() && i < at + kChunk; ++i) {
            sql += i == at ? "?" : ", ?";
            params.emplace_back(ids[i]);
        }
        sql += ") ORDER BY trace_id, path";
        for (const SqlRow& row : m_Store.Select(sql, params))
            for (TraceHit* h : byId[ToInt(row[0])])
                h->m_Paths.push_back(row[1].value_or(""));
    }
    // The paths came sorted, so the first one in that order represents the trace; without any it
    // is empty.
    for (TraceHit* h : hits)
        h->m_Path = h->m_Paths.empty() ? std::string() : h->m_Paths.front();
}

SearchResult ArchiveQuery::Search(const SearchCriteria& s) {
    SearchResult result;
    std::vector<SqlParam> params;
    bool cards = false;
    const std::string sql = SearchSql(s, params, cards);
    result.m_Cards = cards;
    std::vector<TraceHit*> hits;
    if (!cards) {
        for (const SqlRow& row : m_Store.Select(sql, params))
            result.m_Traces.push_back(ReadTraceHit(row));
        // Pointers are taken only once the vector is complete, as a push_back could move its
        // elements.
        for (TraceHit& t : result.m_Traces)
            hits.push_back(&t);
    } else {
        for (const SqlRow& row : m_Store.Select(sql, params)) {
            CardHit hit;
            hit.m_Trace = ReadTraceHit(row);
            // The trace columns come first, so index 6 is c.seq.
            std::size_t i = kTraceColumnCount;
            hit.m_Seq = ToInt(row[i++]);
            hit.m_Type = ToInt(row[i++]);
            hit.m_Command = ToInt(row[i++]);
            hit.m_Label = row[i++];
            hit.m_Date = Iso(row[i++]);
            hit.m_Ecu = row[i++];
            hit.m_Family = row[i++];
            hit.m_DateText = row[i++].value_or("");
            result.m_CardHits.push_back(std::move(hit));
        }
        for (CardHit& c : result.m_CardHits)
            hits.push_back(&c.m_Trace);
    }
    FillPaths(hits);
    return result;
}

// Explains the very statement Search would run, with the same parameters. On PostgreSQL a search
// on cards with a start date still runs the query for the partition bound.
std::vector<std::string> ArchiveQuery::Explain(const SearchCriteria& s) {
    std::vector<SqlParam> params;
    bool cards = false;
    const std::string sql = SearchSql(s, params, cards);
    const bool pg = m_Store.SqlDialect() == Dialect::Postgres;
    std::vector<std::string> out;
    for (const SqlRow& row :
         m_Store.Select((pg ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + sql, params))
        out.push_back(row.empty() ? "" : row.back().value_or(""));
    return out;
}

// The select list must give the key columns first, then the row count and the count of distinct
// traces, then the first and last date if withDates is set. The texts go into the SQL as they are;
// values belong in params.
RankedCounts ArchiveQuery::Counts(const std::string& select, const std::string& from,
                                  const std::string& groupBy, const std::vector<SqlParam>& params,
                                  std::size_t keys, bool withDates, std::int64_t top) {
    RankedCounts out;
    // Groups of equal count are ordered by their keys, so that a limited list does not vary
    // between runs. A top of 0 or less means no limit.
    const std::string sql = "SELECT " + select + " FROM " + from + " GROUP BY " + groupBy +
                            " ORDER BY count(*) DESC, " + groupBy +
                            (top > 0 ? " LIMIT " + std::to_string(top) : std::string());
    for (const SqlRow& row : m_Store.Select(sql, params)) {
        CountRow c;
        c.m_Keys.assign(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(keys));
        std::size_t i = keys;
        c.m_Count = ToInt(row[i++]);
        c.m_Traces = ToInt(row[i++]);
        if (withDates) {
            c.m_First = Iso(row[i++]);
            c.m_Last = Iso(row[i++]);
        }
        out.m_Rows.push_back(std::move(c));
    }
    // Counts the groups regardless of the limit: with 37 groups and a top of 10 there are 10 rows
    // and a total of 37.
    out.m_Total = ToInt(m_Store
                            .Select("SELECT count(*) FROM (SELECT 1 AS one FROM " + from +
                                        " GROUP BY " + groupBy + ") g",
                                    params)
                            .at(0)[0]);
    return out;
}

// The filter selects whole traces by overlap with the dates, so cards and faults of such a trace
// count even if they lie outside the range.
ArchiveStats ArchiveQuery::Stats(const TraceFilter& filter, std::int64_t top) {
    // The traces the filter selects, as a condition on a table's trace_id.
    std::string where = " WHERE trace_id IN (SELECT t.id FROM traces t WHERE 1 = 1";
    std::vector<SqlParam> params;
    TraceConditions(filter, false, where, params);
    where += ")";

    ArchiveStats s;
    {
        // sum() over no rows is NULL, hence the coalesce. An aggregate without GROUP BY returns
        // one row even then, so at(0) holds.
        std::string sql = "SELECT count(*), coalesce(sum(cards), 0), coalesce(sum(frames), 0), "
                          "coalesce(sum(contexts), 0), coalesce(sum(problems), 0), "
                          "coalesce(sum(CASE WHEN problems > 0 THEN 1 ELSE 0 END), 0) "
                          "FROM traces t WHERE 1 = 1";
        // The same conditions are built again directly on t, with their own parameters; where and
        // params serve the tables that have a trace_id.
        std::vector<SqlParam> own;
        TraceConditions(filter, false, sql, own);
        const SqlRow row = m_Store.Select(sql, own).at(0);
        s.m_Traces = ToInt(row[0]);
        s.m_Cards = ToInt(row[1]);
        s.m_Frames = ToInt(row[2]);
        s.m_Contexts = ToInt(row[3]);
        s.m_Problems = ToInt(row[4]);
        s.m_DamagedTraces = ToInt(row[5]);
    }
    s.m_Paths = ToInt(m_Store.Select("SELECT count(*) FROM trace_paths" + where, params).at(0)[0]);
    s.m_Faults = ToInt(m_Store.Select("SELECT count(*) FROM faults" + where, params).at(0)[0]);
    s.m_Downloads =
        ToInt(m_Store.Select("SELECT count(*) FROM downloads" + where, params).at(0)[0]);
    // The label is not grouped on, so max() picks one for each type. It still counts as a key: two
    // keys come before the counts.
    s.m_CardsByType = Counts("type, max(label), count(*), count(DISTINCT trace_id)",
                             "cards" + where, "type", params, 2, false, top);
    s.m_FaultsByEcu = Counts("ecu, coalesce(code, pcode), count(*), count(DISTINCT trace_id), "
                             "min(date), max(date)",
                             "faults" + where, "ecu, coalesce(code, pcode)", params, 2, true, top);
    s.m_FaultsByFamily = Counts("family, count(*), count(DISTINCT trace_id), min(date), max(date)",
                                "faults" + where, "family", params, 1, true, top);
    s.m_DownloadsByResult = Counts("result, count(*), count(DISTINCT trace_id)",
                                   "downloads" + where, "result", params, 1, false, top);
    return s;
}

std::optional<TraceHit> ArchiveQuery::TraceById(std::int64_t id) {
    const std::vector<SqlRow> rows = m_Store.Select(
        std::string("SELECT ") + kTraceColumns + " FROM traces t WHERE t.id = ?", {id});
    if (rows.empty())
        return std::nullopt;
    TraceHit hit = ReadTraceHit(rows[0]);
    FillPaths({&hit});
    return hit;
}

std::vector<std::int64_t> ArchiveQuery::TracesByHashPrefix(const std::string& prefix,
                                                           std::int64_t limit) {
    // A range on the unique index: every hash starting with the prefix.
    const std::string low = AsciiLower(prefix);
    std::vector<std::int64_t> ids;
    for (const SqlRow& row :
         m_Store.Select("SELECT id FROM traces WHERE content_hash >= ? AND content_hash < ? "
                        "ORDER BY id LIMIT ?",
                        {low, low + "g", limit}))
        ids.push_back(ToInt(row[0]));
    return ids;
}

// Reads pages of 500 and resumes after the last path seen rather than at an offset, so rows
// removed meanwhile do not shift the next page. Each page is fully fetched before visit is called.
void ArchiveQuery::ForEachPath(const std::function<void(std::int64_t, const std::string&)>& visit) {
    std::string after;
    for (;;) {
        const std::vector<SqlRow> rows =
            m_Store.Select("SELECT trace_id, path FROM trace_paths WHERE path > ? ORDER BY path "
                           "LIMIT 500",
                           {after});
        for (const SqlRow& row : rows) {
            after = row[1].value_or("");
            visit(ToInt(row[0]), after);
        }
        // A short page is the last one. With exactly 1000 paths a third, empty query ends the
        // loop.
        if (rows.size() < 500)
            return;
    }
}

} // namespace sesmark::archive
