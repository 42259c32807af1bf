// The archive's own conversions: card dates to ISO 8601, trace bytes to the
// stored UTF-8 and back, search arguments.
#include <ArchiveQuery.h>
#include <ArchiveTables.h>
#include <ArchiveTrace.h>
#include <PgStore.h>
#include <TraceIngest.h>

#include <gtest/gtest.h>

using namespace sesmark::archive;

// The day comes first and leading zeros are optional: "5/3/2007 9:7:3" is 5 March and gives
// 2007-03-05T09:07:03, so "5/13/2007" fails on month 13. Blanks after the time are passed over, a
// letter is not. The other refused rows lack the time or have day 0, hour 24, a three-digit year,
// a sign, or a day of five digits.
TEST(ArchiveDates, CardDatesAsIso) {
    const struct {
        const char* text;
        const char* iso; // nullptr: no date
    } cases[] = {
        {"5/3/2007 9:7:3", "2007-03-05T09:07:03"},
        {"05/03/2007 09:07:03", "2007-03-05T09:07:03"},
        {"31/12/2026 23:59:59     ", "2026-12-31T23:59:59"}, // the field's padding
        {"                   ", nullptr},                    // never closed
        {"5/3/2007", nullptr},
        {"5/13/2007 9:7:3", nullptr},
        {"0/3/2007 9:7:3", nullptr},
        {"5/3/2007 24:0:0", nullptr},
        {"5/3/207 9:7:3", nullptr},
        {"5/3/2007 9:7:3x", nullptr},
        {"-5/3/2007 9:7:3", nullptr},
        {"99999/3/2007 9:7:3", nullptr},
    };
    for (const auto& c : cases) {
        const OptText iso = TraceIngest::IsoDate(c.text);
        if (c.iso == nullptr)
            EXPECT_FALSE(iso) << c.text;
        else
            EXPECT_EQ(iso.value_or("none"), c.iso) << c.text;
    }
    // A bound that is a bare day is stretched to its last second, so that a search up to
    // 2026-03-05 takes in that whole day. A bound with a time stays as it is.
    EXPECT_EQ(ArchiveQuery::RangeEnd("2026-03-05").value_or(""), "2026-03-05T23:59:59");
    EXPECT_EQ(ArchiveQuery::RangeEnd("2026-03-05T10:00:00").value_or(""), "2026-03-05T10:00:00");
    // A range bound is a real day (and time), written in full, or nothing.
    for (const char* bad : {"5/3/2026", "2026-13-01", "2026-00-10", "2026-02-30", "2025-02-29",
                            "2026-04-31", "2026-03-05T24:00:00", "2026-03-05T10:60:00",
                            "2026-03-05T10:00", "2026-03-05x", "2026-03-05 10:00:00"})
        EXPECT_FALSE(ArchiveQuery::RangeStart(bad)) << bad;
    // 2024 is a leap year, so its 29 February passes here, while the same day of 2025 is among the
    // refused ones above.
    for (const char* good : {"2024-02-29", "2026-12-31", "2026-03-05T23:59:59"})
        EXPECT_EQ(ArchiveQuery::RangeStart(good).value_or(""), good);
}

TEST(ArchiveTexts, EveryByteComesBackFromTheStoredText) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // The stored text has no NUL, yet byte 0 must come back below, so ToUtf8 has to write it as
    // something else that ToLatin1 turns back. Bytes from 0x80 up need the conversion too, as they
    // are not UTF-8 by themselves.
    const std::string stored = TraceIngest::ToUtf8(all);
    EXPECT_EQ(stored.find('\0'), std::string::npos); // no database text holds NUL
    EXPECT_EQ(ArchiveTrace::ToLatin1(stored), all);
    // What the ingest never writes reads as one "?" a character: one beyond
    // U+00FF, a byte of no sequence, an overlong "<".
    EXPECT_EQ(ArchiveTrace::ToLatin1("a\xE6\x97\xA5"
                                     "b\xFF"
                                     "c\xE0\x80\xBC"),
              "a?b?c???");
}

TEST(ArchiveTexts, CopyTextAndPlaceholders) {
    std::string copy;
    // Tab, line feed, carriage return and backslash all have a meaning in PostgreSQL's COPY text,
    // so each must be written as an escape. The input ends in a backslash and an N, and its
    // backslash is doubled so that COPY reads it as a plain character.
    PgStore::AppendCopyText(copy, "a\tb\nc\rd\\N");
    EXPECT_EQ(copy, "a\\tb\\nc\\rd\\\\N");
    // A question mark inside quotes is text: it is kept and uses up no number, so the last
    // parameter is $2 and not $3. The quoted single backslash must not be taken as escaping its
    // closing quote, or the last parameter would count as quoted.
    EXPECT_EQ(PgStore::Numbered("a = ? AND b LIKE '?' ESCAPE '\\' AND c = ?"),
              "a = $1 AND b LIKE '?' ESCAPE '\\' AND c = $2");
}

