// Settings files: "\Kelvamo.ini" read and written through the settings
// component, and the profile readers on full paths.
#include "TestSupport.h"
#include "host/IniFile.h"
#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kFixture = std::string(SESMARK_TEST_FIXTURES) + "/host/";

class IniTest : public ::testing::Test {
protected:
    void TearDown() override { FileOps::ClearFaults(); }

    // Puts the fixture settings file into the tool directory.
    void UseFixture() { m_Tool.Write("Kelvamo.ini", ReadFile(kFixture + "Kelvamo.ini")); }
    std::string Ini() const { return ReadFile(m_Tool.Path("Kelvamo.ini")); }
    std::string Read(const std::string& section, const std::string& key) {
        std::string out = "untouched";
        ReadIniValue("\\Kelvamo.ini", section, key, out);
        return out;
    }
    // Names in the tool directory other than the fixed ones.
    std::vector<std::string> StrayFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_Tool.Dir())) {
            const std::string name = e.path().filename().string();
            if (name != "SETUP.CAD" && name != "Kelvamo.ini" && name != "hist" && name != "memo")
                names.push_back(name);
        }
        return names;
    }

    TempToolDir m_Tool;
};

TEST_F(IniTest, MissingFileSectionOrKeyReadsNotFound) {
    EXPECT_EQ(Read("JDD", "LastSaved"), "Not found"); // no file yet
    UseFixture();
    EXPECT_EQ(Read("NoSuchSection", "LastSaved"), "Not found");
    EXPECT_EQ(Read("JDD", "NoSuchKey"), "Not found");
    // A key of another section is not found in this one.
    EXPECT_EQ(Read("JDD", "FifoLength"), "Not found");
    // The text handed back is also returned by reference.
    std::string out;
    EXPECT_EQ(&ReadIniValue("\\Kelvamo.ini", "JDD", "Histo1", out), &out);
    EXPECT_EQ(out, "7");
}

TEST_F(IniTest, SectionsAndKeysCompareWithoutCase) {
    UseFixture();
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"JDD", "LastSaved", "12"},
        {"jdd", "lastsaved", "12"},
        {"FICHIERFIFO", "LASTSAVED", "3"}, // blanks around "=" are not part of the value
        {"fichierfifo", "fifolength", "5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.section, c.key), c.expected) << c.section << " " << c.key;
}

TEST_F(IniTest, WriteChangesOneEntryAndKeepsEveryOtherLine) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        const char* expected; // the whole file after the write
    } cases[] = {
        // An existing entry, its key spelled as the file spells it.
        {"jdd", "LASTSAVED", "13",
         "; Kelvamo settings\n[FichierFIFO]\nFifoLength=5\n; last history slot written\n"
         "LastSaved = 3\n\n[JDD]\nLastSaved=13\nHisto1=7\n"},
        // A new key goes after the last entry of its section, before the blank line.
        {"FichierFIFO", "Histo2", "9",
         "; Kelvamo settings\n[FichierFIFO]\nFifoLength=5\n; last history slot written\n"
         "LastSaved = 3\nHisto2=9\n\n[JDD]\nLastSaved=12\nHisto1=7\n"},
        // A new section is appended after a blank line.
        {"Memo", "Memo1", "7",
         "; Kelvamo settings\n[FichierFIFO]\nFifoLength=5\n; last history slot written\n"
         "LastSaved = 3\n\n[JDD]\nLastSaved=12\nHisto1=7\n\n[Memo]\nMemo1=7\n"},
        // Clearing keeps the entry with an empty value.
        {"JDD", "Histo1", "",
         "; Kelvamo settings\n[FichierFIFO]\nFifoLength=5\n; last history slot written\n"
         "LastSaved = 3\n\n[JDD]\nLastSaved=12\nHisto1=\n"},
    };
    for (const Case& c : cases) {
        UseFixture();
        WriteIniValue(c.section, c.key, c.value);
        EXPECT_EQ(Ini(), c.expected) << c.section << " " << c.key;
        EXPECT_EQ(Read(c.section, c.key), c.value) << c.section << " " << c.key;
    }
    EXPECT_TRUE(StrayFiles().empty()) << "temporary file left: " << StrayFiles().front();
}

