/*
 * Writes traces to PostgreSQL along two paths. The traces row goes out at once, because its
 * generated id is needed for the rows below it; those are turned into COPY text and wait in
 * m_Pending, one buffer a child table, until Flush sends them. Commit sends nothing but COMMIT, so
 * a Flush has to come before it or the waiting rows stay outside the transaction. Rollback drops
 * the buffers together with what was noted about partitions. Other statements pass through Run,
 * which prepares those with parameters and leaves the status of the result to its caller.
 */
#include "PgStore.h"

#include "PgLibrary.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace sesmark::archive {

namespace {

// libpq's functions, loaded with the first PostgreSQL archive opened.
const PgLibrary& Pq() {
    return PgLibrary::Get();
}

// Frees a result on every way out, also when Fail throws while it is held.
struct ResultDeleter {
    void operator()(PGresult* r) const { Pq().PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The URI as messages show it: any password replaced.
std::string Redacted(const std::string& uri) {
    const std::size_t scheme = uri.find("://");
    const std::size_t at = uri.find('@', scheme == std::string::npos ? 0 : scheme + 3);
    if (scheme == std::string::npos || at == std::string::npos)
        return uri;
    const std::size_t colon = uri.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at)
        return uri;
    return uri.substr(0, colon + 1) + "***" + uri.substr(at);
}

// PQputCopyData takes its length as an int, so a large buffer goes out in pieces of 1 MiB. A piece
// may end in the middle of a row, since COPY reads one stream of bytes.
constexpr std::size_t kCopyChunk = 1 << 20;

} // namespace

// Appends each value of a row to a table's buffer in COPY's text format.
class PgStore::CopySink : public RowSink {
public:
    // Appends straight to the table's buffer, which must outlive the sink. The row 5, null, true
    // becomes 5, tab, \N, tab, t, newline.
    explicit CopySink(std::string& buffer) : m_Buffer(buffer) {}
    void Int(std::int64_t value) override {
        Separate();
        // The longest 64-bit value, -9223372036854775808, has 20 characters, so the conversion
        // cannot run out of room and ec needs no check.
        char text[24];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
        m_Buffer.append(text, end);
    }
    void Bool(bool value) override {
        Separate();
        m_Buffer += value ? 't' : 'f';
    }
    void Text(std::string_view value) override {
        Separate();
        AppendCopyText(m_Buffer, value);
    }
    void Null() override {
        Separate();
        // An unescaped \N is COPY's null. A text that happens to read \N has its backslash doubled
        // by AppendCopyText and so stays a text.
        m_Buffer += "\\N";
    }
    void EndRow() override {
        m_Buffer += '\n';
        m_First = true;
    }

private:
    void Separate() {
        if (!m_First)
            m_Buffer += '\t';
        m_First = false;
    }
    std::string& m_Buffer;
    bool m_First = true;
};

PgStore::PgStore(const std::string& uri) : m_Target(Redacted(uri)) {
    m_Conn = Pq().PQconnectdb(uri.c_str());
    // PQconnectdb hands back a connection object after a failed attempt too. The message belongs
    // to it and is copied before PQfinish; the destructor does not run when the constructor
    // throws, so the object is freed here.
    if (Pq().PQstatus(m_Conn) != CONNECTION_OK) {
        std::string message = Pq().PQerrorMessage(m_Conn);
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        Pq().PQfinish(m_Conn);
        m_Conn = nullptr;
        throw ArchiveError(m_Target + ": " + message);
    }
    Pq().PQsetClientEncoding(m_Conn, "UTF8");
    // Keeps notices, such as those of IF NOT EXISTS about things already there, off the program's
    // error output.
    Execute("SET client_min_messages = warning", {});
    // Buffer t belongs to table t of ArchiveTables::Children(); InsertRows and Flush rely on this
    // shared index.
    m_Pending.resize(ArchiveTables::Children().size());
}

PgStore::~PgStore() {
    Pq().PQfinish(m_Conn);
}

// Reads the error of the connection's latest operation, so it has to be called before another
// libpq call replaces it. The trailing newlines of libpq's messages are cut.
void PgStore::Fail(const std::string& what) {
    std::string message = Pq().PQerrorMessage(m_Conn);
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    throw ArchiveError(m_Target + ": " + what + ": " + message);
}

// "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2". A doubled quote inside a
// literal flips the flag twice and leaves it as it was.
std::string PgStore::Numbered(const std::string& sql) {
    std::string out;
    int n = 0;
    bool quoted = false;
    for (char c : sql) {
        if (c == '\'')
            quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$';
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

void PgStore::AppendCopyText(std::string& out, std::string_view value) {
    // Runs without a special character are appended whole.
    std::size_t from = 0;
    // `from` is the start of the run not yet copied. For a, tab, b the tab at 1 copies "a", adds
    // the two characters \t and sets `from` to 2; the "b" follows after the loop.
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '\\' && c != '\t' && c != '\n' && c != '\r')
            continue;
        out.append(value.data() + from, i - from);
        from = i + 1;
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += "\\r";
            break;
        }
    }
    out.append(value.data() + from, value.size() - from);
}

