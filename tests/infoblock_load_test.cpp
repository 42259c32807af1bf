// Reading information blocks back from stored traces: the trace reader hands a
// block the stream just behind its tag name and the blank after it.
#include "TestSupport.h"

#include "TrManage/CTrFile.h"
#include "TrManage/CTrICstm.h"
#include "TrManage/CTrIMemo.h"
#include "TrManage/CTrIPdV.h"
#include "TrManage/CTrITr.h"
#include "TrManage/CTrIVhc.h"
#include "platform/TraceStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::string kStored = std::string(SESMARK_TEST_FIXTURES) + "/infoblocks/stored_info.xml";

// Loads block from the file at path as the trace reader would: the stream stands
// behind "<" + tag + " ".
void LoadAtTag(CTrInfo& block, const std::string& path, const std::string& tag) {
    const std::string content = ReadFile(path);
    const std::size_t at = content.find("<" + tag + " ");
    ASSERT_NE(at, std::string::npos) << tag;
    TraceStream stream;
    ASSERT_TRUE(stream.Open(path, TraceStream::kRead));
    stream.Seek(static_cast<long>(at + tag.size() + 2));
    block.XMLLoad(stream);
}

std::vector<std::string> Values(CTrInfo& block, int count) {
    std::vector<std::string> values;
    for (int n = 0; n < count; ++n) {
        std::string value;
        EXPECT_EQ(block.GetAttribut(n, value), 1);
        values.push_back(value);
    }
    return values;
}

class InfoBlockLoad : public ::testing::Test {
protected:
    TempToolDir m_Tool;
};

TEST_F(InfoBlockLoad, VersionBlockWithItsAttributesInTheOtherOrder) {
    CTrITr block;
    LoadAtTag(block, kStored, "VERSION");
    EXPECT_EQ(Values(block, 2), (std::vector<std::string>{"46.1.0", "22.10"}));
}

TEST_F(InfoBlockLoad, VehicleBlockTakesItsFourValuesButNoFlag) {
    CTrIVhc block;
    LoadAtTag(block, kStored, "VEHICLE");
    EXPECT_EQ(Values(block, 4), (std::vector<std::string>{"OVIA TREMO II", "QZUACYHZKML000001",
                                                          "01/09/2015", "123456"}));
    EXPECT_EQ(block.IsVINCaptured(), 0);
    EXPECT_EQ(block.IsKMCaptured(), 0);
}

TEST_F(InfoBlockLoad, MemoBlockCutsLongValuesAndKeepsWhatTheFileLacks) {
    CTrIMemo block;
    block.SetAttribut(4, "AB-123-CD"); // REGISTRATION is not in the stored block
    LoadAtTag(block, kStored, "INFO_MEMO");
    EXPECT_EQ(Values(block, 5),
              (std::vector<std::string>{"Atelier Nord, pont 3, Lyon Vai", "03/11/2022 09:15",
                                        "Lucie", "Ovia Tremo", "AB-123-CD"}));
    long pos = CTrElmt::kAtEnd;
    EXPECT_EQ(block.XMLFormat(pos).size(), 308u);
}

TEST_F(InfoBlockLoad, CustomerBlockCutsLongValuesToTheirWidths) {
    CTrICstm block;
    LoadAtTag(block, kStored, "CLIENT");
    EXPECT_EQ(
        Values(block, 11),
        (std::vector<std::string>{
            "Bernard", "Claire", "", "", "",
            "Observation 0123456789012345678901234567890123456789012345678901234567890123456789"
            "01234567890123456789012345678901234567",
            "", "", "Repaired",
            "Stored remark abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij"
            "abcdefghijabcdefghijabcdefghijabcdef",
            "15/06/2021"}));
    EXPECT_EQ(block.IsSaved(), 0);
    long pos = CTrElmt::kAtEnd;
    EXPECT_EQ(block.XMLFormat(pos).size(), 966u);
}

// The serial number always comes from the block's own user information; the three
// always-empty attributes stay empty whatever the file holds.
TEST_F(InfoBlockLoad, WorkplaceBlockTakesEverythingButTheSerialFromTheFile) {
    m_Tool.Write("ToolUser.ini", "[ToolUser]\nTradeName=Own workshop\nPostBox=BP 1\n"
                                 "SerialPart1=ZX12\nSerialPart2=004711\n");
    const std::vector<std::string> fromFile = {
        "Garage des Brotteaux", "4 cours Vitton", "69100", "",   "Villeurbanne", "Mme Roche", "",
        "0478000000",           "0478000009",     "",      "fr", "22.01"};

    CTrIPdV updated;
    updated.UpdateAttr();
    LoadAtTag(updated, kStored, "WORKPLACE");
    std::vector<std::string> expected = fromFile;
    expected.push_back("ZX12 004711");
    EXPECT_EQ(Values(updated, 13), expected);
    long pos = CTrElmt::kAtEnd;
    const std::string text = updated.XMLFormat(pos);
    EXPECT_EQ(text.size(), 667u);
    EXPECT_NE(text.find("                 POSTBOX=\"\"\n"), std::string::npos);
    EXPECT_NE(text.find("                 COUNTRY=\"\"\n"), std::string::npos);

    // A block whose user information was never loaded has no serial to give.
    CTrIPdV unloaded;
    LoadAtTag(unloaded, kStored, "WORKPLACE");
    expected.back() = "";
    EXPECT_EQ(Values(unloaded, 13), expected);
}

// What the writer produces, the blocks read back: each steps back to its own "<"
// from where the reader leaves the stream.
TEST_F(InfoBlockLoad, BlocksReadBackWhatTheWriterWrote) {
    CTrIMemo memo;
    CTrITr version;
    CTrIPdV workplace;
    CTrICstm customer;
    CTrIVhc vehicle;
    std::vector<CTrInfo*> blocks = {&memo, &version, &workplace, &customer, &vehicle};
    const int counts[] = {5, 2, 13, 11, 4};
    for (std::size_t b = 0; b < blocks.size(); ++b)
        for (int n = 0; n < counts[b]; ++n)
            blocks[b]->SetAttribut(n, "b" + std::to_string(b) + " n" + std::to_string(n));
    {
        CTrFile file(m_Tool.Dir(), "written.xml", TraceStream::kWriteNew);
        file.WriteProlog();
        file.WriteText("<INFO>\n");
        for (CTrInfo* block : blocks)
            file.WriteInfo(block);
        file.WriteText("</INFO>\n\n");
        file.WriteEpilogue();
        for (CTrInfo* block : blocks)
            file.WriteElement(*block);
    }
    const std::string path = m_Tool.Path("written.xml");
    CTrIMemo memoRead;
    CTrITr versionRead;
    CTrIPdV workplaceRead;
    CTrICstm customerRead;
    CTrIVhc vehicleRead;
    std::vector<CTrInfo*> read = {&memoRead, &versionRead, &workplaceRead, &customerRead,
                                  &vehicleRead};
    const char* tags[] = {"INFO_MEMO", "VERSION", "WORKPLACE", "CLIENT", "VEHICLE"};
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        LoadAtTag(*read[b], path, tags[b]);
        // The workplace serial comes from the (empty) user information instead.
        std::vector<std::string> expected = Values(*blocks[b], counts[b]);
        if (b == 2)
            expected.back() = "";
        EXPECT_EQ(Values(*read[b], counts[b]), expected) << tags[b];
    }
}

} // namespace
