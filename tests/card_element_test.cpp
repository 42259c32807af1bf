// The card element: kinds, texts, the date stamp and loading a stored card.
#include "TestSupport.h"

#include "TrManage/CTrCard.h"
#include "TrManage/CTrParamCatalogue.h"
#include "TrManage/LocalTime.h"
#include "platform/TraceStream.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

// Fixes the library's clock at a local time, for one scope.
struct FixedClock {
    // The instant is worked out once and captured by value, so the clock stands still and remains
    // valid after the constructor returns.
    FixedClock(int year, int month, int day, int hour, int minute, int second) {
        const std::time_t t = LocalTimeOf(year, month, day, hour, minute, second);
        SetClockForTests([t] { return t; });
    }
    // Goes back to the system clock, not to one fixed earlier, so two of these should not overlap.
    ~FixedClock() { SetClockForTests(nullptr); }
};

// For tests that want only the text; the position the element reports is dropped.
std::string Render(CTrElmt& element) {
    long pos = CTrElmt::kAtEnd;
    return element.XMLFormat(pos);
}

// A card loaded from a small stored text, the stream at its "<".
class CardLoadTest : public ::testing::Test {
protected:
    // Goes through a real file, so the stream behaves as in a stored trace. The open is checked
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    CTrCard& Load(const std::string& text) {
        WriteFile(dir.Path("card.xml"), text);
        EXPECT_TRUE(stream.Open(dir.Path("card.xml"), TraceStream::kRead));
        card.XMLLoad(stream);
        return card;
    }
    TempToolDir dir;
    TraceStream stream;
    CTrCard card;
};

TEST(CardKind, ValidKindsAreKeptOthersBecomeZero) {
    // The pairs sit on the edges of what is accepted: 20 is kept and 21 is not, 100 is kept and 99
    // is not, 141 is kept and 142 is not. The constructor must apply the same rule as the static
    // check.
    const struct {
        int given, stored;
    } cases[] = {{1, 1},     {16, 16}, {20, 20}, {21, 0}, {99, 0}, {100, 100},
                 {141, 141}, {142, 0}, {0, 0},   {-1, 0}, {50, 0}, {125, 125}};
    for (const auto& c : cases) {
        EXPECT_EQ(CTrCard::ValidateCardKind(c.given), c.stored) << c.given;
        EXPECT_EQ(CTrCard(c.given).GetKind(), c.stored) << c.given;
    }
}

TEST(CardKind, KindsWithoutClassHaveNoParameterAndWriteAnEmptyParamBlock) {
    // Kind 16 is valid but has no parameter class; 50 is not valid and turns into 0. All three
    // must still write a PARAM block.
    for (int kind : {16, 50, 0}) {
        CTrCard card(kind);
        EXPECT_EQ(card.GetParam(), nullptr) << kind;
        EXPECT_EQ(card.CreateParam(), nullptr) << kind;
        // Writing changes the card here: the parameter was null just before and is present
        // afterwards.
        const std::string text = Render(card);
        EXPECT_NE(text.find("\">\n<PARAM>\n</PARAM>\n<STATUS>"), std::string::npos) << text;
        // The empty parameter that wrote the block stays with the card.
        ASSERT_NE(card.GetParam(), nullptr);
        EXPECT_EQ(card.GetParam()->GetNbAttr(), 0);
    }
}

TEST(CardAttributes, TextsByNumberAndUnknownNumbers) {
    CTrCard card(141);
    std::string out = "untouched";
    for (int n = 1; n <= 4; ++n) {
        // A text that was never set counts as known, so the call returns 1 and replaces the old
        // content with an empty string.
        EXPECT_EQ(card.GetAttribut(n, out), 1);
        EXPECT_EQ(out, "") << "absent text " << n;
    }
    card.SetAttribut(1, "caller");
    card.SetAttribut(2, "recipient");
    card.SetAttribut(3, "first");
    card.SetAttribut(4, "second");
    // Number 0 can be read as the kind but not set this way, and 5 is no text at all; the kind
    // must still be 141 at the end.
    card.SetAttribut(0, "not a kind");
    card.SetAttribut(5, "ignored");
    const struct {
        int n;
        const char* value;
    } cases[] = {{0, "141"}, {1, "caller"}, {2, "recipient"}, {3, "first"}, {4, "second"}};
    for (const auto& c : cases) {
        EXPECT_EQ(card.GetAttribut(c.n, out), 1);
        EXPECT_EQ(out, c.value);
    }
    // For an unknown number the result is 0 and the caller's string keeps its content.
    for (int n : {5, -1, 100}) {
        out = "untouched";
        EXPECT_EQ(card.GetAttribut(n, out), 0);
        EXPECT_EQ(out, "untouched");
    }
    EXPECT_EQ(card.GetKind(), 141);
    EXPECT_EQ(card.GetType(), 2);
}

