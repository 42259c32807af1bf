/*
 * Answers searches and statistics by building SQL text and its parameter list side by side. Each
 * statement starts from "WHERE 1 = 1", so that every condition can be appended with a leading "
 * AND ". Placeholders are matched by position, so parameters must be added in the order their
 * question marks appear in the text. TraceConditions and CardConditions are shared by the
 * searches, and Stats turns the trace filter into a subquery for the other tables. Result columns
 * are also read by position, so a select list and the code reading it must change together.
 */
#include "ArchiveQuery.h"

namespace sesmark::archive {

namespace {

// Independent of the locale; bytes outside a to z, such as those of UTF-8 sequences, stay as they
// are.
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
    // "50%_a" becomes "%50\%\_a%". An empty text gives "%%", which matches any value that is not
    // NULL.
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "%";
}

// NULL reads as 0, so the two cannot be told apart afterwards. Text that does not start with a
// number makes std::stoll throw.
std::int64_t ToInt(const OptText& text) {
    return text ? std::stoll(*text) : 0;
}

// Also false when the text ends too early, so callers need no length check of their own.
bool IsDigits(const std::string& text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Call only after IsDigits has accepted the same range: std::stoi would take a sign or leading
// spaces, and throws without digits.
int Number(const std::string& t, std::size_t from, std::size_t count) {
    return std::stoi(t.substr(from, count));
}

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS", each part in its range (a day the
// month has), so that a mistyped date is refused rather than compared as text.
bool IsIsoDate(const std::string& t) {
    // The length is tested first, which makes the fixed positions below valid. A zone suffix such
    // as "Z" changes the length and is refused.
    if ((t.size() != 10 && t.size() != 19) || !IsDigits(t, 0, 4) || t[4] != '-' ||
        !IsDigits(t, 5, 2) || t[7] != '-' || !IsDigits(t, 8, 2))
        return false;
    const int year = Number(t, 0, 4), month = Number(t, 5, 2), day = Number(t, 8, 2);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDays. The leap day is added as 0 or 1: 2024-02-29
    // passes (28 + 1), 2023-02-29 does not; 2000 is a leap year, 1900 is not.
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] + (month == 2 && leap))
        return false;
    if (t.size() == 10)
        return true;
    return t[10] == 'T' && IsDigits(t, 11, 2) && t[13] == ':' && IsDigits(t, 14, 2) &&
           t[16] == ':' && IsDigits(t, 17, 2) && Number(t, 11, 2) < 24 && Number(t, 14, 2) < 60 &&
           Number(t, 17, 2) < 60;
}

// Expects the columns of kTraceColumns first in the row, at 0 to 6; anything selected after them
// is ignored.
TraceHit ReadTraceHit(const SqlRow& row) {
    TraceHit hit;
    hit.m_Id = ToInt(row[0]);
    hit.m_Path = row[1].value_or("");
    hit.m_Vin = row[2];
    hit.m_FirstDate = row[3];
    hit.m_LastDate = row[4];
    hit.m_Cards = ToInt(row[5]);
    hit.m_Problems = ToInt(row[6]);
    return hit;
}

// ReadTraceHit depends on this order, and the card search reads its own columns from 7 on. The
// statement must name the traces table t.
const char* const kTraceColumns =
    "t.id, t.path, t.vin, t.first_date, t.last_date, t.cards, t.problems";

} // namespace

bool FieldMatch::Parse(const std::string& text, FieldMatch& out) {
    // The first of the two signs splits the text: "A=b~c" is tag A with the exact value "b~c",
    // while "A~b=c" looks for "b=c" within A. "=x" has no tag and is refused, leaving out
    // unchanged; "A=" asks for an empty value.
    const std::size_t at = text.find_first_of("=~");
    if (at == std::string::npos || at == 0)
        return false;
    out.m_Tag = text.substr(0, at);
    out.m_Value = text.substr(at + 1);
    out.m_Contains = text[at] == '~';
    return true;
}

bool SearchCriteria::MatchesCards() const {
    // The optionals are tested for presence, so card type 0 or command 0 is a criterion too.
    return m_CardType || m_Command || !m_Fields.empty() || m_Fault || m_Ecu;
}

// A bare day needs no time added: as text, "2026-03-05" sorts before "2026-03-05T00:00:00", so the
// whole day is included.
OptText ArchiveQuery::RangeStart(const std::string& text) {
    if (!IsIsoDate(text))
        return std::nullopt;
    return text;
}

// Left as a bare day, the upper end would shut out "2026-03-05T08:00:00", which sorts after
// "2026-03-05".
OptText ArchiveQuery::RangeEnd(const std::string& text) {
    if (!IsIsoDate(text))
        return std::nullopt;
    // Stored times are "YYYY-MM-DDTHH:MM:SS": a bare day ends after its last second.
    return text.size() == 10 ? text + "T23:59:59" : text;
}

