// The exact text of each information block, in its first-writing form and with
// its current values. Expected texts are written out from the block layouts.
#include "TestSupport.h"

#include "TrManage/CTrICstm.h"
#include "TrManage/CTrIMemo.h"
#include "TrManage/CTrIPdV.h"
#include "TrManage/CTrITr.h"
#include "TrManage/CTrIVhc.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with a fresh tool directory and writes the files it needs before it makes a
// block.
class InfoBlockFormat : public ::testing::Test {
protected:
    TempToolDir m_Tool;
};

// Longer than the 120 characters REMARQUE holds. The running digits show where the cut falls:
// "Remark-" takes 7 places and leaves 113 digits, the last of them a 2.
constexpr const char* kRemark150 =
    "Remark-0123456789012345678901234567890123456789012345678901234567890123456789012345678901"
    "234567890123456789012345678901234567890123456789012";

// ----- version block -----------------------------------------------------------------------

TEST_F(InfoBlockFormat, VersionBlockCarriesTheConfiguredValuesInBothForms) {
    // VERSION_TRACE comes from Version in Kelvamo.ini and VERSION_CD from VSOFTVISU in
    // version.txt. VSOFT has a different value and stands first, so taking the wrong key would
    // show.
    m_Tool.Write("Kelvamo.ini", "[InfoTrace]\nVersion=21.00\n");
    m_Tool.Write("version.txt", "VSOFT=45.2\nVSOFTVISU=45.2.1\n");
    // The lines do not follow the attribute numbers: attribute 1 is written first and attribute 0
    // second.
    const std::string expected = "<VERSION VERSION_TRACE=\"21.00                         \"\n"
                                 "            VERSION_CD=\"45.2.1                        \"\n"
                                 "/>\n";
    CTrITr block;
    EXPECT_EQ(block.XMLFormatAt(120), expected);
    long pos = CTrElmt::kAtEnd;
    // The first writing already holds the values here, so both forms are the same text.
    EXPECT_EQ(block.XMLFormat(pos), expected);
    EXPECT_EQ(pos, 120);
    EXPECT_EQ(expected.size(), 115u);

    std::string value;
    // The padding belongs to the written text only: the value comes back without its blanks.
    ASSERT_EQ(block.GetAttribut(1, value), 1);
    EXPECT_EQ(value, "21.00");
    ASSERT_EQ(block.GetAttribut(0, value), 1);
    EXPECT_EQ(value, "45.2.1");
}

TEST_F(InfoBlockFormat, VersionBlockWithoutItsFilesWritesTheNotFoundTexts) {
    CTrITr block;
    // The two defaults differ in the case of one letter, "Not found" and "Not Found". The
    // comparison is exact, so making them alike would change the written text and fail here.
    EXPECT_EQ(block.XMLFormatAt(0), "<VERSION VERSION_TRACE=\"Not found                     \"\n"
                                    "            VERSION_CD=\"Not Found                     \"\n"
                                    "/>\n");
}

TEST_F(InfoBlockFormat, VersionBlockCutsALongValueToItsWidth) {
    CTrITr block;
    block.SetAttribut(1, "0123456789012345678901234567890123456789"); // 40 characters
    block.SetAttribut(0, "CD-2024");
    // The block has attributes 0 and 1 only. Setting number 2 does nothing and reports nothing.
    block.SetAttribut(2, "ignored");
    long pos = CTrElmt::kAtEnd;
    EXPECT_EQ(block.XMLFormat(pos), "<VERSION VERSION_TRACE=\"012345678901234567890123456789\"\n"
                                    "            VERSION_CD=\"CD-2024                       \"\n"
                                    "/>\n");
    std::string value = "untouched";
    // Reading a number out of range returns 0 and leaves the output as it was, which is why value
    // starts as "untouched".
    EXPECT_EQ(block.GetAttribut(2, value), 0);
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(block.GetAttribut(1, value), 1);
    // The stored value is cut too: 30 of the 40 characters remain once the block has been written.
    EXPECT_EQ(value, "012345678901234567890123456789");
}

