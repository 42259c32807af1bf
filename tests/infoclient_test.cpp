// The customer record: its values come from and go back to the customer block
// of the trace being recorded.
#include "TestSupport.h"

#include "TrManage/CTrFile.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"

#include <sesmark/InfoClient.h>
#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

namespace {

// Dereferences without a check, so NewTrace() must have run first: with no recording, Get returns
// null, as the first test asserts.
CTrInfo& Block() {
    return *g_InfoBlocks.Get(kCustomerBlock);
}

// Reads the saved value straight from the block instead of through an InfoClient, so that an error
// in loading cannot hide one in saving.
std::string Attribute(int n) {
    std::string value;
    Block().GetAttribut(n, value);
    return value;
}

class CustomerRecord : public ::testing::Test {
protected:
    // A member of the fixture, so it outlives the records declared in a test body, which may save
    // when they are destroyed.
    TempToolDir tool;
};

// The result defaults to 1, unlike the two other numbers, which start at 0. Taking the addresses
// of the texts relies on the getters returning references.
void ExpectDefaults(const InfoClient& c) {
    for (const std::string* text :
         {&c.GetLastName(), &c.GetFirstName(), &c.GetNomInterlocuteur(), &c.GetConstatation(),
          &c.GetDiagnosticCause(), &c.GetRemedeIntervention(), &c.GetRemarque(),
          &c.GetDateDebGarantie()})
        EXPECT_EQ(*text, "");
    EXPECT_EQ(c.GetSecurite(), 0);
    EXPECT_EQ(c.GetPanne(), 0);
    EXPECT_EQ(c.GetResultat(), 1);
}

TEST_F(CustomerRecord, WithoutARecordingItHasTheDefaultsAndSavesNothing) {
    // The whole test rests on this: with a block present, the default constructor would load it
    // and the records would save into it.
    ASSERT_EQ(g_InfoBlocks.Get(kCustomerBlock), nullptr);
    {
        // The inner scope destroys all three records before the last check, so that check also
        // covers what their destructors do.
        InfoClient c;
        ExpectDefaults(c);
        EXPECT_EQ(c.GetTracePath(), "");
        c.SetLastName("DUPONT");
        // Having no block to save into is not an error: the answer is 1, as for a real save.
        EXPECT_EQ(c.SauveGarder_Trace(), 1);
        InfoClient byPath(std::string("/some/trace.xml"));
        ExpectDefaults(byPath);
        EXPECT_EQ(byPath.GetTracePath(), "/some/trace.xml");
        InfoClient none(static_cast<InfoClient*>(nullptr));
        ExpectDefaults(none);
    }
    EXPECT_EQ(g_InfoBlocks.Get(kCustomerBlock), nullptr);
}

TEST_F(CustomerRecord, LoadsTheBlockOfTheRunningTrace) {
    NewTrace();
    // The index is the attribute number in the block: 0 to 2 are the names, 3 security, 4
    // breakdown, 5 to 7 the finding, cause and remedy, 8 the result, 9 the remark and 10 the
    // warranty date.
    const char* const values[] = {"DUPONT",   "Jean",    "Mme Durand", "1",    "0",         "Bruit",
                                  "Courroie", "Changee", "2",          "Rien", "01/02/2007"};
    for (int n = 0; n < 11; ++n)
        Block().SetAttribut(n, values[n]);
    // Must come after the block is filled, because the values are loaded during construction.
    InfoClient c;
    EXPECT_EQ(c.GetTracePath(), g_pTraceManager->CurrentTracePath());
    // Without this check, two empty paths would satisfy the comparison above.
    EXPECT_NE(c.GetTracePath(), "");
    EXPECT_EQ(c.GetLastName(), "DUPONT");
    EXPECT_EQ(c.GetFirstName(), "Jean");
    EXPECT_EQ(c.GetNomInterlocuteur(), "Mme Durand");
    EXPECT_EQ(c.GetSecurite(), 1);
    EXPECT_EQ(c.GetPanne(), 0);
    EXPECT_EQ(c.GetConstatation(), "Bruit");
    EXPECT_EQ(c.GetDiagnosticCause(), "Courroie");
    EXPECT_EQ(c.GetRemedeIntervention(), "Changee");
    EXPECT_EQ(c.GetResultat(), 2);
    EXPECT_EQ(c.GetRemarque(), "Rien");
    EXPECT_EQ(c.GetDateDebGarantie(), "01/02/2007");
    // An empty path loads nothing.
    InfoClient byEmptyPath{std::string()};
    ExpectDefaults(byEmptyPath);
    EndTrace(1);
}

TEST_F(CustomerRecord, NumbersReadFromTheBlock) {
    // Text is read up to the first character that is no digit, after leading blanks: " 7x" gives 7
    // and "abc" gives 0. Empty text keeps the old value. Security also keeps its old value for a
    // number other than 0 or 1, so "2" leaves it at 1, while the result takes 3 and 7 as they are.
    struct Case {
        const char* text;
        int security; // loaded into a record whose security was 1
        int result;   // loaded into a record whose result was 2
    } cases[] = {
        {"2", 1, 2}, {"0", 0, 0}, {"abc", 0, 0}, {"", 1, 2}, {"3", 1, 3}, {" 7x", 1, 7},
    };
    NewTrace();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Block().SetAttribut(3, c.text);
        Block().SetAttribut(8, c.text);
        InfoClient record;
        // The constructor has already loaded the block, so known values are set here before the
        // explicit reload; otherwise a kept value could not be told from a loaded one.
        record.SetSecurite(1);
        record.SetResultat(2);
        record.Charger_Trace();
        EXPECT_EQ(record.GetSecurite(), c.security);
        EXPECT_EQ(record.GetResultat(), c.result);
    }
    EndTrace(1);
}

