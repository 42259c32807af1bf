// Information blocks rewritten in place in a real trace file: a refresh hands the
// writer a copy of the block, which overwrites the block's first text exactly.
#include "TestSupport.h"

#include "TrManage/CTrFile.h"
#include "TrManage/CTrICstm.h"
#include "TrManage/CTrIMemo.h"
#include "TrManage/CTrIPdV.h"
#include "TrManage/CTrITr.h"
#include "TrManage/CTrIVhc.h"
#include "host/Phrase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class InfoBlockRewrite : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty phrase text for "<": cleaning then shortens a value.
        m_Tool.Write("phrases/en.txt", "21323\t\n");
        ResetPhraseDictionary();
    }

    TempToolDir m_Tool;
    CTrIMemo m_Memo;
    CTrITr m_Version;
    CTrIPdV m_Workplace;
    CTrICstm m_Customer;
    CTrIVhc m_Vehicle;
    std::vector<CTrInfo*> Blocks() {
        return {&m_Memo, &m_Version, &m_Workplace, &m_Customer, &m_Vehicle};
    }

    // Prolog, the five blocks in their first form, a body line and the epilogue.
    std::string WriteTrace(CTrFile& file) {
        file.WriteProlog();
        file.WriteText("<INFO>\n");
        for (CTrInfo* block : Blocks())
            file.WriteInfo(block);
        file.WriteText("</INFO>\n\n");
        file.WriteText("<CMD NUM=\"1\"/>\n");
        file.WriteEpilogue();
        return ReadFile(file.GetFullPath());
    }
};

std::unique_ptr<CTrInfo> CopyOf(CTrInfo& block) {
    switch (block.GetType()) {
    case 6:
        return std::make_unique<CTrIMemo>(dynamic_cast<CTrIMemo&>(block));
    case 7:
        return std::make_unique<CTrIPdV>(dynamic_cast<CTrIPdV&>(block));
    case 8:
        return std::make_unique<CTrICstm>(dynamic_cast<CTrICstm&>(block));
    case 9:
        return std::make_unique<CTrIVhc>(dynamic_cast<CTrIVhc&>(block));
    default:
        return std::make_unique<CTrITr>(dynamic_cast<CTrITr&>(block));
    }
}

TEST_F(InfoBlockRewrite, ARefreshChangesNoByteOutsideTheBlock) {
    CTrFile file(m_Tool.Dir(), "trace.xml", TraceStream::kWriteNew);
    ASSERT_EQ(file.IsGood(), 1);
    const std::string before = WriteTrace(file);

    // Values that the cleaning shortens ("<" removed), lengthens ("&") or that
    // are longer than their fields.
    m_Memo.SetAttribut(0, "<<<<Lyon<<<<");
    m_Version.SetAttribut(1, "<21.00>");
    m_Workplace.SetAttribut(0, "Smith & Sons <Lyon>");
    m_Customer.SetAttribut(9, std::string(150, '<'));
    m_Customer.SetAttribut(10, "<1/2/2020>");
    m_Vehicle.SetVIN("QZX<LCYHZPHS123456");
    m_Vehicle.SetKM(std::string(29, '9') + "&");

    std::string expected = before;
    for (CTrInfo* block : Blocks()) {
        auto copy = CopyOf(*block);
        long pos = CTrElmt::kAtEnd;
        // In the file: with CR LF on Windows, the position counting both.
        const std::string text = InFile(CopyOf(*block)->XMLFormat(pos));
        ASSERT_EQ(pos, block->GetPosition());
        ASSERT_EQ(before.compare(static_cast<std::size_t>(pos), 1, "<"), 0);
        expected.replace(static_cast<std::size_t>(pos), text.size(), text);
        file.WriteElement(*copy);
    }
    EXPECT_EQ(ReadFile(file.GetFullPath()), expected);
    ASSERT_EQ(expected.size(), before.size());
    EXPECT_EQ(expected.substr(expected.size() - 10), "</SESMARK>");
    EXPECT_NE(
        expected.find(InFile("<INFO_MEMO       MEMO_PLACE=\"Lyon                          \"\n")),
        std::string::npos);
    EXPECT_NE(expected.find(InFile("           KM=\"99999999999999999999999999999A\"\n")),
              std::string::npos);
}

// A vehicle block set before the trace was opened, or one created to read a
// stored trace, has never been written: handed to the writer, it writes nothing.
TEST_F(InfoBlockRewrite, ABlockNeverWrittenWritesNothing) {
    CTrFile file(m_Tool.Dir(), "trace.xml", TraceStream::kWriteNew);
    const std::string before = WriteTrace(file);
    std::vector<std::unique_ptr<CTrInfo>> fresh;
    fresh.push_back(std::make_unique<CTrIVhc>());
    fresh.push_back(std::make_unique<CTrIMemo>());
    fresh.push_back(std::make_unique<CTrITr>());
    for (auto& block : fresh) {
        block->SetAttribut(1, "QZXLCYHZPHS123456");
        file.WriteElement(*CopyOf(*block));
        EXPECT_EQ(ReadFile(file.GetFullPath()), before) << block->GetType();
    }
}

} // namespace
