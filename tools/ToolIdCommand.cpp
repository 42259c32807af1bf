// sesmark tool-id [--serial S [--major M --minor N --cd C]]: writes the tool
// identity file "InfoTool.xml" (InfoOutilXML) and shows it.
#include "Commands.h"
#include "Common.h"
#include "ShownText.h"

#include <sesmark/InfoOutilXML.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {

namespace {

struct ToolIdArgs {
    std::string m_Serial, m_Major, m_Minor, m_Cd;
    // Which of the four were given (an empty value counts as given).
    bool m_HasSerial = false, m_HasMajor = false, m_HasMinor = false, m_HasCd = false;
};

// The preserved-files directory as the library reads it from SETUP.CAD: the
// first line "PathPreservedFiles=..." (blanks before the key allowed), its
// value without trailing blanks, tabs or carriage return; "" without one.
std::string PreservedFilesDirectory(const std::string& toolDir) {
    std::ifstream in(toolDir + "SETUP.CAD", std::ios::binary);
    const std::string key = "PathPreservedFiles=";
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, key.size(), key) != 0)
            continue;
        std::string value = line.substr(first + key.size());
        const auto last = value.find_last_not_of(" \t\r");
        value.resize(last == std::string::npos ? 0 : last + 1);
        return value;
    }
    return std::string();
}

std::string Latin1Option(const char* name, const std::string& value) {
    std::string bytes;
    if (!Utf8ToTraceText(value, bytes))
        throw CliError(kExitBadInput, std::string(name) + ": \"" + value +
                                          "\" cannot be written in ISO-8859-1 or Windows-1252");
    return bytes;
}

int RunToolId(const CliContext& context, const ToolIdArgs& args) {
    const bool serial = args.m_HasSerial;
    const bool versions = args.m_HasMajor && args.m_HasMinor && args.m_HasCd;
    const bool anyVersion = args.m_HasMajor || args.m_HasMinor || args.m_HasCd;
    if (anyVersion && !(serial && versions))
        throw CliError(kExitBadInput,
                       "give no option, --serial alone, or all of --serial, --major, --minor and "
                       "--cd");
    const std::string serialText = Latin1Option("--serial", args.m_Serial);
    const std::string major = Latin1Option("--major", args.m_Major);
    const std::string minor = Latin1Option("--minor", args.m_Minor);
    const std::string cd = Latin1Option("--cd", args.m_Cd);
    const std::string toolDir = context.AttachedToolDir();

    // The library writes nothing, and says nothing, when the file cannot be
    // opened; find that out before, so an old file is never shown as new.
    const fs::path path = PreservedFilesDirectory(toolDir) + "InfoTool.xml";
    std::error_code ec;
    const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const bool writable = fs::exists(path, ec) ? ::access(path.c_str(), W_OK) == 0
                                               : ::access(directory.c_str(), W_OK) == 0;
    if (!writable)
        throw CliError(kExitRefused, path.string() + ": cannot be written");

    InfoOutilXML tool;
    if (versions)
        tool.setValue(serialText, major, minor, cd);
    else if (serial)
        tool.setValue(serialText);
    else
        tool.setValue();

    std::cout << ShownPath(path.string()) << '\n' << TraceTextToUtf8(ReadBytes(path));
    return kExitDone;
}

} // namespace

void AddToolIdCommands(CLI::App& app, CliContext& context) {
    auto* toolId = app.add_subcommand(
        "tool-id", "write the tool identity file InfoTool.xml and show it (no option: the "
                   "values of the tool itself)");
    auto args = std::make_shared<ToolIdArgs>();
    auto* serial =
        toolId->add_option("--serial", args->m_Serial, "serial number (cut to 10 characters)");
    auto* major = toolId->add_option("--major", args->m_Major, "major software version (cut to 5)");
    auto* minor = toolId->add_option("--minor", args->m_Minor, "minor software version (cut to 5)");
    auto* cd = toolId->add_option("--cd", args->m_Cd, "software CD version (cut to 256)");
    toolId->callback([&context, args, serial, major, minor, cd] {
        args->m_HasSerial = serial->count() > 0;
        args->m_HasMajor = major->count() > 0;
        args->m_HasMinor = minor->count() > 0;
        args->m_HasCd = cd->count() > 0;
        context.m_Action = [&context, args] { return RunToolId(context, *args); };
    });
}

} // namespace cli
