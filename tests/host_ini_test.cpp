// Settings files: "\Kelvamo.ini" read and written through the settings
// component, and the profile readers on full paths.
#include "FaultEnv.h"
#include "TestSupport.h"
#include "host/IniFile.h"
#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kFixture = std::string(SESMARK_TEST_FIXTURES) + "/host/";

class IniTest : public ::testing::Test {
protected:
    void TearDown() override { FaultEnv::ClearFaults(); }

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
        FaultEnv::Op op;
        const char* what;
    } cases[] = {
        // The file exists but cannot be read: writing it from empty would lose
        // every other entry.
        {FaultEnv::Op::Open, "read"},
        {FaultEnv::Op::Write, "write of the temporary file"},
        {FaultEnv::Op::Rename, "rename"},
    };
    for (const Case& c : cases) {
        FaultEnv::FailNth(c.op, 1);
        EXPECT_FALSE(IniFile::Write(m_Tool.Path("Kelvamo.ini"), "JDD", "Histo1", "99")) << c.what;
        FaultEnv::ClearFaults();
        EXPECT_EQ(Ini(), before) << c.what;
        EXPECT_TRUE(StrayFiles().empty()) << c.what << ": temporary file left";
    }
}

TEST(ProfileReaders, IntegerValues) {
    TempToolDir tool;
    tool.Write("form.ini",
               "[Form]\nSmall=42\nSuffix=17 fields\nNegative=-8\nHuge=99999999999\n"
               "HugeNegative=-99999999999\nWord=abc\nEmpty=\n"
               "Quoted=\"7\"\nSingleQuoted='12'\nQuotedBlank=\" 7\"\nQuotedEmpty=\"\"\n"
               "Hex=0x10\nHexUpper=0X1f\nHexNegative=-0x10\nOctal=0o17\nBinary=0b101\n"
               "BinaryUpper=0B101\nLeadingZero=010\nBadDigit=0b102\nHexHuge=0xFFFFFFFFF\n"
               "Plus=+5\n");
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
        {"Empty", -5}, // an empty value reads as missing
        {"Missing", -5},
        // Read inside quotes, like every value.
        {"Quoted", 7},
        {"SingleQuoted", 12},
        {"QuotedBlank", 7},
        {"QuotedEmpty", -5},
        // Base prefixes; a leading zero alone is no octal prefix.
        {"Hex", 16},
        {"HexUpper", 31},
        {"HexNegative", -16},
        {"Octal", 15},
        {"Binary", 5},
        {"BinaryUpper", 0}, // only "0X" is known in capitals
        {"LeadingZero", 10},
        {"BadDigit", 2}, // 0b10 then "2"
        {"HexHuge", INT_MAX},
        {"Plus", 5},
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
    // The cut is of the text inside the quotes.
    tool.Write("quoted.ini", "[Form]\nName=\"Garage du Pont\"\n");
    EXPECT_EQ(GetProfileString(tool.Path("quoted.ini"), "form", "name", "-", 6), "Garage");
    EXPECT_EQ(GetProfileString(tool.Path("quoted.ini"), "form", "name", "-", 14), "Garage du Pont");
}

