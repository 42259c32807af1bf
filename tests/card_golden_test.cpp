// Every card kind rendered from a known set of values and compared byte for
// byte with golden.txt (written by make_golden.py from the class tables), then
// read back and rendered again.
#include "TestSupport.h"

#include "TrManage/CTrCard.h"
#include "TrManage/CTrFile.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"
#include "TrManage/LocalTime.h"
#include "platform/TraceStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Assignment {
    int number;
    std::string value;
};

// One block of golden.txt.
struct GoldenCard {
    int kind = 0;
    std::string className;
    std::tm date{};
    std::vector<Assignment> card;  // C lines
    std::vector<Assignment> param; // P lines
    std::string expected;
};

Assignment ParseAssignment(const std::string& rest) {
    const std::size_t blank = rest.find(' ');
    return {std::atoi(rest.substr(0, blank).c_str()),
            blank == std::string::npos ? std::string() : rest.substr(blank + 1)};
}

std::vector<GoldenCard> ReadGolden() {
    const std::string content = ReadFile(std::string(SESMARK_TEST_FIXTURES) + "/cards/golden.txt");
    std::vector<GoldenCard> cards;
    std::size_t pos = 0;
    GoldenCard current;
    while (pos < content.size()) {
        const std::size_t nl = content.find('\n', pos);
        const std::string line = content.substr(pos, nl - pos);
        pos = nl == std::string::npos ? content.size() : nl + 1;
        const std::size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "KIND") {
            current = GoldenCard();
            current.kind = std::atoi(rest.c_str());
        } else if (key == "CLASS") {
            current.className = rest;
        } else if (key == "DATE") {
            std::istringstream in(rest);
            int year, month;
            in >> year >> month >> current.date.tm_mday >> current.date.tm_hour >>
                current.date.tm_min >> current.date.tm_sec;
            current.date.tm_year = year - 1900;
            current.date.tm_mon = month - 1;
        } else if (key == "C") {
            current.card.push_back(ParseAssignment(rest));
        } else if (key == "P") {
            current.param.push_back(ParseAssignment(rest));
        } else if (key == "EXPECT") {
            const std::size_t length = std::stoul(rest);
            current.expected = content.substr(pos, length);
            pos += length;
        } else if (key == "END") {
            cards.push_back(current);
        }
    }
    return cards;
}

// Fixes the library's clock at the local time that Close stamps, for one scope.
struct FixedClock {
    explicit FixedClock(std::tm when) {
        when.tm_isdst = -1;
        const std::time_t t = std::mktime(&when);
        SetClockForTests([t] { return t; });
    }
    ~FixedClock() { SetClockForTests(nullptr); }
};

// A card built as the recorder builds it: kind, card texts, parameter values,
// then closed.
std::unique_ptr<CTrCard> BuildCard(const GoldenCard& golden) {
    auto card = std::make_unique<CTrCard>(golden.kind);
    for (const Assignment& a : golden.card)
        card->SetAttribut(a.number, a.value);
    if (CTrParam* param = card->GetParam())
        for (const Assignment& a : golden.param)
            g_pTraceManager->SetParam(*param, a.number, a.value);
    card->Close();
    return card;
}

std::string Render(CTrElmt& element) {
    long pos = CTrElmt::kAtEnd;
    return element.XMLFormat(pos);
}

// Loads a card back through the trace reader, from a trace whose body is the
// card's text.
std::unique_ptr<CTrCard> LoadCard(const TempToolDir& dir, const std::string& text) {
    WriteFile(dir.Path("card.xml"), "<SESMARK>\n\n" + text + "</SESMARK>");
    CTrFile file(dir.Dir(), "card.xml", TraceStream::kRead);
    std::unique_ptr<CTrElmt> element = file.ReadElement(2);
    EXPECT_NE(element, nullptr);
    std::unique_ptr<CTrCard> card(dynamic_cast<CTrCard*>(element.get()));
    if (card)
        (void)element.release();
    return card ? std::move(card) : std::make_unique<CTrCard>();
}

// A date shorter than the field keeps the field's blanks after it once loaded.
std::string WithPaddedDate(std::string text) {
    const std::string key = "DATE_HOUR=\"";
    const std::size_t start = text.find(key) + key.size();
    const std::size_t end = text.find('"', start);
    if (end - start < 19)
        text.insert(end, 19 - (end - start), ' ');
    return text;
}

