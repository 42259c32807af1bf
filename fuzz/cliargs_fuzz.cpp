// The command line's argument parsing on any argument vector (the input's
// NUL-separated words after the program name): the whole command tree is set
// up as the command sets it up, the "did you mean" check and the parse run,
// and nothing is executed. Parsing ends in a parse error CLI11 can report (its
// exit code non-zero, or zero for --help and --version), or in a chosen
// command that left its action; no other exception, and never a silent end.
#include "tools/CliDocs.h"
#include "tools/CommandTree.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {
void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz property broken: %s\n", what);
        std::abort();
    }
}

// More words add nothing the parser has not seen.
constexpr std::size_t kMaxWords = 128;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"sesmark"};
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= text.size() && words.size() <= kMaxWords;) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (size == 0)
        words.pop_back(); // no argument at all
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    CLI::App app;
    cli::CliContext context;
    cli::BuildCommandTree(app, context);
    const std::string unknown =
        cli::UnknownCommandMessage(app, std::vector<std::string>(words.begin() + 1, words.end()));
    if (!unknown.empty())
        return 0; // the command stops here with that message
    std::ostringstream out, err;
    try {
        app.parse(argc, argv.data());
    } catch (const CLI::CallForHelp& e) {
        Require(app.exit(e, out, err) == 0 && !out.str().empty(), "--help writes a help text");
        return 0;
    } catch (const CLI::CallForAllHelp& e) {
        Require(app.exit(e, out, err) == 0 && !out.str().empty(), "--help-all writes a help text");
        return 0;
    } catch (const CLI::CallForVersion& e) {
        Require(app.exit(e, out, err) == 0 && !out.str().empty(), "--version writes its text");
        return 0;
    } catch (const CLI::ParseError& e) {
        Require(e.get_exit_code() != 0, "a parse error is a failure");
        Require(std::string(e.what()).size() > 0, "a parse error says what is wrong");
        return 0;
    }
    Require(static_cast<bool>(context.m_Action), "a parsed command line chose a command");
    return 0;
}