PGresult* PgStore::Run(const std::string& sql, const std::vector<SqlParam>& params) {
    // Owns the digits of the integer parameters while `values` points at them. It has its full
    // size from the start, as growing would move the strings and break those pointers. Strings are
    // pointed at in `params` itself, and a null pointer is SQL's NULL.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
            texts[i] = std::to_string(*n);
            values[i] = texts[i].c_str();
        } else if (const auto* s = std::get_if<std::string>(&params[i])) {
            values[i] = s->c_str();
        } else {
            values[i] = nullptr;
        }
    }
    const int count = static_cast<int>(params.size());
    // Statements with parameters are prepared once (the write path runs the
    // same few for every trace); others, DDL among them, run as they are.
    if (params.empty())
        return Pq().PQexecParams(m_Conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    // Looked up by the SQL as written, with its question marks. Entries are never removed, so the
    // map's size gives a fresh name each time: s0, s1, s2. Prepared statements belong to the
    // session and outlast a rollback, which is why Rollback leaves this map alone.
    auto it = m_Prepared.find(sql);
    if (it == m_Prepared.end()) {
        // Appended, not "s" + ...: GCC 12 warns falsely (-Wrestrict) on that form.
        std::string name = "s";
        name += std::to_string(m_Prepared.size());
        Result r(Pq().PQprepare(m_Conn, name.c_str(), Numbered(sql).c_str(), count, nullptr));
        if (Pq().PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            Fail("prepare");
        // Remembered only once the server accepted it, so a failed statement is prepared anew next
        // time.
        it = m_Prepared.emplace(sql, name).first;
    }
    return Pq().PQexecPrepared(m_Conn, it->second.c_str(), count, values.data(), nullptr, nullptr,
                               0);
}

std::vector<SqlRow> PgStore::Select(const std::string& sql, const std::vector<SqlParam>& params) {
    Result r(Run(sql, params));
    if (Pq().PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        Fail("query");
    const int rows = Pq().PQntuples(r.get());
    const int columns = Pq().PQnfields(r.get());
    std::vector<SqlRow> out(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        SqlRow& row = out[static_cast<std::size_t>(i)];
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // PQgetvalue returns an empty string for NULL as well; only this test tells the two
            // apart.
            if (Pq().PQgetisnull(r.get(), i, c))
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(
                    std::string(Pq().PQgetvalue(r.get(), i, c),
                                static_cast<std::size_t>(Pq().PQgetlength(r.get(), i, c))));
        }
    }
    return out;
}

// Takes one SQL command a call, since PQexecParams and PQprepare refuse several joined by
// semicolons.
void PgStore::Execute(const std::string& sql, const std::vector<SqlParam>& params) {
    Result r(Run(sql, params));
    const ExecStatusType status = Pq().PQresultStatus(r.get());
    // Returned rows are accepted and dropped: the SELECT that takes the advisory lock yields one.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        Fail("statement");
}

void PgStore::Optimize() {
    // The searched tables; autovacuum would come to them later.
    Execute("ANALYZE traces, cards, faults, parameters, downloads", {});
}

void PgStore::BeginWrite() {
    // Has to come before the lock, which lasts as long as its transaction: without BEGIN it would
    // be gone when its own statement ended. Commit or Rollback releases it.
    Execute("BEGIN", {});
    // Writers of one archive take turns, a transaction at a time; the schema's
    // creation and migration take the same lock.
    Execute("SELECT pg_advisory_xact_lock(hashtextextended('sesmark archive writer', 0))", {});
}

void PgStore::Commit() {
    Execute("COMMIT", {});
}

void PgStore::Rollback() {
    for (std::string& buffer : m_Pending)
        buffer.clear();
    m_PendingBytes = 0;
    m_NewMonths.clear();
    // When BEGIN itself failed there may be no transaction to end. The outcome of ROLLBACK is
    // ignored, so that a lost connection does not raise a second error over the first.
    if (Pq().PQtransactionStatus(m_Conn) != PQTRANS_IDLE)
        Result(Pq().PQexec(m_Conn, "ROLLBACK"));
    // Partitions created in the transaction are gone with it.
    m_Months.clear();
}

bool PgStore::HasTable(const std::string& name) {
    return !Select("SELECT 1 FROM information_schema.tables WHERE table_schema = "
                   "current_schema() AND table_name = ?",
                   {name})
                .empty();
}

std::int64_t PgStore::InsertTrace(const TraceRows& rows) {
    // One row: a parameterised INSERT that returns the generated id.
    struct Collect : RowSink {
        // The values in the order Emit hands them over, which must be that of the placeholders in
        // InsertSql.
        std::vector<SqlParam> m_Values;
        void Int(std::int64_t v) override { m_Values.emplace_back(v); }
        // Passed as text, which PostgreSQL reads as a boolean.
        void Bool(bool v) override { m_Values.emplace_back(std::string(v ? "t" : "f")); }
        void Text(std::string_view v) override { m_Values.emplace_back(std::string(v)); }
        void Null() override { m_Values.emplace_back(std::monostate{}); }
        void EndRow() override {}
    } collect;
    const TableSchema& traces = ArchiveTables::Traces();
    traces.Emit(rows, RowContext{}, Dialect::Postgres, collect);
    const std::vector<SqlRow> out =
        Select(traces.InsertSql(Dialect::Postgres) + " RETURNING id", collect.m_Values);
    return std::stoll(out.at(0).at(0).value_or("0"));
}

void PgStore::InsertRows(const TraceRows& rows, const RowContext& context) {
    const std::vector<const TableSchema*>& tables = ArchiveTables::Children();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        if (tables[t]->RowCount(rows) == 0)
            continue;
        std::string& buffer = m_Pending[t];
        const std::size_t before = buffer.size();
        CopySink sink(buffer);
        tables[t]->Emit(rows, context, Dialect::Postgres, sink);
        m_PendingBytes += buffer.size() - before;
    }
    // The date 2024-03-17 is noted as 2024-03-01, the month whose partitions Flush has to provide.
    // A trace without a date notes none.
    if (context.m_TraceDate)
        m_NewMonths.insert(context.m_TraceDate->substr(0, 7) + "-01");
}