// With cardDates the dates test c.date, so the statement must have a cards table named c in scope.
void ArchiveQuery::TraceConditions(const TraceFilter& f, bool cardDates, std::string& sql,
                                   std::vector<SqlParam>& params) const {
    // An empty prefix adds no condition, and key.back() below relies on that.
    if (f.m_VinPrefix && !f.m_VinPrefix->empty()) {
        const std::string key = AsciiUpper(*f.m_VinPrefix);
        const unsigned char last = static_cast<unsigned char>(key.back());
        bool ascii = true;
        for (unsigned char c : key)
            ascii = ascii && c >= 0x20 && c < 0x7E;
        if (ascii && last < 0x7E) {
            // A range on the indexed key: every text starting with the prefix.
            std::string next = key;
            // "vf1" becomes the range from "VF1" up to but not including "VF2". The last character
            // is at most 0x7D here, so adding one stays within ASCII.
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
    // For traces this tests overlap: one running from 1 to 10 March matches a filter of 5 to 6
    // March, since its last date is not before the start and its first not after the end. For
    // cards both names are the card's own date. A NULL date fails either comparison, so undated
    // rows drop out once a bound is given.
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

// The conditions are all joined by AND, so a card must meet each one given.
void ArchiveQuery::CardConditions(const SearchCriteria& s, std::string& sql,
                                  std::vector<SqlParam>& params) const {
    if (s.m_CardType) {
        sql += " AND c.type = ?";
        params.emplace_back(std::int64_t{*s.m_CardType});
    }
    if (s.m_Command) {
        sql += " AND c.command = ?";
        params.emplace_back(std::int64_t{*s.m_Command});
    }
    if (s.m_Ecu) {
        sql += " AND upper(c.ecu) = ?";
        params.emplace_back(AsciiUpper(*s.m_Ecu));
    }
    if (s.m_Fault) {
        // Driven by the faults' indexes, then the cards by their key.
        sql += " AND (c.trace_id, c.seq) IN (SELECT f.trace_id, f.card_seq FROM faults f "
               "WHERE upper(f.code) = ? OR upper(f.pcode) = ?)";
        // Bound twice because the code and the pcode comparison each have their own placeholder.
        params.emplace_back(AsciiUpper(*s.m_Fault));
        params.emplace_back(AsciiUpper(*s.m_Fault));
    }
    // One subquery for each field, because a parameters row holds a single tag: two tags can only
    // be met by different rows of the same card. IN also keeps a card from being repeated when
    // several rows match.
    for (const FieldMatch& m : s.m_Fields) {
        sql += " AND (c.trace_id, c.seq) IN (SELECT p.trace_id, p.card_seq FROM parameters p "
               "WHERE p.tag = ?";
        params.emplace_back(m.m_Tag);
        if (m.m_Contains) {
            sql += " AND lower(p.value) LIKE ? ESCAPE '\\')";
            params.emplace_back(ContainsPattern(AsciiLower(m.m_Value)));
        } else {
            // The first term can use the index on the value's first 200 characters.
            sql += " AND substr(p.value, 1, 200) = substr(?, 1, 200) AND p.value = ?)";
            // For a value of 300 characters the first term narrows the rows by the first 200 and
            // the second compares all 300, so both are needed.
            params.emplace_back(m.m_Value);
            params.emplace_back(m.m_Value);
        }
    }
}

// Selects traces when no card criterion is given or only traces are wanted, otherwise cards joined
// with their trace. Just one of the two result lists is filled.
SearchResult ArchiveQuery::Search(const SearchCriteria& s) {
    SearchResult result;
    std::vector<SqlParam> params;
    std::string sql;
    if (!s.MatchesCards() || s.m_TracesOnly) {
        sql = std::string("SELECT ") + kTraceColumns + " FROM traces t WHERE 1 = 1";
        // The VIN condition goes on the outer traces and the dates into the subquery, so that one
        // and the same card must meet both the dates and the card criteria. The two calls follow
        // the order of the text, which keeps the parameters in step.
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
        // Sorted before the limit applies, so a cut result holds the lowest ids. The limit's
        // parameter comes last, like its placeholder.
        sql += " ORDER BY t.id LIMIT ?";
        params.emplace_back(s.m_Limit);
        for (const SqlRow& row : m_Store.Select(sql, params))
            result.m_Traces.push_back(ReadTraceHit(row));
        return result;
    }
    result.m_Cards = true;
    sql = std::string("SELECT ") + kTraceColumns +
          ", c.seq, c.type, c.command, c.label, c.date, c.ecu, c.family, c.date_text "
          "FROM cards c JOIN traces t ON t.id = c.trace_id WHERE 1 = 1";
    TraceConditions(s.m_Trace, true, sql, params);
    CardConditions(s, sql, params);
    // The limit counts cards here, so a single trace with many matching cards can use it up.
    sql += " ORDER BY t.id, c.seq LIMIT ?";
    params.emplace_back(s.m_Limit);
    for (const SqlRow& row : m_Store.Select(sql, params)) {
        CardHit hit;
        hit.m_Trace = ReadTraceHit(row);
        // The seven trace columns take 0 to 6, so the card's start at 7.
        hit.m_Seq = ToInt(row[7]);
        hit.m_Type = ToInt(row[8]);
        hit.m_Command = ToInt(row[9]);
        hit.m_Label = row[10];
        hit.m_Date = row[11];
        hit.m_Ecu = row[12];
        hit.m_Family = row[13];
        hit.m_DateText = row[14].value_or("");
        result.m_CardHits.push_back(std::move(hit));
    }
    return result;
}

// Reads the key columns, the count, then the trace count and the two dates if asked for. With 2
// keys and both flags: keys at 0 and 1, count at 2, traces at 3, dates at 4 and 5. The flags must
// agree with the select list.
std::vector<CountRow> ArchiveQuery::Counts(const std::string& sql,
                                           const std::vector<SqlParam>& params, std::size_t keys,
                                           bool withTraces, bool withDates) {
    std::vector<CountRow> out;
    for (const SqlRow& row : m_Store.Select(sql, params)) {
        CountRow c;
        c.m_Keys.assign(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(keys));
        std::size_t i = keys;
        c.m_Count = ToInt(row[i++]);
        if (withTraces)
            c.m_Traces = ToInt(row[i++]);
        if (withDates) {
            c.m_First = row[i++];
            c.m_Last = row[i++];
        }
        out.push_back(std::move(c));
    }
    return out;
}

// The filter chooses traces, not single rows: a fault dated outside the range is still counted
// when its trace overlaps it.
ArchiveStats ArchiveQuery::Stats(const TraceFilter& filter) {
    // The traces the filter selects, as a condition on a table's trace_id.
    std::string where = " WHERE trace_id IN (SELECT t.id FROM traces t WHERE 1 = 1";
    // Used unchanged by each statement that appends where, as the subquery holds their only
    // placeholders.
    std::vector<SqlParam> params;
    TraceConditions(filter, false, where, params);
    where += ")";

    ArchiveStats s;
    {
        // A sum over no rows is NULL, hence the coalesce. Without GROUP BY there is one row even
        // when no trace matches, so at(0) is valid.
        std::string sql = "SELECT count(*), coalesce(sum(cards), 0), coalesce(sum(frames), 0), "
                          "coalesce(sum(contexts), 0), coalesce(sum(problems), 0), "
                          "coalesce(sum(CASE WHEN problems > 0 THEN 1 ELSE 0 END), 0) "
                          "FROM traces t WHERE 1 = 1";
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
    s.m_Faults = ToInt(m_Store.Select("SELECT count(*) FROM faults" + where, params).at(0)[0]);
    s.m_Downloads =
        ToInt(m_Store.Select("SELECT count(*) FROM downloads" + where, params).at(0)[0]);
    // Grouped by type alone, so a type with differing labels stays one row and shows the label
    // that sorts last.
    s.m_CardsByType = Counts("SELECT type, max(label), count(*), count(DISTINCT trace_id) "
                             "FROM cards" +
                                 where + " GROUP BY type ORDER BY type",
                             params, 2, true, false);
    // A fault is listed under its code, or its pcode when the code is NULL. The dates are ISO
    // text, so min and max give the earliest and latest.
    s.m_FaultsByEcu =
        Counts("SELECT ecu, coalesce(code, pcode) AS fault, count(*), count(DISTINCT trace_id), "
               "min(date), max(date) FROM faults" +
                   where + " GROUP BY ecu, coalesce(code, pcode) ORDER BY ecu, fault",
               params, 2, true, true);
    s.m_FaultsByFamily = Counts("SELECT family, count(*), count(DISTINCT trace_id), min(date), "
                                "max(date) FROM faults" +
                                    where + " GROUP BY family ORDER BY family",
                                params, 1, true, true);
    s.m_DownloadsByResult = Counts("SELECT result, count(*), count(DISTINCT trace_id) FROM "
                                   "downloads" +
                                       where + " GROUP BY result ORDER BY result",
                                   params, 1, true, false);
    return s;
}

std::optional<TraceHit> ArchiveQuery::TraceById(std::int64_t id) {
    const std::vector<SqlRow> rows = m_Store.Select(
        std::string("SELECT ") + kTraceColumns + " FROM traces t WHERE t.id = ?", {id});
    if (rows.empty())
        return std::nullopt;
    return ReadTraceHit(rows[0]);
}

void ArchiveQuery::ForEachTrace(
    const std::function<void(std::int64_t, const std::string&)>& visit) {
    // Paging starts above id 0, so it relies on ids being positive.
    std::int64_t after = 0;
    for (;;) {
        // Each page resumes after the last id seen rather than at an offset, so removing visited
        // traces cannot make it skip others. The page is read in full before visit is first called
        // for it.
        const std::vector<SqlRow> rows = m_Store.Select(
            "SELECT id, path FROM traces WHERE id > ? ORDER BY id LIMIT 500", {after});
        for (const SqlRow& row : rows) {
            after = ToInt(row[0]);
            visit(after, row[1].value_or(""));
        }
        // 1200 traces take pages of 500, 500 and 200, and the short one ends the loop. Exactly
        // 1000 need a third, empty page.
        if (rows.size() < 500)
            return;
    }
}

} // namespace sesmark::archive
