// What every information block shares: a text of fixed length whatever its
// values, sanitised values, the remembered position and the copies handed to the
// writer.
#include "TestSupport.h"

#include "TrManage/CTrICstm.h"
#include "TrManage/CTrIMemo.h"
#include "TrManage/CTrIPdV.h"
#include "TrManage/CTrITr.h"
#include "TrManage/CTrIVhc.h"
#include "host/Phrase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Hides the concrete class behind two functions, so one test body can run over each block class. A
// new block class joins the common tests through a row in Kinds().
struct BlockKind {
    const char* name;
    std::function<std::unique_ptr<CTrInfo>()> make;
    // Goes through the copy constructor of the concrete class, which a caller holding only a
    // CTrInfo could not name.
    std::function<std::unique_ptr<CTrInfo>(CTrInfo&)> copy;
    std::size_t length;
    int count; // attributes 0 to count - 1
    int type;
};

// The cast back to Block throws std::bad_cast when a block of another class is handed in, so a
// mismatch fails the test.
template <class Block> BlockKind Kind(const char* name, std::size_t length, int count, int type) {
    return {name,
            [] { return std::make_unique<Block>(); },
            [](CTrInfo& b) { return std::make_unique<Block>(dynamic_cast<Block&>(b)); },
            length,
            count,
            type};
}

// Built on the first call and kept until the program ends, so the references KindNamed returns
// stay valid. The lengths are sums over the lines. For "version", two lines of 24 characters up to
// the opening quote, 30 of value, a quote and a line end make 112, and the closing "/>" with its
// line end makes 115.
const std::vector<BlockKind>& Kinds() {
    static const std::vector<BlockKind> kinds = {
        Kind<CTrITr>("version", 115, 2, 10),    Kind<CTrIVhc>("vehicle", 191, 4, 9),
        Kind<CTrIPdV>("workplace", 667, 13, 7), Kind<CTrICstm>("customer", 966, 11, 8),
        Kind<CTrIMemo>("memo", 308, 5, 6),
    };
    return kinds;
}

const BlockKind& KindNamed(const std::string& name) {
    for (const BlockKind& k : Kinds())
        if (name == k.name)
            return k;
    // A misspelt name in a case table stops the test here instead of checking the wrong block.
    throw std::invalid_argument(name);
}

// XMLFormat replaces pos with the block's remembered position, which is dropped here. Tests that
// check the position call XMLFormat themselves.
std::string Current(CTrInfo& block) {
    long pos = CTrElmt::kAtEnd;
    return block.XMLFormat(pos);
}

class InfoBlockCommon : public ::testing::Test {
protected:
    // Made anew for each test, so files written by one test do not reach the next. The version
    // block takes its values from such files.
    TempToolDir m_Tool;
};

TEST_F(InfoBlockCommon, BothFormsKeepTheirLengthWhateverTheValues) {
    // The 200 letters overrun the widest field, which holds 120. The 40 signs grow when cleaned:
    // 20 times "AND" and 20 times "less than" would make 240 characters. In the value of 119
    // letters and a "&", the replacement starts on the last place of a 120-wide field and has to
    // be cut there. The length 5 is given because the constructor would otherwise stop at the NUL.
    const std::string values[] = {
        "",
        "x",
        std::string(200, 'W'),
        "&&&&&&&&&&<<<<<<<<<<&&&&&&&&&&<<<<<<<<<<",
        std::string(119, 'c') + "&",
        std::string("ab\0cd", 5), // a text counts up to its first NUL
    };
    for (const BlockKind& kind : Kinds()) {
        for (const std::string& value : values) {
            auto block = kind.make();
            EXPECT_EQ(block->GetType(), kind.type);
            EXPECT_EQ(block->GetParam(), nullptr);
            for (int n = 0; n < kind.count; ++n)
                block->SetAttribut(n, value);
            // The first writing and the later one are measured separately, because some blocks
            // write blanks first and values only afterwards.
            EXPECT_EQ(block->XMLFormatAt(0).size(), kind.length) << kind.name << " " << value;
            EXPECT_EQ(Current(*block).size(), kind.length) << kind.name << " " << value;
        }
    }
}