void PgStore::FlushIfFull() {
    if (m_PendingBytes > kPendingLimit)
        Flush();
}

// Marks where AbandonTrace cuts back to. A flush belongs before this call, not between the two:
// rows already sent are out of AbandonTrace's reach.
void PgStore::BeginTrace() {
    m_TraceStart.clear();
    for (const std::string& buffer : m_Pending)
        m_TraceStart.push_back(buffer.size());
}

// A buffer of 500 bytes at the trace's start and 740 now is cut to 500, and 240 come off
// m_PendingBytes. Only buffers are touched: a traces row already inserted stays in the
// transaction, and a month noted for the trace stays noted.
void PgStore::AbandonTrace() {
    for (std::size_t t = 0; t < m_Pending.size() && t < m_TraceStart.size(); ++t) {
        if (m_Pending[t].size() > m_TraceStart[t]) {
            m_PendingBytes -= m_Pending[t].size() - m_TraceStart[t];
            m_Pending[t].resize(m_TraceStart[t]);
        }
    }
}

void PgStore::Flush() {
    // The month partitions of the rows first (created as the months come).
    for (const std::string& month : m_NewMonths) {
        // m_Months knows only what this connection has done since its last rollback, so the
        // statement below also runs for months whose partitions already exist.
        if (m_Months.count(month))
            continue;
        Execute(ArchiveSchema::MonthPartitionsSql(), {month});
        m_Months.insert(month);
    }
    m_NewMonths.clear();
    const std::vector<const TableSchema*>& tables = ArchiveTables::Children();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        if (m_Pending[t].empty())
            continue;
        Copy(*tables[t], m_Pending[t]);
        m_Pending[t].clear();
        // clear() alone would keep the buffer's memory, up to tens of megabytes a table.
        m_Pending[t].shrink_to_fit();
    }
    m_PendingBytes = 0;
}

void PgStore::Copy(const TableSchema& table, const std::string& rows) {
    std::string sql = std::string("COPY ") + table.m_Name + " (";
    bool first = true;
    // Names the columns in the order in which the sink wrote the fields; COPY matches them by
    // position alone.
    for (const std::string& c : table.StoredColumns(Dialect::Postgres)) {
        sql += (first ? "" : ", ") + c;
        first = false;
    }
    sql += ") FROM STDIN";
    {
        Result r(Pq().PQexec(m_Conn, sql.c_str()));
        if (Pq().PQresultStatus(r.get()) != PGRES_COPY_IN)
            Fail("copy");
    }
    for (std::size_t at = 0; at < rows.size(); at += kCopyChunk) {
        const std::size_t n = std::min(kCopyChunk, rows.size() - at);
        if (Pq().PQputCopyData(m_Conn, rows.data() + at, static_cast<int>(n)) != 1)
            Fail("copy data");
    }
    if (Pq().PQputCopyEnd(m_Conn, nullptr) != 1)
        Fail("copy end");
    // A malformed or refused row usually shows only here, as the server's verdict comes after the
    // data has ended.
    Result r(Pq().PQgetResult(m_Conn));
    const bool ok = Pq().PQresultStatus(r.get()) == PGRES_COMMAND_OK;
    // Copied before the draining below, which may replace the connection's own message.
    const std::string message = ok ? "" : Pq().PQresultErrorMessage(r.get());
    // Drain what remains, so that the connection is ready again.
    while (PGresult* more = Pq().PQgetResult(m_Conn))
        Pq().PQclear(more);
    if (!ok)
        throw ArchiveError(m_Target + ": copy " + table.m_Name + ": " + message);
}

} // namespace sesmark::archive