// ----- vehicle block -----------------------------------------------------------------------

TEST_F(InfoBlockFormat, VehicleBlockIsWrittenFirstWithBlanksThenWithItsValues) {
    CTrIVhc block;
    block.SetAttribut(0, "Kav SW");
    // SetVIN, SetDAM and SetKM fill attributes 1, 2 and 3; the loop further down reads them back
    // by number.
    block.SetVIN("QZXLCYHZPHS123456"); // 17 characters: 13 blanks follow
    block.SetDAM("12/03/2019");
    block.SetKM("45678");
    block.SetAttribut(4, "ignored");

    // The blanks keep room for the values. As each field has its final width from the start, the
    // later text fits over this one without moving what follows it in the file.
    const std::string placeholder = "<VEHICLE TYPE=\"                              \"\n"
                                    "          VIN=\"                              \"\n"
                                    "          DAM=\"                              \"\n"
                                    "           KM=\"                              \"\n"
                                    "/>\n";
    const std::string filled = "<VEHICLE TYPE=\"Kav SW                        \"\n"
                               "          VIN=\"QZXLCYHZPHS123456             \"\n"
                               "          DAM=\"12/03/2019                    \"\n"
                               "           KM=\"45678                         \"\n"
                               "/>\n";
    // The values are already set at this point, yet the first writing still gives blanks.
    EXPECT_EQ(block.XMLFormatAt(64), placeholder);
    long pos = CTrElmt::kAtEnd;
    EXPECT_EQ(block.XMLFormat(pos), filled);
    EXPECT_EQ(pos, 64);
    // Four lines of 47 characters (15 up to the opening quote, 30 of value, a quote and a line
    // end) and 3 for the closing line make 191. If the two forms differed in size, writing one
    // over the other would damage the text after it.
    EXPECT_EQ(placeholder.size(), 191u);
    EXPECT_EQ(filled.size(), 191u);

    const char* expected[] = {"Kav SW", "QZXLCYHZPHS123456", "12/03/2019", "45678"};
    for (int n = 0; n < 4; ++n) {
        std::string value;
        ASSERT_EQ(block.GetAttribut(n, value), 1) << n;
        EXPECT_EQ(value, expected[n]) << n;
    }
    std::string value = "untouched";
    EXPECT_EQ(block.GetAttribut(4, value), 0);
    EXPECT_EQ(value, "untouched");

    // The cut at 30 drops just "XYZ".
    block.SetVIN("QZXLCYHZPHS1234567890123456789XYZ"); // 33 characters
    pos = CTrElmt::kAtEnd;
    // The line ends on both sides of the searched text pin the whole line, so a value one
    // character longer or shorter would not match.
    EXPECT_NE(block.XMLFormat(pos).find("\n          VIN=\"QZXLCYHZPHS1234567890123456789\"\n"),
              std::string::npos);
}

// ----- workplace block ---------------------------------------------------------------------