// XMLFormatAt records where the block is first written, and XMLFormat hands that position back
// through its argument. A copy has to carry it along, so that the writer can put the new text over
// the first one.
TEST_F(InfoBlockCommon, NoPositionUntilFirstWrittenAndCopiesReportTheOriginalsPosition) {
    for (const BlockKind& kind : Kinds()) {
        auto block = kind.make();
        long pos = CTrElmt::kAtEnd;
        block->XMLFormat(pos);
        EXPECT_EQ(pos, CTrElmt::kNoPosition) << kind.name;
        auto early = kind.copy(*block);
        // The call above overwrote pos, so it is set again; otherwise the old result could pass
        // for the copy's answer.
        pos = CTrElmt::kAtEnd;
        early->XMLFormat(pos);
        EXPECT_EQ(pos, CTrElmt::kNoPosition) << kind.name;

        block->XMLFormatAt(4321);
        // Changing the last attribute after the first writing shows that the copy takes the
        // current values, not those of the time of writing.
        block->SetAttribut(kind.count - 1, "after the first writing");
        auto copy = kind.copy(*block);
        pos = CTrElmt::kAtEnd;
        const std::string copied = copy->XMLFormat(pos);
        EXPECT_EQ(pos, 4321) << kind.name;
        EXPECT_EQ(copied, Current(*block)) << kind.name;
        EXPECT_EQ(copy->GetPosition(), 4321) << kind.name;
    }
}

TEST_F(InfoBlockCommon, CopyFromTakesEveryAttributeOfTheOtherBlock) {
    for (const BlockKind& kind : Kinds()) {
        auto source = kind.make();
        for (int n = 0; n < kind.count; ++n)
            source->SetAttribut(n, "value " + std::to_string(n) + "   ");
        auto target = kind.make();
        // An old value and a position of its own let the test tell what CopyFrom replaces from
        // what it leaves alone.
        target->SetAttribut(0, "to be replaced");
        target->XMLFormatAt(77);
        target->CopyFrom(*source);
        for (int n = 0; n < kind.count; ++n) {
            // The target is compared with what the source reports, not with the text that was set,
            // because a block may alter it. Workplace attributes 3, 6 and 9 stay empty, and the
            // customer's date holds only 10 characters.
            std::string expected, actual;
            ASSERT_EQ(source->GetAttribut(n, expected), 1);
            ASSERT_EQ(target->GetAttribut(n, actual), 1);
            EXPECT_EQ(actual, expected) << kind.name << " " << n;
        }
        EXPECT_EQ(Current(*target), Current(*source)) << kind.name;
        EXPECT_EQ(target->GetPosition(), 77) << kind.name; // the position is not copied
    }
}

// The flags appear neither in the text nor among the attributes, so the other copy tests would not
// notice their loss. The first copy is taken while only the VIN flag is set, which shows that the
// two vehicle flags are kept apart.
TEST_F(InfoBlockCommon, CopiesKeepTheFlags) {
    CTrIVhc vehicle;
    vehicle.SetVINCaptured(1);
    CTrIVhc vehicleCopy(vehicle);
    EXPECT_EQ(vehicleCopy.IsVINCaptured(), 1);
    EXPECT_EQ(vehicleCopy.IsKMCaptured(), 0);
    vehicle.SetKMCaptured(1);
    EXPECT_EQ(CTrIVhc(vehicle).IsKMCaptured(), 1);
    EXPECT_EQ(CTrIVhc().IsVINCaptured(), 0);

    CTrICstm customer;
    EXPECT_EQ(CTrICstm(customer).IsSaved(), 0);
    customer.SetSaved(1);
    EXPECT_EQ(CTrICstm(customer).IsSaved(), 1);
}