TEST(CardText, MenuCardWithoutTextsNeverClosed) {
    CTrCard card(1);
    // An arbitrary start value, so that the end position can only come from the call.
    long pos = 77;
    const std::string text = card.XMLFormat(pos);
    EXPECT_EQ(pos, CTrElmt::kAtEnd);
    // A card that was never closed has a date field of 19 blanks, and these are written out as
    // they are.
    EXPECT_EQ(card.GetDateHour(), std::string(19, ' '));
    // All five rows of the menu parameter are written even when empty, and so are both STATUS
    // elements.
    EXPECT_EQ(text,
              "<CARD NAME=\"1\" CALLER=\"\" RECIPIENT=\"\" DATE_HOUR=\"                   \">\n"
              "<PARAM>\n"
              "<ATTRIBUT NAME=\"SGMLFILE\"></ATTRIBUT>\n"
              "<ATTRIBUT NAME=\"ITEMSELECT\"></ATTRIBUT>\n"
              "<ATTRIBUT NAME=\"ITEMTITLE\"></ATTRIBUT>\n"
              "<ATTRIBUT NAME=\"PHRASETHESAUR\"></ATTRIBUT>\n"
              "<ATTRIBUT NAME=\"KEYPRESS\"></ATTRIBUT>\n"
              "</PARAM>\n"
              "<STATUS></STATUS>\n"
              "<STATUS></STATUS>\n"
              "</CARD>\n");
}

TEST(CardText, CardTextsAreWrittenUnchanged) {
    CTrCard card(16);
    card.SetAttribut(1, "a&b");
    card.SetAttribut(3, "x<y");
    // The markup characters & and < go into the file as given, without any escaping.
    const std::string text = Render(card);
    EXPECT_NE(text.find("CALLER=\"a&b\""), std::string::npos);
    EXPECT_NE(text.find("<STATUS>x<y</STATUS>"), std::string::npos);
}

TEST(CardDate, CloseStampsDayMonthYearAndTimeWithoutLeadingZeros) {
    // Day, month and time parts lose their leading zeros, so the length varies: 5 March 2007 at
    // 9:07:03 takes 14 characters, while 31/12/2023 23:59:58 fills all 19.
    const struct {
        int y, mo, d, h, mi, s;
        const char* text;
    } cases[] = {
        {2007, 3, 5, 9, 7, 3, "5/3/2007 9:7:3"},           // 14 characters
        {2023, 12, 31, 23, 59, 58, "31/12/2023 23:59:58"}, // the whole field
        {2000, 1, 1, 0, 0, 0, "1/1/2000 0:0:0"},
    };
    for (const auto& c : cases) {
        FixedClock clock(c.y, c.mo, c.d, c.h, c.mi, c.s);
        CTrCard card(16);
        card.Close();
        EXPECT_EQ(card.GetDateHour(), c.text);
        // The closing quote must follow the stamp at once, which shows that a short stamp is not
        // padded when written.
        EXPECT_NE(Render(card).find(std::string("DATE_HOUR=\"") + c.text + "\">\n"),
                  std::string::npos);
    }
}

// The first stamp has 19 characters and the second 14. The end mark after the second has to hide
// the rest of the first, or "59:58" would still follow it.
TEST(CardDate, ClosingAgainWithAShorterStampEndsAtItsTerminator) {
    CTrCard card(16);
    {
        FixedClock clock(2023, 12, 31, 23, 59, 58);
        card.Close();
    }
    // The earlier clock ended with its block, so its destructor cannot undo this one.
    FixedClock clock(2007, 3, 5, 9, 7, 3);
    card.Close();
    EXPECT_EQ(card.GetDateHour(), "5/3/2007 9:7:3");
}