TEST_F(InfoBlockFormat, WorkplaceBlockTakesItsValuesFromTheToolUser) {
    // PostBox and Country have values here although the block is expected to leave those
    // attributes empty. This shows that they are dropped on purpose and not merely absent from the
    // file.
    m_Tool.Write("ToolUser.ini", "[ToolUser]\n"
                                 "TradeName=Garage du Centre et des Quatre Vent\n" // 35 characters
                                 "Address=12 rue des Lilas\n"
                                 "PostCode=69003\n"
                                 "PostBox=BP 7\n"
                                 "City=Lyon\n"
                                 "Contact=M. Martin\n"
                                 "Country=FR\n"
                                 "Telephone=0472000000\n"
                                 "Fax=0472000001\n"
                                 "Language=fr\n"
                                 "SoftwareVersion=21.04\n"
                                 "SerialPart1=ZX12\n"
                                 "SerialPart2=004711\n");
    // POSTBOX, INTERNATIONAL and COUNTRY have empty quotes without padding, while the other ten
    // values fill 30 characters. NOSERIEPPI joins the two serial parts with a blank: "ZX12" and
    // "004711" give "ZX12 004711".
    const std::string expected = "<WORKPLACE    TRADE_NAME=\"Garage du Centre et des Quatre\"\n"
                                 "                 ADDRESS=\"12 rue des Lilas              \"\n"
                                 "                POSTCODE=\"69003                         \"\n"
                                 "                 POSTBOX=\"\"\n"
                                 "                    CITY=\"Lyon                          \"\n"
                                 "                 CONTACT=\"M. Martin                     \"\n"
                                 "           INTERNATIONAL=\"\"\n"
                                 "                     TEL=\"0472000000                    \"\n"
                                 "                     FAX=\"0472000001                    \"\n"
                                 "                 COUNTRY=\"\"\n"
                                 "                LANGUAGE=\"fr                            \"\n"
                                 "              VERSIONPPI=\"21.04                         \"\n"
                                 "              NOSERIEPPI=\"ZX12 004711                   \"\n"
                                 "/>\n";
    CTrIPdV block;
    // Brings the tool user's values into the block. It has to run before the first writing, which
    // for this block already contains them.
    block.UpdateAttr();
    EXPECT_EQ(block.XMLFormatAt(300), expected);
    long pos = CTrElmt::kAtEnd;
    EXPECT_EQ(block.XMLFormat(pos), expected);
    EXPECT_EQ(pos, 300);
    // Ten lines of 58 characters make 580, three lines without a value of 28 make 84, and the
    // closing line adds 3: 667.
    EXPECT_EQ(expected.size(), 667u);

    std::string value;
    ASSERT_EQ(block.GetAttribut(12, value), 1);
    EXPECT_EQ(value, "ZX12 004711");
    ASSERT_EQ(block.GetAttribut(0, value), 1);
    // The trade name was cut from 35 characters to 30, which drops the blank and "Vent".
    EXPECT_EQ(value, "Garage du Centre et des Quatre");
}

TEST_F(InfoBlockFormat, WorkplaceBlockNeverUpdatedWritesBlanksAndThreeEmptyValues) {
    const std::string expected = "<WORKPLACE    TRADE_NAME=\"                              \"\n"
                                 "                 ADDRESS=\"                              \"\n"
                                 "                POSTCODE=\"                              \"\n"
                                 "                 POSTBOX=\"\"\n"
                                 "                    CITY=\"                              \"\n"
                                 "                 CONTACT=\"                              \"\n"
                                 "           INTERNATIONAL=\"\"\n"
                                 "                     TEL=\"                              \"\n"
                                 "                     FAX=\"                              \"\n"
                                 "                 COUNTRY=\"\"\n"
                                 "                LANGUAGE=\"                              \"\n"
                                 "              VERSIONPPI=\"                              \"\n"
                                 "              NOSERIEPPI=\"                              \"\n"
                                 "/>\n";
    // Neither a ToolUser.ini nor a call to UpdateAttr supplies values here. The blanks take the
    // same room as real values, so the block still has its usual length.
    CTrIPdV block;
    EXPECT_EQ(block.XMLFormatAt(0), expected);
}