// Each value is sanitised in its own field before it is written, cut to the
// field's width; the stored value changes too.
TEST_F(InfoBlockCommon, ValuesAreSanitisedInTheirFieldsBeforeTheyAreWritten) {
    struct Case {
        const char* kind;
        int n;
        std::string value;
        const char* line; // the attribute's line in the block's text
        const char* stored;
    };
    // In the version case, 29 digits and "AND" make 32 characters; the cut at 30 leaves only the
    // "A". In the workplace case the cleaned text has 31 characters, so its own closing quote is
    // lost and the quote at the line's end is the delimiter. Both ">" and the quotes inside a
    // value pass unchanged.
    const Case cases[] = {
        {"vehicle", 1, "A & B", "          VIN=\"A AND B                       \"\n", "A AND B"},
        {"vehicle", 3, "&&", "           KM=\"ANDAND                        \"\n", "ANDAND"},
        {"memo", 0, "x<y", "<INFO_MEMO       MEMO_PLACE=\"xless thany                   \"\n",
         "xless thany"},
        {"customer", 0, "a&<b", "<CLIENT             NAME=\"aANDless thanb                \"\n",
         "aANDless thanb"},
        {"version", 1, "12345678901234567890123456789&",
         "<VERSION VERSION_TRACE=\"12345678901234567890123456789A\"\n",
         "12345678901234567890123456789A"},
        {"workplace", 1, "Rue <Haute> & \"Basse\"",
         "                 ADDRESS=\"Rue less thanHaute> AND \"Basse\"\n",
         "Rue less thanHaute> AND \"Basse"},
        {"customer", 10, "1/2&3", "     DATEDEBGARANTIE=\"1/2AND3   \"\n", "1/2AND3"},
        {"customer", 5, std::string(119, 'c') + "&",
         "            CONSTATATION=\"cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"
         "cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccA\"\n",
         nullptr},
    };
    for (const Case& c : cases) {
        const BlockKind& kind = KindNamed(c.kind);
        auto block = kind.make();
        block->SetAttribut(c.n, c.value);
        // Must come before the stored value is read, because writing the block is what changes it.
        const std::string text = Current(*block);
        EXPECT_NE(text.find(c.line), std::string::npos) << c.kind << " " << c.value << "\n" << text;
        EXPECT_EQ(text.size(), kind.length) << c.kind << " " << c.value;
        std::string stored;
        ASSERT_EQ(block->GetAttribut(c.n, stored), 1);
        // A null stored text stands for the long customer value: 119 letters and the "A" left of
        // "AND", exactly 120.
        EXPECT_EQ(stored, c.stored ? std::string(c.stored) : std::string(119, 'c') + "A");
    }
}

// These two blocks already carry their values in the first writing, where the vehicle, customer
// and memo blocks write blanks, so the cleaning has to happen there as well.
TEST_F(InfoBlockCommon, VersionAndWorkplaceAreSanitisedInTheirFirstWritingToo) {
    CTrITr version;
    version.SetAttribut(0, "A&B");
    EXPECT_NE(
        version.XMLFormatAt(0).find("            VERSION_CD=\"AANDB                         \"\n"),
        std::string::npos);
    CTrIPdV workplace;
    workplace.SetAttribut(0, "Smith & Sons");
    EXPECT_NE(workplace.XMLFormatAt(0).find(
                  "<WORKPLACE    TRADE_NAME=\"Smith AND Sons                \"\n"),
              std::string::npos);
}

// A value that comes out of the cleaning shorter than it went in (an empty phrase
// text removes each "<") is padded back to its width: the block keeps its length.
TEST_F(InfoBlockCommon, AnEmptyLessThanPhraseKeepsTheBlockLength) {
    // Gives phrase 21323, the text put in place of "<", an empty text: nothing follows the tab.
    m_Tool.Write("phrases/en.txt", "21323\t\n");
    // Has to follow the writing of the file, so that phrases loaded earlier do not stay in use.
    ResetPhraseDictionary();
    struct Case {
        const char* kind;
        int n;
        const char* line;
    };
    const Case cases[] = {
        {"version", 0, "            VERSION_CD=\"aANDb                         \"\n"},
        {"vehicle", 0, "<VEHICLE TYPE=\"aANDb                         \"\n"},
        {"workplace", 12, "              NOSERIEPPI=\"aANDb                         \"\n"},
        {"customer", 9,
         "     REMARQUE=\"aANDb                                                                    "
         "                                               \"\n"},
        {"memo", 4, "               REGISTRATION=\"aANDb                         \"\n"},
    };
    for (const Case& c : cases) {
        const BlockKind& kind = KindNamed(c.kind);
        auto block = kind.make();
        // The five "<" vanish and "&" becomes "AND", so 8 characters shrink to the 5 of "aANDb". A
        // field of 30 then needs 25 blanks, and the customer's field of 120 needs 115.
        block->SetAttribut(c.n, "<a<<&<b<");
        const std::string line = c.line;
        const std::string text = Current(*block);
        EXPECT_EQ(text.size(), kind.length) << c.kind;
        EXPECT_NE(text.find(line), std::string::npos) << c.kind << "\n" << text;
        std::string stored;
        ASSERT_EQ(block->GetAttribut(c.n, stored), 1);
        EXPECT_EQ(stored, "aANDb") << c.kind;
    }
}

} // namespace
