// The command's spool of a report's body (tools/TextSpool.h): what is written
// comes back byte for byte, with the texts inserted at their marks, whether it
// stayed in memory or went to the temporary file, and a spool that cannot
// reach its file says so instead of losing text.
#include "../tools/Common.h"
#include "../tools/TextSpool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cli::TextSpool;

// A text of `size` bytes that shows where each byte came from.
std::string Pattern(std::size_t size, char salt) {
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('!' + (i * 7 + static_cast<std::size_t>(salt)) % 90);
    return text;
}

TEST(TextSpoolTest, GivesBackWhatWasWrittenWithTheMarkedInsertions) {
    constexpr std::size_t kMem = TextSpool::kInMemory;
    const struct {
        const char* name;
        std::vector<std::size_t> writes; // sizes written one after another
        std::vector<std::size_t> marks;  // offsets, ascending
    } cases[] = {
        {"nothing", {}, {0}},
        {"small, marks at both ends", {10, 1, 300}, {0, 5, 311}},
        {"exactly the memory bound", {kMem}, {kMem / 2, kMem}},
        {"one byte past the bound", {kMem, 1}, {kMem, kMem + 1}},
        {"many blocks in the file",
         {100, 70000, 3, 3 * kMem, 65536},
         {65535, 65536, 65537, kMem + 99, 2 * kMem, 3 * kMem + 70103}},
        {"a write larger than the block", {5, 200000}, {4, 5, 131072}},
        {"two marks at one offset", {kMem + 10}, {kMem + 3, kMem + 3}},
    };
    for (const auto& c : cases) {
        TextSpool spool;
        std::string written;
        char salt = 0;
        for (const std::size_t size : c.writes) {
            const std::string piece = Pattern(size, salt++);
            if (size == 1)
                spool << piece[0];
            else
                spool << piece;
            written += piece;
        }
        EXPECT_EQ(spool.Size(), written.size()) << c.name;
        std::string expected;
        std::size_t from = 0;
        for (std::size_t i = 0; i < c.marks.size(); ++i) {
            expected += written.substr(from, c.marks[i] - from) + "[" + std::to_string(i) + "]";
            from = c.marks[i];
        }
        expected += written.substr(from);
        std::ostringstream out;
        spool.CopyTo(out, c.marks, [&out](std::size_t i) { out << '[' << i << ']'; });
        EXPECT_TRUE(out.str() == expected)
            << c.name << ": " << out.str().size() << " bytes, " << expected.size() << " expected";
    }
}

TEST(TextSpoolTest, ATemporaryFileThatCannotBeMadeIsAnError) {
    const char* old = std::getenv("TMPDIR");
    const std::string kept = old != nullptr ? old : "";
    ::setenv("TMPDIR", "/nonexistent-sesmark-spool-dir", 1);
    {
        TextSpool small;
        small << "fits in memory";
        std::ostringstream out;
        small.CopyTo(out, {}, [](std::size_t) {});
        EXPECT_EQ(out.str(), "fits in memory");
    }
    TextSpool big;
    big << Pattern(TextSpool::kInMemory + 100000, 1);
    std::ostringstream out;
    EXPECT_THROW(big.CopyTo(out, {}, [](std::size_t) {}), cli::CliError);
    if (old != nullptr)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

} // namespace