// Numbers 3, 6 and 9 are valid but hold nothing. Setting them has no effect, and reading them
// returns 1 with an empty text. This differs from number 13, which does not exist: reading it
// returns 0 and does not touch the output.
TEST_F(InfoBlockFormat, WorkplaceAttributesThreeSixAndNineStayEmpty) {
    CTrIPdV block;
    for (int n : {3, 6, 9}) {
        block.SetAttribut(n, "set by number");
        std::string value = "untouched";
        ASSERT_EQ(block.GetAttribut(n, value), 1) << n;
        EXPECT_EQ(value, "") << n;
    }
    // Setting the same three attributes by their names must have no effect either.
    block.SetAttributByName("POSTBOX", "BP 12");
    block.SetAttributByName("INTERNATIONAL", "+33");
    block.SetAttributByName("COUNTRY", "France");
    // An ordinary attribute right before POSTBOX, to show that setting by number works in this
    // block and does not spill into the next line.
    block.SetAttribut(2, "69003");
    long pos = CTrElmt::kAtEnd;
    const std::string text = block.XMLFormat(pos);
    EXPECT_EQ(text.size(), 667u);
    // The searched text spans two lines, so it also checks that the empty POSTBOX directly follows
    // POSTCODE.
    EXPECT_NE(text.find("\n                POSTCODE=\"69003                         \"\n"
                        "                 POSTBOX=\"\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n           INTERNATIONAL=\"\"\n"), std::string::npos);
    EXPECT_NE(text.find("\n                 COUNTRY=\"\"\n"), std::string::npos);
    std::string value = "untouched";
    EXPECT_EQ(block.GetAttribut(13, value), 0);
    EXPECT_EQ(value, "untouched");
}

// ----- customer block ----------------------------------------------------------------------

TEST_F(InfoBlockFormat, CustomerBlockIsWrittenFirstWithBlanksThenWithItsValues) {
    CTrICstm block;
    // Listed by attribute number, which in this block is also the order of the lines. The widths
    // differ: attributes 5, 6, 7 and 9 hold 120 characters, the date in attribute 10 holds 10, and
    // the others hold 30.
    const char* values[] = {"Dupont",
                            "Jean",
                            "Durand",
                            "1234",
                            "No start",
                            "Battery flat, starter turns slowly",
                            "Alternator belt slipping",
                            "Belt replaced and battery charged",
                            "OK",
                            kRemark150,
                            "01/02/2020"};
    for (int n = 0; n < 11; ++n)
        block.SetAttribut(n, values[n]);
    // One past the last attribute, 10, so it is ignored and must leave no trace in the texts
    // below.
    block.SetAttribut(11, "ignored");

    // Each field is blank at its own width. REMARQUE is indented less than the other long fields,
    // so its line is shorter although its value is just as wide.
    const std::string placeholder =
        "<CLIENT             NAME=\"                              \"\n"
        "               FIRSTNAME=\"                              \"\n"
        "       NOM_INTERLOCUTEUR=\"                              \"\n"
        "                SECURITE=\"                              \"\n"
        "                   PANNE=\"                              \"\n"
        "            CONSTATATION=\"                                                            "
        "                                                            \"\n"
        "        DIAGNOSTIC_CAUSE=\"                                                            "
        "                                                            \"\n"
        "     REMEDE_INTERVENTION=\"                                                            "
        "                                                            \"\n"
        "                RESULTAT=\"                              \"\n"
        "     REMARQUE=\"                                                                       "
        "                                                 \"\n"
        "     DATEDEBGARANTIE=\"          \"\n"
        "/>\n";
    const std::string filled =
        "<CLIENT             NAME=\"Dupont                        \"\n"
        "               FIRSTNAME=\"Jean                          \"\n"
        "       NOM_INTERLOCUTEUR=\"Durand                        \"\n"
        "                SECURITE=\"1234                          \"\n"
        "                   PANNE=\"No start                      \"\n"
        "            CONSTATATION=\"Battery flat, starter turns slowly                          "
        "                                                            \"\n"
        "        DIAGNOSTIC_CAUSE=\"Alternator belt slipping                                    "
        "                                                            \"\n"
        "     REMEDE_INTERVENTION=\"Belt replaced and battery charged                           "
        "                                                            \"\n"
        "                RESULTAT=\"OK                            \"\n"
        "     REMARQUE=\"Remark-01234567890123456789012345678901234567890123456789012345678901234"
        "567890123456789012345678901234567890123456789012\"\n"
        "     DATEDEBGARANTIE=\"01/02/2020\"\n"
        "/>\n";
    // Gives blanks although all eleven values are set, and records position 500 for the second
    // writing.
    EXPECT_EQ(block.XMLFormatAt(500), placeholder);
    long pos = CTrElmt::kAtEnd;
    EXPECT_EQ(block.XMLFormat(pos), filled);
    EXPECT_EQ(pos, 500);
    // Six lines of 58 characters, three of 148, one of 137 for REMARQUE, one of 34 for the date
    // and 3 for the closing line make 966.
    EXPECT_EQ(placeholder.size(), 966u);
    EXPECT_EQ(filled.size(), 966u);

    std::string value;
    ASSERT_EQ(block.GetAttribut(9, value), 1);
    // This constructor takes the first 120 characters of the text, which is what the block keeps
    // of the long remark.
    EXPECT_EQ(value, std::string(kRemark150, 120));
    ASSERT_EQ(block.GetAttribut(10, value), 1);
    // The date fills its field exactly, so it is written without padding. A longer text would lose
    // its end.
    EXPECT_EQ(value, "01/02/2020");
    // Set again because the readings above succeeded and overwrote it.
    value = "untouched";
    EXPECT_EQ(block.GetAttribut(11, value), 0);
    EXPECT_EQ(value, "untouched");
}