TEST_F(IniTest, EveryWrittenValueReadsBack) {
    WriteIniValue("FichierFIFO", "LastSaved", "1");
    WriteIniValue("JDD", "Histo1", "4");
    WriteIniValue("FichierFIFO", "LastSaved", "2");
    WriteIniValue("JDD", "Histo1", "");
    WriteIniValue("JDD", "Histo2", "5");
    EXPECT_EQ(Read("FichierFIFO", "LastSaved"), "2");
    EXPECT_EQ(Read("JDD", "Histo1"), ""); // cleared, not missing
    EXPECT_EQ(Read("JDD", "Histo2"), "5");
    EXPECT_EQ(Ini(), "[FichierFIFO]\nLastSaved=2\n\n[JDD]\nHisto1=\nHisto2=5\n");
}

TEST_F(IniTest, FileFromWindowsReadsTheSameAndKeepsItsLineEnds) {
    m_Tool.Write("Kelvamo.ini", "[JDD]\r\nLastSaved=12  \r\nHisto1=7\r\n\r\n[Memo]\r\nMemo1=3\r\n");
    EXPECT_EQ(Read("JDD", "LastSaved"), "12");
    EXPECT_EQ(Read("memo", "Memo1"), "3");
    WriteIniValue("JDD", "Histo1", "8");
    WriteIniValue("JDD", "Histo2", "9");
    WriteIniValue("FichierFIFO", "LastSaved", "1");
    EXPECT_EQ(Ini(), "[JDD]\r\nLastSaved=12  \r\nHisto1=8\r\nHisto2=9\r\n\r\n[Memo]\r\nMemo1=3\r\n"
                     "\r\n[FichierFIFO]\r\nLastSaved=1\r\n");
}

TEST_F(IniTest, FailedWriteLeavesTheFileAsItWas) {
    UseFixture();
    const std::string before = Ini();
    struct Case {
        FileOps::Op op;
        const char* what;
    } cases[] = {
        // The file exists but cannot be read: writing it from empty would lose
        // every other entry.
        {FileOps::Op::Open, "read"},
        {FileOps::Op::Write, "write of the temporary file"},
        {FileOps::Op::Rename, "rename"},
    };
    for (const Case& c : cases) {
        FileOps::FailNth(c.op, 1);
        EXPECT_FALSE(IniFile::Write(m_Tool.Path("Kelvamo.ini"), "JDD", "Histo1", "99")) << c.what;
        FileOps::ClearFaults();
        EXPECT_EQ(Ini(), before) << c.what;
        EXPECT_TRUE(StrayFiles().empty()) << c.what << ": temporary file left";
    }
}

TEST(ProfileReaders, IntegerValues) {
    TempToolDir tool;
    tool.Write("form.ini", "[Form]\nSmall=42\nSuffix=17 fields\nNegative=-8\nHuge=99999999999\n"
                           "HugeNegative=-99999999999\nWord=abc\nEmpty=\n");
    const std::string path = tool.Path("form.ini");
    struct Case {
        const char* key;
        int expected;
    } cases[] = {
        {"Small", 42},
        {"Suffix", 17},
        {"Negative", -8},
        {"Huge", INT_MAX},
        {"HugeNegative", INT_MIN},
        {"Word", 0},
        {"Empty", 0},
        {"Missing", -5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetProfileInt(path, "FORM", c.key, -5), c.expected) << c.key;
    EXPECT_EQ(GetProfileInt(tool.Path("none.ini"), "Form", "Small", 3), 3);
}

TEST(ProfileReaders, StringValuesAreCutToTheGivenLength) {
    TempToolDir tool;
    tool.Write("form.ini", "[Form]\nName=Garage du Pont\n");
    const std::string path = tool.Path("form.ini");
    EXPECT_EQ(GetProfileString(path, "form", "name", "-"), "Garage du Pont");
    EXPECT_EQ(GetProfileString(path, "form", "name", "-", 6), "Garage");
    EXPECT_EQ(GetProfileString(path, "form", "city", "default", 3), "def");
}

} // namespace
