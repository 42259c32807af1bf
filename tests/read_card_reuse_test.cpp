// Cards read one after another: a walk through a stored trace gives each card
// back to the file, which loads the next card into it. Every card must read
// exactly as the same card read into a new one, whatever the card before it
// held.
#include "TestSupport.h"

#include "TrManage/CTrCard.h"
#include "TrManage/CTrFile.h"
#include "TrManage/CTrParam.h"

#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Card(const std::string& attributes, const std::string& param,
                 const std::string& statuses) {
    return "<CARD" + attributes + ">\n<PARAM>\n" + param + "</PARAM>\n" + statuses + "</CARD>\n";
}

// Cards that each leave something the next one does not set: attributes, a
// long stamp, frames, statuses, a parameter of another kind or none at all.
const std::string kCards[] = {
    Card(" NAME=\"105\" CALLER=\"QX-CALL\" RECIPIENT=\"QX-RECV\" DATE_HOUR=\"24/12/2031 17:45:59\"",
         AttributeLine("FAMILY", "FAMILY 9") + AttributeLine("MPARVALUE", "880 rpm") +
             AttributeLine("CALCULO", "ZX BOX") + AttributeLine("COMTRAME", "7A 01 02") +
             AttributeLine("COMTRAME", std::string(300, 'F')) + AttributeLine("COMTRAME", "7A 03"),
         "<STATUS>first</STATUS>\n<STATUS>second</STATUS>\n"),
    Card(" NAME=\"105\" DATE_HOUR=\"1/2/2030\"", AttributeLine("COMTRAME", "7B"),
         "<STATUS>only one</STATUS>\n"),
    Card(" NAME=\"105\"", "", ""),
    Card(" CALLER=\"NO NAME\"", AttributeLine("FAMILY", "ignored"), "<STATUS>s</STATUS>\n"),
    Card(" NAME=\"16\"", AttributeLine("FAMILY", "no class"), ""),
    Card(" NAME=\"16\"", AttributeLine("FAMILY", "still none"), ""),
    Card(" NAME=\"105\" CALLER=\"\"",
         AttributeLine("MPARVALUE", "12 V") + AttributeLine("COMTRAME", "7C 7C"), ""),
    Card(" NAME=\"20\"",
         AttributeLine("TITRE_ECRAN", "screen") + AttributeLine("CALCULATEUR", "QZ-UNIT") +
             AttributeLine("LIBELLE", "L1") + AttributeLine("VALEUR", "V1") +
             AttributeLine("LIBELLE", "L2"),
         ""),
    Card(" NAME=\"20\"", AttributeLine("LIBELLE", "L3"), ""),
    Card(" NAME=\"1\"", AttributeLine("ITEMTITLE", "menu") + AttributeLine("COMTRAME", "7D"), ""),
    Card(" NAME=\"105\"", AttributeLine("CALCULO", "after a menu"), "<STATUS></STATUS>\n"),
};

// The cards after the information blocks of the reader's small fixture: a
// print reads those blocks first.
std::string Trace() {
    const std::string fixture = ReadFile(std::string(SESMARK_TEST_FIXTURES) + "/reader/trace.xml");
    const std::size_t infoEnd = fixture.find("</INFO>\n");
    EXPECT_NE(infoEnd, std::string::npos);
    std::string trace = fixture.substr(0, infoEnd) + "</INFO>\n<COMMAND NAME=\"12\">\n";
    for (const std::string& card : kCards)
        trace += card;
    return trace + "</COMMAND>\n</SESMARK>\n";
}

// What a reader can see of a card: kind, stamp, attributes, whether it has a
// parameter, every parameter number's answer, and its text.
std::string Describe(CTrElmt& element) {
    auto& card = dynamic_cast<CTrCard&>(element);
    std::string out =
        "kind " + std::to_string(card.GetKind()) + " date [" + card.GetDateHour() + "]";
    for (int n = 0; n <= 4; ++n) {
        std::string value = "untouched";
        out += " " + std::to_string(card.GetAttribut(n, value)) + ":" + value;
    }
    CTrParam* param = card.GetParam();
    out += param != nullptr ? " param" : " no param";
    if (param != nullptr)
        for (int n = 0; n <= 200; ++n) {
            std::string value;
            if (param->GetAttribut(n, value) == 1)
                out += " " + std::to_string(n) + "=" + value;
        }
    long pos = CTrElmt::kAtEnd;
    return out + "\n" + element.XMLFormat(pos);
}

class ReadCardReuse : public ::testing::Test {
protected:
    void SetUp() override { m_Tool.Write("R.xml", Trace()); }
    // Every card of the trace described, each read into a new card or into
    // the card read before it (every element read is given back).
    std::vector<std::string> ReadAll(bool giveBack) {
        CTrFile file(m_Tool.Dir(), "R.xml", TraceStream::kRead);
        EXPECT_EQ(file.IsGood(), 1);
        std::vector<std::string> out;
        while (std::unique_ptr<CTrElmt> element = file.ReadElement(0)) {
            if (element->GetType() == 2)
                out.push_back(Describe(*element));
            if (giveBack)
                file.GiveBackRead(std::move(element));
        }
        return out;
    }
    TempToolDir m_Tool;
};

TEST_F(ReadCardReuse, ACardReadIntoTheCardBeforeItReadsAsANewOne) {
    const std::vector<std::string> fresh = ReadAll(false);
    ASSERT_EQ(fresh.size(), std::size(kCards));
    const std::vector<std::string> reused = ReadAll(true);
    ASSERT_EQ(reused.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i)
        EXPECT_EQ(reused[i], fresh[i]) << "card " << i;
    // The fixture shows what it is meant to: the second card's stamp ends early
    // and its frame list is its own.
    EXPECT_NE(fresh[1].find("date [1/2/2030           ]"), std::string::npos) << fresh[1];
    EXPECT_NE(fresh[1].find(" 100=7B#"), std::string::npos) << fresh[1];
}

// The same walk through the exported functions a host calls, on a memorised
// trace: every card's frames are its own.
TEST_F(ReadCardReuse, PrintHandsEachCardsOwnValues) {
    m_Tool.Write("memo/traceS1.xml", Trace());
    ASSERT_EQ(Print(1, 0), 1);
    std::vector<std::string> frames;
    for (int kind; (kind = GetInfoDiag()) != 0;) {
        if (kind != TR_CARD || GiveCardType() != 105)
            continue;
        char* value = nullptr;
        ASSERT_EQ(Play(TR_PARAM, static_cast<E_Parametrer>(100), reinterpret_cast<char*>(&value)),
                  1);
        frames.emplace_back(value);
        delete[] value;
    }
    EndPrint();
    const std::vector<std::string> expected = {"7A 01 02#" + std::string(300, 'F') + "#7A 03#",
                                               "7B#", "", "7C 7C#", ""};
    EXPECT_EQ(frames, expected);
}

} // namespace