// ----- memo block --------------------------------------------------------------------------

TEST_F(InfoBlockFormat, MemoBlockIsWrittenFirstWithBlanksThenWithItsValues) {
    CTrIMemo block;
    // Listed by attribute number, the same order as the lines. The date with its hour has 16
    // characters, so 14 blanks follow it in the text.
    const char* values[] = {"Lyon", "12/05/2021 14:32", "Paul", "Kav SW", "AB-123-CD"};
    for (int n = 0; n < 5; ++n)
        block.SetAttribut(n, values[n]);
    // The last attribute is 4, so this value is dropped.
    block.SetAttribut(5, "ignored");

    // Five blank fields of 30 characters hold the place until the values are known.
    const std::string placeholder =
        "<INFO_MEMO       MEMO_PLACE=\"                              \"\n"
        "                  DATE_HOUR=\"                              \"\n"
        "                  COMPANION=\"                              \"\n"
        "          MODELE_OF_VEHICLE=\"                              \"\n"
        "               REGISTRATION=\"                              \"\n"
        "/>\n";
    const std::string filled = "<INFO_MEMO       MEMO_PLACE=\"Lyon                          \"\n"
                               "                  DATE_HOUR=\"12/05/2021 14:32              \"\n"
                               "                  COMPANION=\"Paul                          \"\n"
                               "          MODELE_OF_VEHICLE=\"Kav SW                        \"\n"
                               "               REGISTRATION=\"AB-123-CD                     \"\n"
                               "/>\n";
    // Records position 7. The call to XMLFormat below must return it in pos in place of kAtEnd, so
    // that the filled text lands on the blank one.
    EXPECT_EQ(block.XMLFormatAt(7), placeholder);
    long pos = CTrElmt::kAtEnd;
    EXPECT_EQ(block.XMLFormat(pos), filled);
    EXPECT_EQ(pos, 7);
    // Each line has 29 characters up to the opening quote, 30 of value, a quote and a line end, 61
    // in all. Five lines and the closing 3 characters make 308.
    EXPECT_EQ(placeholder.size(), 308u);
    EXPECT_EQ(filled.size(), 308u);

    std::string value = "untouched";
    // Read before the valid attribute 3, so that value still holds its starting text when the
    // untouched output is checked.
    EXPECT_EQ(block.GetAttribut(5, value), 0);
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(block.GetAttribut(3, value), 1);
    EXPECT_EQ(value, "Kav SW");
}

} // namespace
