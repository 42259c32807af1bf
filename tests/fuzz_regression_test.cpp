// Inputs the fuzz targets (fuzz/) found to crash a reader, replayed from
// tests/fixtures/fuzz/, with the sound behaviour each fix gives.
#include "TestSupport.h"

#include "TrManage/CTrElmt.h"
#include "TrManage/CTrFile.h"

#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const std::string kFixtures = std::string(SESMARK_TEST_FIXTURES) + "/fuzz/";

// The types of every element ReadElement(kind) gives, up to the end.
std::vector<int> ReadTypes(const std::string& dir, const std::string& name, int kind) {
    CTrFile file(dir, name, TraceStream::kRead);
    std::vector<int> types;
    while (std::unique_ptr<CTrElmt> element = file.ReadElement(kind))
        types.push_back(element->GetType());
    return types;
}

// A blank outside any tag scans as the empty tag. Reading one kind passes over
// other tags by parsing their element, and the empty tag made that parse throw
// std::out_of_range, out of the exported replay calls too. (A command passed
// over is parsed whole, with the cards inside it.)
struct BlankCase {
    const char* name;
    std::string trace;
    int kind;
    std::vector<int> types;
};

void PrintTo(const BlankCase& c, std::ostream* os) {
    *os << c.name;
}

class BlankOutsideTag : public ::testing::TestWithParam<BlankCase> {};

TEST_P(BlankOutsideTag, IsPassedOverWhenReadingOneKind) {
    TempToolDir tool;
    tool.Write("trace.xml", GetParam().trace);
    std::vector<int> types;
    ASSERT_NO_THROW(types = ReadTypes(tool.Dir(), "trace.xml", GetParam().kind));
    EXPECT_EQ(types, GetParam().types);
}

const std::string kFound = ReadFile(kFixtures + "tracereader_blank_after_root.xml");
const std::string kCardAfterBlank = "<SESMARK>\n<INFO>\n</INFO>\n <CARD NAME=\"1\"/>\n"
                                    " <COMMAND NAME=\"4\">\n <CARD NAME=\"2\"/>\n</COMMAND>\n"
                                    "</SESMARK>\n";

INSTANTIATE_TEST_SUITE_P(
    Reader, BlankOutsideTag,
    ::testing::Values(BlankCase{"found_commands", kFound, 1, {}},
                      BlankCase{"found_cards", kFound, 2, {}},
                      BlankCase{"found_version", kFound, 10, {}},
                      BlankCase{"found_memo", kFound, 6, {}},
                      BlankCase{"cards_after_blanks", kCardAfterBlank, 2, {2}},
                      BlankCase{"command_after_blanks", kCardAfterBlank, 1, {1}}),
    [](const ::testing::TestParamInfo<BlankCase>& info) { return info.param.name; });

TEST(BlankOutsideTag, SimulateReportsATraceWithoutVersionBlock) {
    TempToolDir tool;
    tool.Write("found.xml", kFound);
    int result = -2;
    ASSERT_NO_THROW(result = Simulate("found.xml", tool.Dir().c_str()));
    EXPECT_EQ(result, 0);
    EndSimulate();
}

} // namespace