// Files as Windows editors and programs leave them, and damaged ones: what each
// read gives ("-" is the default).
TEST(IniReading, SmallFilesReadAsTheProfileFunctionsReadThem) {
    const std::string quoted = "[S]\nName=\"Garage du Pont\"\nSingle='x'\nMixed=\"x'\nLone=\"\n"
                               "Blanks=\"  x  \"\nInner=\"a\"b\"\nEmpty=\"\"\n";
    const std::string bom =
        "\xEF\xBB\xBF[S]\r\nName=H\xC3\xA9l\xC3\xA8ne\r\nEuro=\xE2\x82\xAC 5\r\n"
        "Broken=\xC3(\r\nCaf\xC3\xA9=1\r\n";
    const std::string duplicated = "[A]\nx=1\n[B]\ny=2\n[a]\nx=3\nz=4\n";
    const std::string odd = "[A]\nbare\nName\nName=2\n;c=1\n#h=2\nk=3\n[B\ny=4\n[E]F]\np=5\n"
                            "[D] note\nq=6\n";
    struct Case {
        const std::string& file;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        // One pair of surrounding quotes goes; blanks inside them stay.
        {quoted, "S", "Name", "Garage du Pont"},
        {quoted, "S", "Single", "x"},
        {quoted, "S", "Mixed", "\"x'"},
        {quoted, "S", "Lone", "\""},
        {quoted, "S", "Blanks", "  x  "},
        {quoted, "S", "Inner", "a\"b"},
        {quoted, "S", "Empty", ""},
        // A byte-order mark: the first section is found, UTF-8 reads as
        // ISO-8859-1, what it cannot hold as "?".
        {bom, "S", "Name", "H\xE9l\xE8ne"},
        {bom, "S", "Euro", "? 5"},
        {bom, "S", "Broken", "?("},
        {bom, "S", "Caf\xE9", "1"},
        // Only the first copy of a section counts.
        {duplicated, "A", "x", "1"},
        {duplicated, "A", "z", "-"},
        {duplicated, "B", "y", "2"},
        // A bare line holds no value and hides nothing; comments hold no keys.
        {odd, "A", "bare", "-"},
        {odd, "A", "Name", "2"},
        {odd, "A", ";c", "-"},
        {odd, "A", "#h", "-"},
        {odd, "A", "k", "3"},
        // "[B" is no header: its lines stay in [A].
        {odd, "A", "y", "4"},
        {odd, "B", "y", "-"},
        // The name runs to the last "]".
        {odd, "E]F", "p", "5"},
        {odd, "E", "p", "-"},
        {odd, "D", "q", "6"},
        // CRLF without a line end after the last line.
        {std::string("[A]\r\nx=1"), "a", "X", "1"},
    };
    TempToolDir tool;
    for (const Case& c : cases) {
        tool.Write("t.ini", c.file);
        EXPECT_EQ(IniFile::Read(tool.Path("t.ini"), c.section, c.key, "-"), c.expected)
            << "[" << c.section << "] " << c.key << " in\n"
            << c.file;
    }
    // The entries are those Read reads, from the first copy only.
    tool.Write("t.ini", odd + duplicated);
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"Name", "2"}, {"k", "3"}, {"y", "4"}};
    EXPECT_EQ(IniFile::Entries(tool.Path("t.ini"), "a"), entries);
    tool.Write("t.ini", quoted);
    EXPECT_EQ(IniFile::Entries(tool.Path("t.ini"), "S").front().second, "Garage du Pont");
}