// The first "=" or "~" splits the text and chooses between an equal and a containing match, so
// "LIBELLE=a=b~c" is an equal match with the value "a=b~c". An empty value is accepted, an empty
// tag or a text without a separator is not.
TEST(ArchiveSearch, FieldArguments) {
    const struct {
        const char* text;
        bool ok;
        const char* tag;
        const char* value;
        bool contains;
    } cases[] = {
        {"FAMILY=ABS", true, "FAMILY", "ABS", false},
        {"REF HARD~96 1", true, "REF HARD", "96 1", true},
        {"LIBELLE=a=b~c", true, "LIBELLE", "a=b~c", false},
        {"KEY=", true, "KEY", "", false},
        {"=ABS", false, "", "", false},
        {"FAMILY", false, "", "", false},
    };
    for (const auto& c : cases) {
        FieldMatch m;
        ASSERT_EQ(FieldMatch::Parse(c.text, m), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(m.m_Tag, c.tag);
        EXPECT_EQ(m.m_Value, c.value);
        EXPECT_EQ(m.m_Contains, c.contains);
    }
}

// A table's DDL is the schema of stored archives: a change to it needs a
// migration, so the text made from a description is pinned here.
TEST(ArchiveTables, DdlOfBothDialects) {
    const TableSchema& faults = ArchiveTables::Faults();
    EXPECT_EQ(faults.CreateSql(Dialect::Sqlite),
              "CREATE TABLE faults (trace_id INTEGER NOT NULL, card_seq INTEGER NOT NULL, seq "
              "INTEGER NOT NULL, family TEXT, ecu TEXT, code TEXT, pcode TEXT, characteristic "
              "TEXT, label TEXT, date DATETIME CHECK (date GLOB "
              "'[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]'), "
              "PRIMARY KEY (trace_id, card_seq, seq), FOREIGN KEY (trace_id, card_seq) "
              "REFERENCES cards (trace_id, seq) ON DELETE CASCADE) WITHOUT ROWID");
    // PostgreSQL partitions this table by trace_date, and the primary key of a partitioned table
    // must include the partition column; hence the extra column and the longer key. The foreign
    // key goes to traces here, where the SQLite table refers to cards.
    EXPECT_EQ(faults.CreateSql(Dialect::Postgres),
              "CREATE TABLE faults (trace_id bigint NOT NULL, trace_date timestamp NOT NULL, "
              "card_seq bigint NOT NULL, seq bigint NOT NULL, family text, ecu text, code text, "
              "pcode text, characteristic text, label text, date timestamp, PRIMARY KEY "
              "(trace_id, card_seq, seq, trace_date), FOREIGN KEY (trace_id) REFERENCES traces "
              "(id) ON DELETE CASCADE) PARTITION BY RANGE (trace_date)");
    EXPECT_EQ(ArchiveTables::Commands().CreateSql(Dialect::Postgres),
              "CREATE TABLE commands (trace_id bigint NOT NULL, seq bigint NOT NULL, entry_seq "
              "bigint NOT NULL, number bigint NOT NULL, end_seen boolean NOT NULL, byte_offset "
              "bigint NOT NULL, end_offset bigint NOT NULL, PRIMARY KEY (trace_id, seq), "
              "FOREIGN KEY (trace_id) REFERENCES traces (id) ON DELETE CASCADE)");
    // Eleven columns and eleven placeholders, trace_date included. The text keeps "?" for
    // PostgreSQL too, the form that PgStore::Numbered turns into $1, $2 and so on.
    EXPECT_EQ(faults.InsertSql(Dialect::Postgres),
              "INSERT INTO faults (trace_id, trace_date, card_seq, seq, family, ecu, code, pcode, "
              "characteristic, label, date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The rows are read for one known trace, so neither trace_id nor trace_date is among the
    // columns; Parse must count its values from card_seq.
    EXPECT_EQ(faults.SelectSql(), "SELECT card_seq, seq, family, ecu, code, pcode, characteristic, "
                                  "label, date FROM faults WHERE trace_id = ? ORDER BY card_seq, "
                                  "seq");
}

TEST(ArchiveTables, RowsReadBackAsEitherStoreGivesThem) {
    const Table<CommandRow>& commands = ArchiveTables::Commands();
    for (const char* yes : {"t", "1"}) {
        // The values stand in the order of the table's columns without trace_id: seq, entry_seq,
        // number, end_seen, byte_offset, end_offset.
        const CommandRow row = commands.Parse({"3", "7", "12", std::string(yes), "100", "180"});
        EXPECT_TRUE(row.m_EndSeen) << yes;
        EXPECT_EQ(row.m_Seq, 3);
        EXPECT_EQ(row.m_EndOffset, 180);
    }
    EXPECT_FALSE(commands.Parse({"3", "7", "12", std::string("f"), "100", "180"}).m_EndSeen);
    const Table<CardRow>& cards = ArchiveTables::Cards();
    // Positions follow m_Columns, so a column inserted there shifts the indexes below. Values left
    // unset are read as absent, as m_CommandSeq shows.
    SqlRow values(cards.m_Columns.size());
    values[0] = "0";
    values[1] = "4";
    values[3] = "0";
    values[4] = "102";
    values[9] = "2026-01-08 09:12:11"; // PostgreSQL's form of a timestamp
    values[14] = "10";
    values[15] = "2";
    const CardRow card = cards.Parse(values);
    // The blank between day and time becomes "T", so that dates from either store compare as the
    // same text.
    EXPECT_EQ(card.m_Date.value_or(""), "2026-01-08T09:12:11");
    EXPECT_FALSE(card.m_CommandSeq);
    EXPECT_EQ(card.m_Type, 102);
}