// Every attribute number a class knows, and a few it does not.
std::vector<int> NumbersToAsk(CTrParam* param) {
    std::vector<int> numbers = {0, 1, 5, 99, 100, 184, -1};
    if (param)
        for (int i = 0; i < param->GetNbAttr(); ++i)
            numbers.push_back(param->NAttrAt(i));
    return numbers;
}

class CardGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_InfoBlocks.Reset(kVehicleBlock);
        cards = ReadGolden();
    }
    TempToolDir dir; // no Kelvamo.ini: the data-set name uses the number 0
    std::vector<GoldenCard> cards;
};

TEST_F(CardGoldenTest, FixtureCoversEveryKindAndEveryClass) {
    std::vector<int> kinds;
    std::vector<std::string> classes;
    for (const GoldenCard& g : cards) {
        kinds.push_back(g.kind);
        if (!g.className.empty() &&
            std::find(classes.begin(), classes.end(), g.className) == classes.end())
            classes.push_back(g.className);
    }
    std::vector<int> wanted;
    for (int k = 1; k <= 20; ++k)
        wanted.push_back(k);
    for (int k = 100; k <= 141; ++k)
        wanted.push_back(k);
    wanted.push_back(50);
    EXPECT_EQ(kinds, wanted);
    EXPECT_EQ(classes.size(), 59u);
}

TEST_F(CardGoldenTest, EveryKindRendersItsGoldenText) {
    for (const GoldenCard& golden : cards) {
        SCOPED_TRACE("kind " + std::to_string(golden.kind) + " " + golden.className);
        FixedClock clock(golden.date);
        auto card = BuildCard(golden);
        long pos = 12345;
        EXPECT_EQ(card->XMLFormat(pos), golden.expected);
        EXPECT_EQ(pos, CTrElmt::kAtEnd);
    }
}

// Rendered, loaded back and rendered again, a card writes the same text; with
// lists of equal length (nothing padded or cut by a record group) it also
// answers every number as before.
TEST_F(CardGoldenTest, EveryKindSurvivesARoundTrip) {
    for (const GoldenCard& golden : cards) {
        SCOPED_TRACE("kind " + std::to_string(golden.kind) + " " + golden.className);
        FixedClock clock(golden.date);
        auto card = BuildCard(golden);
        const std::string first = Render(*card);
        auto loaded = LoadCard(dir, first);
        EXPECT_EQ(Render(*loaded), WithPaddedDate(first));
    }
    for (const GoldenCard& golden : cards) {
        SCOPED_TRACE("equal lists, kind " + std::to_string(golden.kind));
        FixedClock clock(golden.date);
        CTrCard card(golden.kind);
        for (const Assignment& a : golden.card)
            card.SetAttribut(a.number, a.value);
        if (CTrParam* param = card.GetParam()) {
            // Every number twice: single rows keep the second value, lists
            // get two entries each.
            for (int i = 0; i < param->GetNbAttr(); ++i)
                for (const char* suffix : {"-1", "-2"})
                    param->SetAttribut(param->NAttrAt(i), "n" + std::to_string(i) + suffix);
        }
        card.Close();
        const std::string first = Render(card);
        auto loaded = LoadCard(dir, first);
        EXPECT_EQ(Render(*loaded), WithPaddedDate(first));
        EXPECT_EQ(loaded->GetKind(), card.GetKind());
        for (int n = 0; n <= 5; ++n) {
            std::string a = "unset", b = "unset";
            EXPECT_EQ(card.GetAttribut(n, a), loaded->GetAttribut(n, b)) << "card number " << n;
            EXPECT_EQ(a, b) << "card number " << n;
        }
        CTrParam* original = card.GetParam();
        CTrParam* back = loaded->GetParam();
        ASSERT_EQ(original == nullptr || original->GetNbAttr() == 0,
                  back == nullptr || back->GetNbAttr() == 0);
        if (back == nullptr)
            continue;
        for (int n : NumbersToAsk(original)) {
            std::string a = "unset", b = "unset";
            EXPECT_EQ(original->GetAttribut(n, a), back->GetAttribut(n, b)) << "number " << n;
            // The PVN telecoding card never writes KEYPRESSED: it comes back empty.
            if (golden.kind == 20 && n == 5)
                EXPECT_EQ(b, "");
            else
                EXPECT_EQ(a, b) << "number " << n;
        }
    }
}

} // namespace