// One write into each small file, and the file's exact bytes afterwards; every
// written value then reads back.
TEST(IniWriting, OneLineChangesInSmallFiles) {
    struct Case {
        const char* what;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"CRLF, no final line end, new key", "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
        {"CRLF, no final line end, new section", "[A]\r\nx=1", "B", "y", "2",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"CRLF, no final line end, last value", "[A]\r\nx=1", "A", "x", "5", "[A]\r\nx=5\r\n"},
        {"LF, no final line end, new key", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
        {"byte-order mark, first section", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "a", "y", "2",
         "\xEF\xBB\xBF[A]\r\nx=1\r\ny=2\r\n"},
        {"byte-order mark, value in UTF-8", "\xEF\xBB\xBF[A]\r\nCaf\xC3\xA9=1\r\n", "A", "Caf\xE9",
         "cr\xE8me", "\xEF\xBB\xBF[A]\r\nCaf\xC3\xA9=cr\xC3\xA8me\r\n"},
        {"byte-order mark, new section", "\xEF\xBB\xBF", "\xC9t\xE9", "k", "1",
         "\xEF\xBB\xBF[\xC3\x89t\xC3\xA9]\nk=1\n"},
        {"duplicated section, new key", "[A]\nx=1\n[B]\ny=2\n[a]\nx=3\nz=4\n", "A", "z", "5",
         "[A]\nx=1\nz=5\n[B]\ny=2\n[a]\nx=3\nz=4\n"},
        {"duplicated section, known key", "[A]\nx=1\n[a]\nx=3\n", "a", "x", "9",
         "[A]\nx=9\n[a]\nx=3\n"},
        {"bare line gets the value", "[A]\n  bare  \nk=1\n", "A", "Bare", "v",
         "[A]\n  bare=v\nk=1\n"},
        {"bare line before an entry", "[A]\nName\nName=2\n", "A", "name", "3",
         "[A]\nName\nName=3\n"},
        {"comment-like key", "[A]\n;c=1\nk=1\n", "A", "c", "2", "[A]\n;c=1\nk=1\nc=2\n"},
        {"header without ]: in the section before", "[A]\nx=1\n[B\ny=2\n", "A", "y", "4",
         "[A]\nx=1\n[B\ny=4\n"},
        {"header without ]: a new section", "[A]\nx=1\n[B\ny=2\n", "B", "y", "3",
         "[A]\nx=1\n[B\ny=2\n\n[B]\ny=3\n"},
        {"quoted value replaced", "[A]\nName = \"Garage\"\n", "A", "Name", "Pont",
         "[A]\nName =Pont\n"},
        {"value with quotes of its own", "[A]\n", "A", "q", "\"x\"", "[A]\nq=\"\"x\"\"\n"},
        {"lone quote", "[A]\n", "A", "q", "\"x", "[A]\nq=\"x\n"},
    };
    TempToolDir tool;
    for (const Case& c : cases) {
        tool.Write("t.ini", c.before);
        EXPECT_TRUE(IniFile::Write(tool.Path("t.ini"), c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(ReadFile(tool.Path("t.ini")), c.after) << c.what;
        EXPECT_EQ(IniFile::Read(tool.Path("t.ini"), c.section, c.key, "-"), c.value) << c.what;
    }
}

// Names and values that would not read back as written are refused, the file
// left as it was.
TEST(IniWriting, WhatCannotBeReadBackIsRefused) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"A", "", "1"},   {"A", "a=b", "1"},  {"A", ";c", "1"},     {"A", "#c", "1"},
        {"A", "[c", "1"}, {"A", " k", "1"},   {"A", "k\n[B]", "1"}, {"A\r\n", "k", "1"},
        {" A", "k", "1"}, {"A", "k", "a\nb"}, {"A", "k", "a\r"},
    };
    TempToolDir tool;
    const std::string before = "[A]\nk=0\n";
    tool.Write("t.ini", before);
    for (const Case& c : cases) {
        EXPECT_FALSE(IniFile::Write(tool.Path("t.ini"), c.section, c.key, c.value))
            << "[" << c.section << "] " << c.key << "=" << c.value;
        EXPECT_FALSE(IniFile::Write(tool.Path("new.ini"), c.section, c.key, c.value));
    }
    EXPECT_EQ(ReadFile(tool.Path("t.ini")), before);
    EXPECT_FALSE(FileOps::Exists(tool.Path("new.ini")));
}

// One read for several values that must agree: a missing file loads as empty
// (every key then reads its default), a file that is there but cannot be read
// is told apart from it, and the values come out as Read gives them.
TEST(IniReading, LoadTellsAMissingFileFromOneThatCannotBeRead) {
    TempToolDir tool;
    std::string content = "left over";
    EXPECT_TRUE(IniFile::Load(tool.Path("none.ini"), content));
    EXPECT_EQ(content, "");
    EXPECT_EQ(IniFile::ReadFrom(content, "A", "k", "def"), "def");

    std::filesystem::create_directory(tool.Path("dir.ini"));
    errno = 0;
    EXPECT_FALSE(IniFile::Load(tool.Path("dir.ini"), content));
    EXPECT_EQ(errno, EISDIR);

    tool.Write("t.ini", "[A]\nk = 1\n[B]\nk=2\nh=\"x y\"\n");
    ASSERT_TRUE(IniFile::Load(tool.Path("t.ini"), content));
    for (const char* section : {"A", "B"})
        EXPECT_EQ(IniFile::ReadFrom(content, section, "k", "def"),
                  IniFile::Read(tool.Path("t.ini"), section, "k", "def"));
    EXPECT_EQ(IniFile::ReadFrom(content, "b", "H", "def"), "x y");
    EXPECT_EQ(IniFile::EntriesFrom(content, "B"), IniFile::Entries(tool.Path("t.ini"), "B"));
}

} // namespace
