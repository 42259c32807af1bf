// The tool identity file "InfoTool.xml".
#include "TestSupport.h"

#include <sesmark/InfoOutilXML.h>

#include <gtest/gtest.h>

namespace {

// The file for the four values, as the template gives it.
std::string Document(const std::string& serial, const std::string& major, const std::string& minor,
                     const std::string& cd) {
    // Puts the values in as they are, without cutting or escaping, so callers pass the text they
    // expect after the cut. Passing "%s" four times yields the template itself.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n"
           "<!DOCTYPE  Outil SYSTEM \"infoOutil.dtd\">\n"
           "<OUTIL code='01'>\n"
           "<NUM_SERIE>" +
           serial +
           "</NUM_SERIE>\n"
           "<VERSION majeure=\"" +
           major + "\" mineure=\"" + minor +
           "\"/>\n"
           "<CD>" +
           cd +
           "</CD>\n"
           "</OUTIL>\n";
}

class ToolIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        // The version file lies elsewhere than the preserved files.
        tool.Write("SETUP.CAD", "PathPreservedFiles=" + tool.Dir() +
                                    "\nFichierVersionHD=" + tool.Path("hd/version.txt") + "\n");
    }
    // The identity file belongs to the preserved files, not beside the version file in "hd".
    std::string File() const { return tool.Path("InfoTool.xml"); }

    TempToolDir tool;
};

TEST_F(ToolIdentity, TheTemplate) {
    EXPECT_EQ(std::string(InfoOutilXML::m_sPatron), Document("%s", "%s", "%s", "%s"));
}

TEST_F(ToolIdentity, ValuesGivenAreWrittenCutToTheirWidths) {
    // The widths are 10 for the serial number, 5 for each version part and 256 for the CD text:
    // "ABCDEFGHIJKL" loses "KL", and "123456" its last digit. A "%s" inside a value must come out
    // as plain text and not take the value that follows it.
    struct Case {
        const char* what;
        std::string serial, major, minor, cd;
        std::string expected;
    } cases[] = {
        {"as given", "SN12345", "21", "00", "CD 21.00",
         Document("SN12345", "21", "00", "CD 21.00")},
        {"cut", "ABCDEFGHIJKL", "123456", "abcdefg", std::string(300, 'c'),
         Document("ABCDEFGHIJ", "12345", "abcde", std::string(256, 'c'))},
        {"empty", "", "", "", "", Document("", "", "", "")},
        {"placeholders in values", "%s", "%s%s", "1", "%s", Document("%s", "%s%s", "1", "%s")},
        {"not cleaned", "A&B", "<1", "2", "x\"y", Document("A&B", "<1", "2", "x\"y")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InfoOutilXML info;
        // Setting the values also writes the file; no separate call is needed before reading it.
        info.setValue(c.serial, c.major, c.minor, c.cd);
        EXPECT_EQ(ReadFile(File()), c.expected);
    }
}

// Fails if the first writing fills in the placeholders of the shared template itself: the second
// would then find none left and repeat FIRST.
TEST_F(ToolIdentity, ASecondWritingStartsAgainFromTheTemplate) {
    InfoOutilXML info;
    info.setValue("FIRST", "1", "2", "3");
    info.setValue("SECOND", "4", "5", "6");
    EXPECT_EQ(ReadFile(File()), Document("SECOND", "4", "5", "6"));
    info.copyToFile();
    EXPECT_EQ(ReadFile(File()), Document("SECOND", "4", "5", "6"));
}

TEST_F(ToolIdentity, VersionsComeFromTheVersionFile) {
    // VSOFT is split at its first point, so "3.4.5" gives "3" and "4.5". From "123.4567890123" the
    // first 10 characters, "123.456789", are taken, and the minor part "456789" is then cut to
    // "45678". A missing VSOFTVISU empties the CD text instead of keeping "C".
    struct Case {
        const char* versionFile;
        std::string expected; // after setValue("S", "7", "8", "C") then setValue("SN")
    } cases[] = {
        {"VSOFT=21.00\nVSOFTVISU=CD 21.00\n", Document("SN", "21", "00", "CD 21.00")},
        {"VSOFTVISU=CD\nVSOFT=3.4.5\n", Document("SN", "3", "4.5", "CD")},
        // Without a point the versions stay as they were.
        {"VSOFT=2100\nVSOFTVISU=CD\n", Document("SN", "7", "8", "CD")},
        // At most 10 characters of VSOFT, then the minor version cut to 5.
        {"VSOFT=123.4567890123\n", Document("SN", "123", "45678", "")},
        {"", Document("SN", "7", "8", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versionFile);
        tool.Write("hd/version.txt", c.versionFile);
        InfoOutilXML info;
        // Gives the versions known values first, so that the next call shows which of them it
        // replaces and which it leaves.
        info.setValue("S", "7", "8", "C");
        info.setValue("SN");
        EXPECT_EQ(ReadFile(File()), c.expected);
    }
}

TEST_F(ToolIdentity, TheToolsOwnValues) {
    tool.Write("hd/version.txt", "VSOFT=21.00\nVSOFTVISU=CD 21.00\n");
    // The serial number is taken from SerialNumber, cut to 10 characters; SerialPart1 is there to
    // show that it plays no part.
    tool.Write("ToolUser.ini", "[ToolUser]\nSerialNumber=ABCDEFGHIJKL\nSerialPart1=XX\n");
    InfoOutilXML info;
    info.setValue();
    EXPECT_EQ(ReadFile(File()), Document("ABCDEFGHIJ", "21", "00", "CD 21.00"));
}

TEST_F(ToolIdentity, AMissingDirectoryWritesNothing) {
    // Written before the object is built. Both forms of setValue must then do without the
    // directory: neither creates it nor falls back to the tool directory.
    tool.Write("SETUP.CAD", "PathPreservedFiles=" + tool.Path("absent/") + "\n");
    InfoOutilXML info;
    info.setValue("SN", "1", "2", "3");
    info.setValue();
    EXPECT_FALSE(FileExists(tool.Path("absent")));
    EXPECT_FALSE(FileExists(File()));
}

} // namespace
