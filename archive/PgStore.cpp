/*
 * Implements the archive on a PostgreSQL server over a single libpq connection. Statements go
 * through Run, which rewrites the "?" placeholders to PostgreSQL's numbered ones; Select and
 * Execute check the outcome and throw ArchiveError through Fail. A trace's own row is inserted
 * with a normal statement to learn its id, and its child rows then follow in bulk through
 * CopySink, with RowEmitter driving both. BeginWrite combines a transaction with an advisory lock,
 * so the end of the transaction also frees the lock.
 */
#include "PgStore.h"

#include "PgLibrary.h"
#include "RowEmitter.h"

#include <memory>

namespace sesmark::archive {

namespace {

// libpq's functions, loaded with the first PostgreSQL archive opened.
const PgLibrary& Pq() {
    // The constructor makes the first call, so a library that cannot be loaded is reported when
    // the archive is opened.
    return PgLibrary::Get();
}

// Frees a result however its scope is left, also when Fail throws.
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

// 1 MiB. The size is checked at the end of a row, so the buffer can exceed it by part of a row.
constexpr std::size_t kCopyChunk = 1 << 20;

} // namespace

// Writes each table's rows as one COPY ... FROM STDIN in text format.
class PgStore::CopySink : public RowSink {
public:
    explicit CopySink(PgStore& store) : m_Store(store) {}
    // The columns are named in the order of the TableSpec, and the values must arrive in that same
    // order, since COPY matches them by position.
    void BeginTable(const TableSpec& table, std::size_t) override {
        std::string sql = std::string("COPY ") + table.m_Name + " (";
        for (std::size_t i = 0; i < table.m_Columns.size(); ++i)
            sql += (i ? ", " : "") + std::string(table.m_Columns[i]);
        sql += ") FROM STDIN";
        Result r(Pq().PQexec(m_Store.m_Conn, sql.c_str()));
        // PGRES_COPY_IN means the server now waits for rows; the connection takes no other
        // statement until EndTable has finished the copy.
        if (Pq().PQresultStatus(r.get()) != PGRES_COPY_IN)
            m_Store.Fail("copy");
        m_Buffer.clear();
        m_First = true;
    }
    void Int(std::int64_t value) override {
        Separate();
        m_Buffer += std::to_string(value);
    }
    void Text(std::string_view value) override {
        Separate();
        AppendCopyText(m_Buffer, value);
    }
    void Null() override {
        Separate();
        // Added without escaping, which makes it the NULL marker. A text consisting of the same
        // two characters gets its backslash doubled by AppendCopyText, so the two stay distinct.
        m_Buffer += "\\N";
    }
    void EndRow() override {
        m_Buffer += '\n';
        m_First = true;
        if (m_Buffer.size() >= kCopyChunk)
            Flush();
    }
    void EndTable() override {
        Flush();
        // A null message ends the copy normally. Whether the server accepted the rows is only
        // known from the result fetched next.
        if (Pq().PQputCopyEnd(m_Store.m_Conn, nullptr) != 1)
            m_Store.Fail("copy end");
        Result r(Pq().PQgetResult(m_Store.m_Conn));
        const bool ok = Pq().PQresultStatus(r.get()) == PGRES_COMMAND_OK;
        // Copied from the result, so that draining the connection cannot change the message.
        const std::string message = ok ? "" : Pq().PQresultErrorMessage(r.get());
        // Drain what remains, so that the connection is ready again.
        while (PGresult* more = Pq().PQgetResult(m_Store.m_Conn))
            Pq().PQclear(more);
        if (!ok)
            throw ArchiveError(m_Store.m_Target + ": copy: " + message);
    }

private:
    // Puts a tab between values but none before the first, so each Int, Text and Null call must
    // come through here exactly once.
    void Separate() {
        if (!m_First)
            m_Buffer += '\t';
        m_First = false;
    }
    void Flush() {
        if (!m_Buffer.empty() && Pq().PQputCopyData(m_Store.m_Conn, m_Buffer.data(),
                                                    static_cast<int>(m_Buffer.size())) != 1)
            m_Store.Fail("copy data");
        m_Buffer.clear();
    }
    PgStore& m_Store;
    std::string m_Buffer;
    bool m_First = true;
};

// Only the redacted form is kept, for messages; the full URI goes to PQconnectdb and is not
// stored.
PgStore::PgStore(const std::string& uri) : m_Target(Redacted(uri)) {
    m_Conn = Pq().PQconnectdb(uri.c_str());
    if (Pq().PQstatus(m_Conn) != CONNECTION_OK) {
        std::string message = Pq().PQerrorMessage(m_Conn);
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        // The destructor does not run when a constructor throws, so the connection is closed here.
        Pq().PQfinish(m_Conn);
        m_Conn = nullptr;
        throw ArchiveError(m_Target + ": " + message);
    }
    // Makes texts travel as UTF-8 both ways, whatever the client's locale; ArchiveTrace::ToLatin1
    // relies on that when reading.
    Pq().PQsetClientEncoding(m_Conn, "UTF8");
    Execute("SET client_min_messages = warning", {});
}

PgStore::~PgStore() {
    Pq().PQfinish(m_Conn);
}

// Does not return. It reads the connection's latest error, so it must be called before any other
// libpq call on the connection.
void PgStore::Fail(const std::string& what) {
    std::string message = Pq().PQerrorMessage(m_Conn);
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    throw ArchiveError(m_Target + ": " + what + ": " + message);
}

// "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2". A doubled quote inside a
// literal flips the flag twice and so leaves it unchanged.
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

// Escapes the characters that have a meaning in COPY's text format: a raw tab would start a new
// column and a raw newline a new row.
void PgStore::AppendCopyText(std::string& out, std::string_view value) {
    for (char c : value) {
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
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

PGresult* PgStore::Run(const std::string& sql, const std::vector<SqlParam>& params) {
    // Holds the digits of the numbers while values points into them. It gets its full size at
    // once, since growing could move the strings and leave those pointers dangling.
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
    // No types are given, so the server infers each from its place in the statement, and results
    // come as text. The call takes one statement at a time, and the caller must free the result.
    return Pq().PQexecParams(m_Conn, Numbered(sql).c_str(), static_cast<int>(params.size()),
                             nullptr, values.data(), nullptr, nullptr, 0);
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
            // PQgetvalue gives an empty string for NULL too, so only this test keeps the two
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

void PgStore::Execute(const std::string& sql, const std::vector<SqlParam>& params) {
    Result r(Run(sql, params));
    const ExecStatusType status = Pq().PQresultStatus(r.get());
    // Statements that return rows are accepted as well, because BeginWrite takes its lock with a
    // SELECT.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        Fail("statement");
}

void PgStore::Optimize() {
    // The searched tables; autovacuum would come to them later.
    Execute("ANALYZE traces, cards, faults, parameters, downloads", {});
}

void PgStore::BeginWrite(const std::string& path) {
    // Comes first because the lock below lasts as long as the transaction; outside one it would be
    // released as soon as its statement ended.
    Execute("BEGIN", {});
    // Writers of one path wait for each other; the schema's creation and
    // removals take the lock of the empty path.
    Execute("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))", {path});
}

void PgStore::Commit() {
    Execute("COMMIT", {});
}

void PgStore::Rollback() {
    // Does nothing when no transaction is open. The outcome is not checked, so the exception a
    // caller is handling is not replaced by a new one.
    if (Pq().PQtransactionStatus(m_Conn) != PQTRANS_IDLE)
        Result(Pq().PQexec(m_Conn, "ROLLBACK"));
}

// Looks only in the current schema, so a table of the same name elsewhere in the database does not
// count.
bool PgStore::HasTable(const std::string& name) {
    return !Select("SELECT 1 FROM information_schema.tables WHERE table_schema = "
                   "current_schema() AND table_name = ?",
                   {name})
                .empty();
}

std::int64_t PgStore::InsertTrace(const TraceRow& trace) {
    // One row: a parameterised INSERT that returns the generated id.
    struct Collect : RowSink {
        std::vector<SqlParam> m_Values;
        void BeginTable(const TableSpec&, std::size_t) override {}
        void Int(std::int64_t v) override { m_Values.emplace_back(v); }
        void Text(std::string_view v) override { m_Values.emplace_back(std::string(v)); }
        void Null() override { m_Values.emplace_back(std::monostate{}); }
        void EndRow() override {}
        void EndTable() override {}
    } collect;
    // The emitter must send one value per column, in the order of TracesTable, as the names and
    // marks below are built from that list. Three columns give "?, ?, ?".
    RowEmitter(collect).EmitTrace(trace);
    const TableSpec& table = ArchiveSchema::TracesTable();
    std::string sql = "INSERT INTO traces (";
    std::string marks;
    for (std::size_t i = 0; i < table.m_Columns.size(); ++i) {
        sql += (i ? ", " : "") + std::string(table.m_Columns[i]);
        marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ") RETURNING id";
    // RETURNING makes the INSERT yield a row, so it goes through Select; Execute would discard the
    // id.
    const std::vector<SqlRow> rows = Select(sql, collect.m_Values);
    return std::stoll(rows.at(0).at(0).value_or("0"));
}

// Needs the id from InsertTrace and runs in the same transaction, so a failed copy also undoes the
// trace's row.
void PgStore::InsertChildren(const TraceRows& rows, std::int64_t traceId) {
    CopySink sink(*this);
    RowEmitter(sink).EmitChildren(rows, traceId);
}

} // namespace sesmark::archive
