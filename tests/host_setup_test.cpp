// The tool's setup files, the tool directory and the tool user's identity.
#include "TestSupport.h"
#include "host/SetupFile.h"
#include "host/ToolDir.h"
#include "host/ToolUserInfo.h"

#include <sesmark/host.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The trailing slash lets a test append a bare file name. SESMARK_TEST_FIXTURES must be a string
// literal supplied by the build.
const std::string kFixture = std::string(SESMARK_TEST_FIXTURES) + "/host/";

// Starts the output with a text no case expects, so a ReadSetupValue that leaves its output alone
// shows up as "untouched" and cannot pass for an empty value. The leading backslash has the name
// looked up in the tool directory.
std::string SetupValue(const std::string& key, const std::string& def) {
    std::string out = "untouched";
    ReadSetupValue("\\SETUP.CAD", key, def, out);
    return out;
}

TEST(SetupFile, WindowsFileReadsWithoutLineEndsOrTrailingBlanks) {
    TempToolDir tool;
    // The fixture has Windows line ends. A carriage return left on a value would make each
    // comparison below fail.
    tool.Write("SETUP.CAD", ReadFile(kFixture + "SETUP_crlf.CAD"));
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"Language", "en"},
        {"PathTraceHistorise", "C:\\ZOLVANE\\HISTO\\"},
        {"PathTraceMemorise", "C:\\ZOLVANE\\MEMO\\"},
        {"PathInfoCs", ""}, // present with an empty value: not the default
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetupValue(c.key, "default"), c.expected) << c.key;
    std::string out;
    // Unlike the keys given to ReadSetupValue, this key carries its own "=".
    ResolveSetupPath("PathPreservedFiles=", "", out);
    EXPECT_EQ(out, "C:\\ZOLVANE\\PRESERVE\\");
}

TEST(SetupFile, AbsentKeysGiveTheCallersDefaults) {
    TempToolDir tool;
    // Two near misses begin with an asked key, one ends with it, and one has it behind a "#". The
    // last two cases ask for the same absent key with different defaults, so the answer has to
    // come from the caller.
    tool.Write("SETUP.CAD", "PathTraceHistoriseOld=/old/\nXPathTraceMemorise=/x/\n"
                            "# PathInfoCs=/comment/\nVSOFTVISUAL=1.2\n");
    // The defaults the library passes. Keys that only begin or end like the
    // asked key do not count.
    struct Case {
        const char* key;
        const char* def;
    } cases[] = {
        {"PathTraceMemorise", "C:\\ZOLVANE\\"},
        {"PathInfoCs", "________"},
        {"PathTraceHistorise", "Not found"},
        {"VSOFTVISU", "Not Found"},
        {"VSOFTVISU", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetupValue(c.key, c.def), c.def) << c.key;
    // A non-empty start shows that an empty default is really written to the output.
    std::string out = "untouched";
    ResolveSetupPath("PathPreservedFiles=", "", out);
    EXPECT_EQ(out, "");
}

TEST(SetupFile, MissingFileGivesTheDefault) {
    TempToolDir tool(false);
    EXPECT_EQ(SetupValue("PathTraceHistorise", "Not found"), "Not found");
    std::string out;
    ReadSetupValue("\\version.txt", "VSOFT", "none", out);
    EXPECT_EQ(out, "none");
}

TEST(SetupFile, FindStringInFile) {
    TempToolDir tool;
    // VSOFTVISU stands first on purpose: a search by prefix would answer 7.1 for VSOFT. The two
    // blanks and the carriage return after 12.03.1 must go as well.
    tool.Write("version.txt", "VSOFTVISU=7.1\r\nVSOFT=12.03.1  \r\n");
    const std::string path = tool.Path("version.txt");
    EXPECT_EQ(FindStringInFile(path, "VSOFT"), "12.03.1");
    EXPECT_EQ(FindStringInFile(path, "VSOFTVISU"), "7.1");
    EXPECT_EQ(FindStringInFile(path, "VSOFTX"), "");
    // A missing file and a missing key both give an empty string, so a caller of FindStringInFile
    // cannot tell them apart.
    EXPECT_EQ(FindStringInFile(tool.Path("none.txt"), "VSOFT"), "");
    // A name with a leading backslash is read from the tool directory.
    std::string out;
    ReadSetupValue("\\version.txt", "VSOFT", "none", out);
    EXPECT_EQ(out, "12.03.1");
}

TEST(SetupFile, StripStars) {
    // Stars at the start, in the middle and at the end; the text is changed in place.
    std::string text = "*Customer* code*";
    StripStars(text);
    EXPECT_EQ(text, "Customer code");
}

// Saves the variables the tool directory depends on and puts them back.
class ToolDirectoryTest : public ::testing::Test {
protected:
    // Values are copied into strings because the pointer from getenv may not survive a later
    // setenv. An unset variable is kept as nullopt, apart from one that is set but empty.
    void SetUp() override {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            m_Saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : m_Saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        // The directory chosen by the last case would otherwise outlive the test, so it is
        // replaced by a path that is not expected to exist.
        sesmark::SetToolDirectory("/nonexistent-sesmark-tool-dir/");
    }
    // The order matters: the test pairs kNames[i] with the i-th of the zolvane, xdg and home
    // values.
    static constexpr const char* kNames[] = {"ZOLVANE_DIR", "XDG_DATA_HOME", "HOME"};
    std::vector<std::pair<const char*, std::optional<std::string>>> m_Saved;
};

// The rows take away one source after another: the override, ZOLVANE_DIR, XDG_DATA_HOME, then
// HOME, which leaves a relative path. In the third row ZOLVANE_DIR is set but empty and counts as
// unset. A missing final slash is added, so "/tool/a" gives "/tool/a/".
TEST_F(ToolDirectoryTest, ChosenFromOverrideEnvironmentOrDefault) {
    struct Case {
        const char* override;
        const char* zolvane;
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/tool/a", "/env/zolvane/", "/xdg", "/home/u", "/tool/a/"},
        {"", "/env/zolvane", "/xdg", "/home/u", "/env/zolvane/"},
        {"", "", "/xdg", "/home/u", "/xdg/sesmark/tool/"},
        {"", nullptr, nullptr, "/home/u", "/home/u/.local/share/sesmark/tool/"},
        {"", nullptr, nullptr, nullptr, "./zolvane/"},
    };
    for (const Case& c : cases) {
        const char* values[] = {c.zolvane, c.xdg, c.home};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(kNames[i], values[i], 1);
            else
                unsetenv(kNames[i]);
        }
        // An empty override withdraws the one set by the first row. The environment is prepared
        // first, so it is in place whenever the library reads it.
        sesmark::SetToolDirectory(c.override);
        EXPECT_EQ(sesmark::ToolDirectory(), c.expected) << c.expected;
        EXPECT_EQ(ResolveToolFile("\\SETUP.CAD"), std::string(c.expected) + "SETUP.CAD");
    }
    // A name without the leading backslash is a path of its own.
    EXPECT_EQ(ResolveToolFile("/etc/tele.ini"), "/etc/tele.ini");
    EXPECT_EQ(ResolveToolFile("SETUP.CAD"), "SETUP.CAD");
}