TEST_F(CustomerRecord, SavesIntoTheBlock) {
    // Any security or breakdown other than 0 is saved as 1, so 7 and -1 give "11". Results 1 and 2
    // are saved as they are, while 0 and 5 are saved as 3.
    struct Case {
        int security, breakdown, result;
        const char* texts; // security, breakdown and result as saved
    } cases[] = {
        {0, 0, 1, "001"}, {1, 1, 2, "112"}, {7, -1, 3, "113"}, {0, 0, 5, "003"}, {0, 0, 0, "003"},
    };
    NewTrace();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts);
        InfoClient record;
        record.SetSecurite(c.security);
        record.SetPanne(c.breakdown);
        record.SetResultat(c.result);
        EXPECT_EQ(record.SauveGarder_Trace(), 1);
        EXPECT_EQ(Attribute(3) + Attribute(4) + Attribute(8), c.texts);
    }
    InfoClient record;
    record.SetLastName("MARTIN");
    record.SetFirstName("Paul");
    record.SetNomInterlocuteur("Mme Durand");
    record.SetConstatation("Bruit");
    record.SetDiagnosticCause("Courroie");
    record.SetRemedeIntervention("Changee");
    // Longer than the attribute's 120 characters, to show that the save cuts the text instead of
    // refusing it.
    record.SetRemarque(std::string(150, 'r'));
    record.SetDateDebGarantie("01/02/2007");
    record.SetSecurite(1);
    record.SetPanne(0);
    record.SetResultat(1);
    record.SauveGarder_Trace();
    const char* const expected[] = {"MARTIN", "Paul",     "Mme Durand", "1", "0",
                                    "Bruit",  "Courroie", "Changee",    "1"};
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(Attribute(n), expected[n]) << n;
    EXPECT_EQ(Attribute(9), std::string(120, 'r')); // the block's width
    EXPECT_EQ(Attribute(10), "01/02/2007");
    EndTrace(1);
}

TEST_F(CustomerRecord, ControlCharactersBecomeBlanksOnTheWayIn) {
    NewTrace();
    InfoClient record;
    record.SetLastName("MAR\nTIN");
    // Each control character becomes one blank, so CR LF leaves two between the lines. The one at
    // the end becomes a trailing blank, which is lost when the attribute is read.
    record.SetRemarque("line one\r\nline two\x02");
    EXPECT_EQ(record.GetLastName(), "MAR TIN");
    EXPECT_EQ(record.SauveGarder_Trace(), 1);
    EXPECT_EQ(Attribute(0), "MAR TIN");
    EXPECT_EQ(Attribute(9), "line one  line two"); // read back without the blanks after it
    EndTrace(1);
}

TEST_F(CustomerRecord, CopiesTakeTheValuesButNotThePath) {
    // No trace is being recorded here, so nothing is loaded and the copies can get their values
    // from this record alone.
    InfoClient a(std::string("/a/trace.xml"));
    a.SetLastName("DUPONT");
    a.SetSecurite(1);
    a.SetPanne(1);
    a.SetResultat(3);
    a.SetDateDebGarantie("01/02/2007");
    InfoClient b(std::string("/b/trace.xml"));
    b = a;
    EXPECT_EQ(b.GetTracePath(), "/b/trace.xml");
    // The pointer constructor starts with an empty path, whereas the assignment above leaves the
    // target the path it had.
    InfoClient c(&a);
    EXPECT_EQ(c.GetTracePath(), "");
    for (const InfoClient* copy : {&b, &c}) {
        EXPECT_EQ(copy->GetLastName(), "DUPONT");
        EXPECT_EQ(copy->GetSecurite(), 1);
        EXPECT_EQ(copy->GetPanne(), 1);
        EXPECT_EQ(copy->GetResultat(), 3);
        EXPECT_EQ(copy->GetDateDebGarantie(), "01/02/2007");
    }
}

TEST_F(CustomerRecord, ARecordDestroyedDuringARecordingReachesTheFile) {
    NewTrace();
    // Taken while the trace is still the current one, since it is needed after EndTrace.
    const std::string path = g_pTraceManager->CurrentTracePath();
    {
        InfoClient first;
        first.SetLastName("FIRST");
        // Locals are destroyed in reverse order: this record writes its name and result 3 first,
        // then the other one overwrites them with its own name and result 2.
        InfoClient last;
        last.SetLastName("LAST");
        last.SetResultat(3);
        // last is destroyed first, first after it: the last destroyed wins.
        first.SetLastName("DUPONT");
        first.SetResultat(2);
        first.SetRemarque("Client & fils");
    }
    // Has to follow the closing brace: the records save on destruction, and that must happen while
    // the block still belongs to a recording.
    EndTrace(1);
    const std::string trace = ReadTrace(path);
    // Values are padded to 30 characters: a name of 6 takes 24 blanks, and the one-digit result
    // below takes 29.
    EXPECT_NE(trace.find("<CLIENT             NAME=\"DUPONT" + std::string(24, ' ') + "\"\n"),
              std::string::npos);
    EXPECT_NE(trace.find("RESULTAT=\"2" + std::string(29, ' ') + "\"\n"), std::string::npos);

    CTrFile reader(tool.Histo(), path.substr(tool.Histo().size()), TraceStream::kRead);
    // 8 is the element type of the customer block; reading it back gives the values without their
    // padding.
    std::unique_ptr<CTrElmt> block = reader.ReadElement(8);
    ASSERT_NE(block, nullptr);
    std::string name, result, remark;
    block->GetAttribut(0, name);
    block->GetAttribut(8, result);
    block->GetAttribut(9, remark);
    EXPECT_EQ(name, "DUPONT");
    EXPECT_EQ(result, "2");
    EXPECT_EQ(remark, "Client AND fils");
}

} // namespace
