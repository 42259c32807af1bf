// sesmark check TRACE...: what is wrong with stored traces. The header block
// lengths and the epilogue are read from the file itself; whether the body's
// elements load is asked of the library (replay); well-formedness of libxml2.
#include "Commands.h"
#include "Common.h"
#include "TraceReading.h"

#include <sesmark/sesmark.h>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cctype>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace cli {

namespace {

// The information blocks in document order with the exact length of each,
// from its "<" to the line feed after its "/>": rewriting a block in place is
// only safe in a file where it has this length.
struct BlockLength {
    const char* m_Tag;
    std::size_t m_Length;
};
constexpr BlockLength kBlocks[] = {{"<INFO_MEMO ", 308},
                                   {"<VERSION ", 115},
                                   {"<WORKPLACE ", 667},
                                   {"<CLIENT ", 966},
                                   {"<VEHICLE ", 191}};

// Line and column (from 1) of a byte offset.
std::string Place(const std::string& bytes, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

std::size_t CountTag(const std::string& bytes, std::size_t from, const std::string& tag) {
    std::size_t count = 0;
    for (std::size_t at = bytes.find(tag, from); at != std::string::npos;
         at = bytes.find(tag, at + 1))
        ++count;
    return count;
}

void CheckFraming(const std::string& bytes, std::vector<std::string>& problems) {
    const std::size_t root = bytes.find("<SESMARK>");
    if (root == std::string::npos) {
        problems.push_back("no root element <SESMARK>");
        return;
    }
    const std::size_t infoEnd = bytes.find("</INFO>", root);
    const std::size_t limit = infoEnd == std::string::npos ? bytes.size() : infoEnd;
    std::size_t from = root;
    for (const BlockLength& block : kBlocks) {
        const std::string name =
            std::string(block.m_Tag).substr(1, std::string(block.m_Tag).size() - 2);
        const std::size_t start = bytes.find(block.m_Tag, from);
        if (start == std::string::npos || start > limit) {
            problems.push_back("header block " + name + " missing");
            continue;
        }
        const std::size_t close = bytes.find("/>", start);
        const std::size_t length = close == std::string::npos ? bytes.size() - start
                                   : close + 2 < bytes.size() && bytes[close + 2] == '\n'
                                       ? close + 3 - start
                                       : close + 2 - start;
        if (length != block.m_Length)
            problems.push_back(Place(bytes, start) + ": header block " + name + " is " +
                               std::to_string(length) + " characters long, not " +
                               std::to_string(block.m_Length) +
                               " (an in-place rewrite would damage the file)");
        from = start + 1;
    }
    std::size_t end = bytes.find_last_not_of(" \t\r\n");
    const std::string epilogue = "</SESMARK>";
    if (end == std::string::npos || end + 1 < epilogue.size() ||
        bytes.compare(end + 1 - epilogue.size(), epilogue.size(), epilogue) != 0)
        problems.push_back("no epilogue </SESMARK> at the end (the session did not end)");
}

// The body elements the file holds against those the library loads.
void CheckLoading(const fs::path& path, const std::string& bytes,
                  std::vector<std::string>& problems) {
    const std::size_t infoEnd = bytes.find("</INFO>");
    const std::size_t body = infoEnd == std::string::npos ? 0 : infoEnd;
    ReplayResult replay;
    try {
        replay = ReplayTrace(path.filename().string(), path.parent_path().string() + "/");
    } catch (const CliError&) {
        problems.push_back("the library finds no version block: the trace does not load");
        return;
    }
    const struct {
        int m_Kind;
        const char* m_Tag;
        const char* m_Name;
    } kinds[] = {{TR_COMMAND, "<COMMAND ", "commands"},
                 {TR_CARD, "<CARD ", "cards"},
                 {TR_CONTEXT, "<CONTEXT ", "contexts"}};
    for (const auto& kind : kinds) {
        std::size_t loaded = 0, replayed = 0;
        for (const BodyElement& e : replay.m_Body)
            if (e.m_Kind == kind.m_Kind) {
                ++loaded;
                replayed += e.m_Replayed ? 1 : 0;
            }
        const std::size_t inFile = CountTag(bytes, body, kind.m_Tag);
        if (loaded < inFile)
            problems.push_back(std::to_string(inFile - loaded) + " of " + std::to_string(inFile) +
                               " " + kind.m_Name + " do not load");
        else if (replayed < loaded)
            problems.push_back(std::to_string(loaded - replayed) + " of " + std::to_string(loaded) +
                               " " + kind.m_Name + " are not found by a replay");
    }
}

void CollectXmlError(void* context, xmlErrorPtr error) {
    auto* errors = static_cast<std::vector<std::string>*>(context);
    if (error == nullptr || error->level < XML_ERR_ERROR || errors->size() >= 5)
        return;
    std::string message = error->message != nullptr ? error->message : "error";
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    errors->push_back(std::to_string(error->line) + ":" + std::to_string(error->int2) +
                      ": not well-formed XML: " + message);
}

void CheckWellFormed(const std::string& bytes, std::vector<std::string>& problems) {
    std::vector<std::string> errors;
    xmlSetStructuredErrorFunc(&errors, CollectXmlError);
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "trace", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOWARNING);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (doc != nullptr)
        xmlFreeDoc(doc);
    problems.insert(problems.end(), errors.begin(), errors.end());
}

int CheckOne(const std::string& trace) {
    std::error_code ec;
    if (!fs::is_regular_file(trace, ec)) {
        std::cerr << trace << ": no such trace file\n";
        return kExitRefused;
    }
    const std::string bytes = ReadBytes(trace);
    std::vector<std::string> problems;
    CheckFraming(bytes, problems);
    CheckLoading(fs::absolute(trace), bytes, problems);
    CheckWellFormed(bytes, problems);
    if (problems.empty()) {
        std::cout << trace << ": ok\n";
        return kExitDone;
    }
    for (const std::string& problem : problems)
        std::cout << trace << (std::isdigit(static_cast<unsigned char>(problem[0])) ? ":" : ": ")
                  << problem << '\n';
    return kExitBadInput;
}

int RunCheck(const CliContext& context, const std::vector<std::string>& traces) {
    context.AttachedToolDir();
    int status = kExitDone;
    for (const std::string& trace : traces)
        status = std::max(status, CheckOne(trace));
    xmlCleanupParser();
    return status;
}

} // namespace

void AddCheckCommands(CLI::App& app, CliContext& context) {
    auto* check =
        app.add_subcommand("check", "report what is wrong with stored traces (exit 0 when clean)");
    auto traces = std::make_shared<std::vector<std::string>>();
    check->add_option("TRACE", *traces, "trace files")->required();
    check->callback([&context, traces] {
        context.m_Action = [&context, traces] { return RunCheck(context, *traces); };
    });
}

} // namespace cli