TEST(CardDate, SystemClockGivesAPlausibleStamp) {
    CTrCard card(16);
    card.Close();
    const std::string date = card.GetDateHour();
    // The shortest possible stamp has one digit in every part but the year, as in 1/1/2000 0:0:0,
    // which is 14 characters.
    EXPECT_GE(date.size(), 14u);
    EXPECT_LE(date.size(), 19u);
    EXPECT_EQ(date.find_first_not_of("0123456789/: "), std::string::npos) << date;
}

TEST(CardDate, SystemStampFollowsTheLibraryClockFromSecondToSecond) {
    // The system clock's stamp is made once a second and reused within it: a
    // card closed in a later (or earlier) second must still get its own.
    const auto expected = [](std::time_t t) {
        std::tm local{};
        localtime_r(&t, &local);
        return std::to_string(local.tm_mday) + "/" + std::to_string(local.tm_mon + 1) + "/" +
               std::to_string(local.tm_year + 1900) + " " + std::to_string(local.tm_hour) + ":" +
               std::to_string(local.tm_min) + ":" + std::to_string(local.tm_sec);
    };
    const std::time_t base = 1173085623; // March 2007
    // The repeated base allows the stamp to be reused, and the later values forbid it. The base
    // falls on second 3, so base + 1 and base + 61 both show second 4 and differ in the minute;
    // the last step goes back in time.
    for (const std::time_t t : {base, base, base + 1, base + 61, base}) {
        SetClockForTests([t] { return t; });
        CTrCard card(105);
        card.Close();
        EXPECT_EQ(card.GetDateHour(), expected(t).substr(0, 19)) << t;
    }
    // The clock was set without a FixedClock, so it has to be put back by hand.
    SetClockForTests(nullptr);
}

TEST(CardDate, StoredDateOverlaysTheStartOfTheField) {
    // The field starts as 19 blanks. A 14-character date leaves five of them behind it, a longer
    // text is cut at 19, and an empty one changes nothing.
    const struct {
        const char* stored;
        const char* field;
    } cases[] = {
        {"5/3/2007 9:7:3", "5/3/2007 9:7:3     "},
        {"31/12/2023 23:59:58 and more", "31/12/2023 23:59:58"},
        {"", "                   "},
    };
    for (const auto& c : cases) {
        CTrCard card;
        card.SetAttributByName("DATE_HOUR", c.stored);
        EXPECT_EQ(card.GetDateHour(), c.field) << c.stored;
    }
    // Over a closed card's shorter stamp the rest of the field is left as it was.
    FixedClock clock(2007, 3, 5, 9, 7, 3);
    CTrCard card(16);
    card.Close();
    // Three characters replace "5/3" and the rest stays, including the end of the shorter stamp,
    // so the result is "6/4/2007 9:7:3" without trailing blanks.
    card.SetAttributByName("DATE_HOUR", "6/4");
    EXPECT_EQ(card.GetDateHour(), "6/4/2007 9:7:3");
}

TEST(CardAttributesByName, KnownNamesOnly) {
    CTrCard card;
    card.SetAttributByName("NAME", "117");
    card.SetAttributByName("CALLER", "c");
    card.SetAttributByName("RECIPIENT", "r");
    // Names are matched by exact case, so this must not replace the "c" set above. STATUS is not
    // known by name either, and text 3 stays empty.
    card.SetAttributByName("caller", "ignored");
    card.SetAttributByName("STATUS", "ignored");
    std::string out;
    EXPECT_EQ(card.GetKind(), 117);
    card.GetAttribut(1, out);
    EXPECT_EQ(out, "c");
    card.GetAttribut(2, out);
    EXPECT_EQ(out, "r");
    card.GetAttribut(3, out);
    EXPECT_EQ(out, "");
    // A value that is no valid kind sets the kind to 0 and does not keep the old one: 142 comes
    // first and has to clear the 117.
    for (const char* bad : {"142", "x", "", "21"}) {
        card.SetAttributByName("NAME", bad);
        EXPECT_EQ(card.GetKind(), 0) << bad;
    }
}

// The first STATUS goes to text 3 and every later one to text 4, so "two" is overwritten by
// "three".
TEST_F(CardLoadTest, ThreeStatusChildrenKeepTheFirstAndTheLast) {
    Load("<CARD NAME=\"16\" CALLER=\"c\" RECIPIENT=\"r\" DATE_HOUR=\"5/3/2007 9:7:3\">\n"
         "<PARAM>\n</PARAM>\n"
         "<STATUS>one</STATUS>\n<STATUS>two</STATUS>\n<STATUS>three</STATUS>\n"
         "</CARD>\n");
    std::string out;
    card.GetAttribut(3, out);
    EXPECT_EQ(out, "one");
    card.GetAttribut(4, out);
    EXPECT_EQ(out, "three");
    EXPECT_EQ(card.GetDateHour(), "5/3/2007 9:7:3     ");
    EXPECT_EQ(card.GetParam(), nullptr); // kind 16: the PARAM child is skipped
}