TEST(ToolUser, LoadsItsFieldsFromTheToolUserFile) {
    TempToolDir tool;
    tool.Write("ToolUser.ini", ReadFile(kFixture + "ToolUser.ini"));
    // The braces matter: with parentheses this line would declare a function instead of an object.
    ToolUserInfo user{std::string()};
    user.Load();
    EXPECT_EQ(user.Get(ToolUserInfo::TradeName), "Garage du Pont");
    EXPECT_EQ(user.Get(ToolUserInfo::City), "Lyon"); // not the other section's
    EXPECT_EQ(user.Get(ToolUserInfo::SerialPart1), "AB12");
    EXPECT_EQ(user.Get(ToolUserInfo::SerialPart2), "3456");
    EXPECT_EQ(user.Get(ToolUserInfo::CustomerCode), "C-77");
    EXPECT_EQ(user.Get(ToolUserInfo::Country), "FR");
    EXPECT_EQ(user.Get(ToolUserInfo::Fax), "");
    // Real fields run from 1 to FieldCount - 1. The numbers just outside, 0 and FieldCount, give
    // an empty string.
    EXPECT_EQ(user.Get(0), "");
    EXPECT_EQ(user.Get(ToolUserInfo::FieldCount), "");
    EXPECT_STREQ(ToolUserInfo::KeyOf(ToolUserInfo::TradeName), "TradeName");
}

TEST(ToolUser, MissingFileLeavesEveryFieldEmpty) {
    TempToolDir tool;
    ToolUserInfo user{std::string()};
    // Shows that Load clears a field it finds no value for and does not keep the old one.
    user.Set(ToolUserInfo::City, "stale");
    user.Load();
    for (int field = 1; field < ToolUserInfo::FieldCount; ++field)
        EXPECT_EQ(user.Get(field), "") << ToolUserInfo::KeyOf(field);
}

} // namespace
