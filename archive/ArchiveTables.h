// The archive's tables, each described once: its name, its columns with their
// types and the member of the row that fills each, its key, the table its rows
// belong to, its indexes. The CREATE TABLE of both dialects, the INSERT and
// COPY of the stores and the SELECT that reads a trace back are all made from
// these descriptions.
#pragma once

#include "RowSink.h"
#include "TraceRows.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sesmark::archive {

enum class Dialect { Sqlite, Postgres };

enum class ColumnType {
    Integer,  // bigint / INTEGER
    Text,     // text
    ByteText, // text compared byte by byte (ranges on it are searched)
    Bool,     // boolean / INTEGER 0 or 1
    Date,     // timestamp, naive local time / ISO 8601 text YYYY-MM-DDTHH:MM:SS
};

struct ColumnDef {
    const char* m_Name;
    ColumnType m_Type;
    bool m_NotNull;
};

struct IndexDef {
    const char* m_Name;
    const char* m_On; // the indexed columns or expressions
    bool m_Unique = false;
};

// What a row is written with beside its own values: its trace's id and date.
struct RowContext {
    std::int64_t m_TraceId = 0;
    OptText m_TraceDate; // the trace's first card date, the month partitions' key
};

// What describes a table (TableSchema adds what is made from it).
struct TableDef {
    const char* m_Name = "";
    bool m_GeneratedId = false;       // an "id" key the database gives (traces)
    bool m_OfTrace = false;           // a first column trace_id, the traces row it belongs to
    bool m_Partitioned = false;       // on PostgreSQL: by month of the trace's date (trace_date)
    std::vector<ColumnDef> m_Columns; // the row's own values, in order
    std::vector<const char*> m_Key;   // the primary key (without trace_date)
    const char* m_Parent = nullptr;   // the table the rows belong to, deleted with it
    std::vector<const char*> m_ParentColumns; // this table's columns naming the parent's key
    std::vector<const char*> m_ParentKey;     // the parent's key columns
    std::vector<IndexDef> m_Indexes;
};

class TableSchema : public TableDef {
public:
    explicit TableSchema(TableDef def) : TableDef(std::move(def)) {}
    virtual ~TableSchema() = default;

    // The columns stored, in order: trace_id, trace_date (when partitioned on
    // PostgreSQL), then the row's own.
    std::vector<std::string> StoredColumns(Dialect dialect) const;
    std::string CreateSql(Dialect dialect) const;
    std::vector<std::string> IndexSql(Dialect dialect) const;
    // "INSERT INTO name (columns) VALUES (?, ...)"
    std::string InsertSql(Dialect dialect) const;
    // "SELECT own columns FROM name WHERE trace_id = ? ORDER BY key"
    std::string SelectSql() const;

    // Writes the rows this table holds of one trace, each value in the order of
    // StoredColumns(dialect).
    virtual std::size_t RowCount(const TraceRows& rows) const = 0;
    virtual void Emit(const TraceRows& rows, const RowContext& context, Dialect dialect,
                      RowSink& sink) const = 0;

protected:
    void EmitContext(const RowContext& context, Dialect dialect, RowSink& sink) const;
};

// A table whose rows are `Row`s: each column read from a member of Row.
template <class Row> class Table : public TableSchema {
public:
    using Member = std::variant<std::int64_t Row::*, OptInt Row::*, std::string Row::*,
                                OptText Row::*, bool Row::*>;
    struct Column {
        ColumnDef m_Def;
        Member m_Member;
    };
    using Rows = std::pair<const Row*, std::size_t> (*)(const TraceRows&);

    Table(TableDef def, std::vector<Column> columns, Rows rows)
        : TableSchema(std::move(def)), m_Members(), m_Rows(rows) {
        for (Column& c : columns) {
            m_Columns.push_back(c.m_Def);
            m_Members.push_back(c.m_Member);
        }
    }

    std::size_t RowCount(const TraceRows& rows) const override { return m_Rows(rows).second; }

    void Emit(const TraceRows& rows, const RowContext& context, Dialect dialect,
              RowSink& sink) const override {
        const auto [first, count] = m_Rows(rows);
        for (std::size_t i = 0; i < count; ++i) {
            EmitContext(context, dialect, sink);
            EmitRow(first[i], sink);
            sink.EndRow();
        }
    }

    void EmitRow(const Row& row, RowSink& sink) const {
        for (std::size_t c = 0; c < m_Members.size(); ++c) {
            std::visit(
                [&](auto member) {
                    using Value = std::remove_cv_t<std::remove_reference_t<decltype(row.*member)>>;
                    const Value& v = row.*member;
                    if constexpr (std::is_same_v<Value, std::int64_t>)
                        sink.Int(v);
                    else if constexpr (std::is_same_v<Value, bool>)
                        sink.Bool(v);
                    else if constexpr (std::is_same_v<Value, std::string>)
                        sink.Text(v);
                    else if constexpr (std::is_same_v<Value, OptInt>)
                        v ? sink.Int(*v) : sink.Null();
                    else
                        v ? sink.Text(*v) : sink.Null();
                },
                m_Members[c]);
        }
    }

    // A row from the texts of SelectSql's columns, as either store gives them
    // (a date "YYYY-MM-DD HH:MM:SS" or with its "T"; a boolean "t"/"f" or 1/0).
    Row Parse(const SqlRow& values) const {
        Row row;
        for (std::size_t c = 0; c < m_Members.size() && c < values.size(); ++c) {
            OptText text = values[c];
            if (text && m_Columns[c].m_Type == ColumnType::Date && text->size() > 10 &&
                (*text)[10] == ' ')
                (*text)[10] = 'T';
            std::visit(
                [&](auto member) {
                    using Value = std::remove_cv_t<std::remove_reference_t<decltype(row.*member)>>;
                    Value& v = row.*member;
                    if constexpr (std::is_same_v<Value, std::int64_t>)
                        v = text ? std::stoll(*text) : 0;
                    else if constexpr (std::is_same_v<Value, bool>)
                        v = text && (*text == "t" || *text == "1" || *text == "true");
                    else if constexpr (std::is_same_v<Value, std::string>)
                        v = text.value_or("");
                    else if constexpr (std::is_same_v<Value, OptInt>)
                        v = text ? OptInt(std::stoll(*text)) : std::nullopt;
                    else
                        v = text;
                },
                m_Members[c]);
        }
        return row;
    }

private:
    std::vector<Member> m_Members;
    Rows m_Rows;
};

class ArchiveTables {
public:
    static const Table<TraceRow>& Traces();
    static const Table<PathRow>& Paths();
    static const Table<HeaderBlockRow>& HeaderBlocks();
    static const Table<HeaderFieldRow>& HeaderFields();
    static const Table<CommandRow>& Commands();
    static const Table<CardRow>& Cards();
    static const Table<ParameterRow>& Parameters();
    static const Table<FrameRow>& Frames();
    static const Table<ContextRow>& Contexts();
    static const Table<ProblemRow>& Problems();
    static const Table<FaultRow>& Faults();
    static const Table<DownloadRow>& Downloads();
    // The tables of a trace's content, in the order they are written (a
    // table after the one its rows belong to).
    static const std::vector<const TableSchema*>& Children();
    // Every table, parents first.
    static const std::vector<const TableSchema*>& All();
};

} // namespace sesmark::archive