TEST_F(CardLoadTest, UnknownTagsAreSkippedTheOthersLoaded) {
    // VIN is no row of a menu card and "keypress" differs in case, so both are skipped. The name
    // of the attribute itself does not matter: OTHER="KEYPRESS" still fills row 5 with F1.
    Load("<CARD NAME=\"1\" CALLER=\"\" RECIPIENT=\"\" DATE_HOUR=\"                   \">\n"
         "<PARAM>\n"
         "<ATTRIBUT NAME=\"VIN\">not a menu row</ATTRIBUT>\n"
         "<ATTRIBUT NAME=\"ITEMSELECT\">3</ATTRIBUT>\n"
         "<ATTRIBUT NAME=\"keypress\">case differs</ATTRIBUT>\n"
         "<ATTRIBUT OTHER=\"KEYPRESS\">F1</ATTRIBUT>\n"
         "<ATTRIBUT NAME=\"COMTRAME\">frame one</ATTRIBUT>\n"
         "<ATTRIBUT NAME=\"COMTRAME\">frame two</ATTRIBUT>\n"
         "</PARAM>\n"
         "<STATUS></STATUS>\n<STATUS></STATUS>\n"
         "</CARD>\n");
    ASSERT_NE(card.GetParam(), nullptr);
    const struct {
        int n;
        // Number 100 collects the frames in file order, each followed by "#", so two COMTRAME
        // children give "frame one#frame two#". Row 1 is known but was not in the file, hence
        // empty.
        const char* value;
    } cases[] = {{1, ""}, {2, "3"}, {5, "F1"}, {100, "frame one#frame two#"}};
    for (const auto& c : cases) {
        std::string out = "unset";
        EXPECT_EQ(card.GetParam()->GetAttribut(c.n, out), 1);
        EXPECT_EQ(out, c.value) << c.n;
    }
}

TEST_F(CardLoadTest, LastParamChildWinsAndOtherChildrenAreIgnored) {
    // The second PARAM replaces the first and is not merged with it, so the mileage of 1000 is
    // gone and only the frame remains.
    Load("<CARD NAME=\"12\" CALLER=\"c\" RECIPIENT=\"r\" DATE_HOUR=\"1/1/2000 0:0:0\">\n"
         "<PARAM>\n<ATTRIBUT NAME=\"KM\">1000</ATTRIBUT>\n</PARAM>\n"
         "<NOTE>ignored</NOTE>\n"
         "<PARAM>\n<ATTRIBUT NAME=\"COMTRAME\">f</ATTRIBUT>\n</PARAM>\n"
         "<STATUS>s1</STATUS>\n<STATUS>s2</STATUS>\n"
         "</CARD>\n");
    ASSERT_NE(card.GetParam(), nullptr);
    std::string out;
    card.GetParam()->GetAttribut(51, out);
    EXPECT_EQ(out, "");
    card.GetParam()->GetAttribut(100, out);
    EXPECT_EQ(out, "f#");
    // The parameter class follows from the card's kind, 12, and not from the rows found, so it is
    // still the mileage class although the last block has no KM row.
    EXPECT_NE(dynamic_cast<CTrPKm*>(card.GetParam()), nullptr);
}

TEST_F(CardLoadTest, StoredValuesAreTakenAsTheyStand) {
    // The value is not decoded on loading: "ANDamp;" comes back character for character.
    Load("<CARD NAME=\"11\" CALLER=\"\" RECIPIENT=\"\" DATE_HOUR=\"\">\n"
         "<PARAM>\n<ATTRIBUT NAME=\"VIN\">QZW ANDamp; x</ATTRIBUT>\n</PARAM>\n"
         "<STATUS></STATUS>\n<STATUS></STATUS>\n</CARD>\n");
    std::string out;
    card.GetParam()->GetAttribut(50, out);
    EXPECT_EQ(out, "QZW ANDamp; x");
}

} // namespace
