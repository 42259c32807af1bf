// sesmark record SCRIPT... and sesmark demo.
#include "Commands.h"
#include "Common.h"
#include "ScriptRunner.h"
#include "ShownText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace cli {

namespace {

// The data-set card (type 106) copies the file its attribute 32 names into
// the history; a file that is not there would leave the trace naming a copy
// that was never made. Such a line is bad input, found before any call, like
// a malformed one. Names are taken from the script's directory, where the
// script runs.
void RequireDataSetFiles(const CheckedScript& script, const fs::path& home) {
    constexpr std::int64_t kCard = 2, kParam = 3, kDataSetCard = 106, kDataSetFile = 32;
    std::int64_t openCard = -1;
    for (const ScriptCall& call : script.m_Calls) {
        if (call.m_Name != "Store" || call.m_Numbers.size() < 2 || call.m_Texts.empty())
            continue;
        const std::int64_t kind = call.m_Numbers[0], number = call.m_Numbers[1];
        const std::string& text = call.m_Texts[0];
        if (kind == kCard && text == "DEBUT")
            openCard = number;
        else if (kind == kCard && text == "FIN")
            openCard = -1;
        else if (kind == kParam && number == kDataSetFile && openCard == kDataSetCard &&
                 !text.empty()) {
            std::error_code ec;
            if (!fs::is_regular_file(home / text, ec))
                throw CliError(kExitBadInput, script.m_Name + ":" + std::to_string(call.m_Line) +
                                                  ": data-set file \"" + text + "\" not found (" +
                                                  (home / text).lexically_normal().string() + ")");
        }
    }
}

// Reads and checks a whole script file; "-" reads standard input.
CheckedScript CheckScriptFile(const std::string& script, ScriptEncoding encoding) {
    if (script == "-") {
        CheckedScript checked = ScriptRunner::Check(std::cin, "<stdin>", encoding);
        std::error_code ec;
        RequireDataSetFiles(checked, fs::current_path(ec));
        return checked;
    }
    // Only a file is read: a directory is a mistake of the command line, and
    // a FIFO or a device would be waited on ("-" reads standard input).
    std::error_code ec;
    const fs::file_status status = fs::status(script, ec);
    if (fs::is_directory(status))
        throw CliError(kExitBadInput, script + ": is a directory, not a session script");
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw CliError(kExitBadInput,
                       script + ": is not a regular file (give \"-\" to read standard input)");
    std::ifstream in(script, std::ios::binary);
    if (!in)
        throw CliError(kExitRefused, script + ": cannot be read");
    CheckedScript checked = ScriptRunner::Check(in, script, encoding);
    checked.m_Path = script;
    RequireDataSetFiles(checked, fs::absolute(script, ec).parent_path());
    return checked;
}

// Runs a checked script from its own directory, so that the files it names
// (data-set files) are found beside it; standard input from the current one.
void RunCheckedScript(ScriptRunner& runner, const CheckedScript& script) {
    for (const std::string& warning : script.m_Warnings)
        std::cerr << "sesmark: warning: " << ShownMessage(warning) << '\n';
    if (script.m_Path.empty()) {
        runner.Run(script);
        return;
    }
    std::error_code ec;
    const fs::path before = fs::current_path(ec);
    const fs::path home = fs::absolute(script.m_Path, ec).parent_path();
    fs::current_path(home, ec);
    try {
        runner.Run(script);
    } catch (...) {
        fs::current_path(before, ec);
        throw;
    }
    fs::current_path(before, ec);
}

// A setup that names no history directory makes the library record into
// "Not found"-prefixed files of the working directory: refused up front.
void RequireHistoryDirectory(const std::string& toolDir) {
    const ToolPaths paths = ReadToolPaths(toolDir);
    if (paths.m_Histo.empty())
        throw CliError(kExitRefused, toolDir + "SETUP.CAD: names no history directory "
                                               "(PathTraceHistorise=); nothing recorded");
    if (paths.m_Memo.empty())
        std::cerr << "sesmark: warning: " << ShownPath(toolDir)
                  << "SETUP.CAD names no memo directory (PathTraceMemorise=): memo copies "
                     "would land in \"Not found\" files\n";
}

int RunRecord(const CliContext& context, const std::vector<std::string>& scripts, bool latin1) {
    // Every script is read and checked before the first call: a bad line in
    // any of them records nothing.
    std::vector<CheckedScript> checked;
    for (const std::string& script : scripts)
        checked.push_back(
            CheckScriptFile(script, latin1 ? ScriptEncoding::Latin1 : ScriptEncoding::Utf8));
    RequireHistoryDirectory(context.AttachedToolDir());
    ScriptRunner runner(std::cout, std::cerr);
    for (const CheckedScript& script : checked)
        RunCheckedScript(runner, script);
    return kExitDone;
}

// The bundled demo scripts: installed beside the executable
// ("<prefix>/share/sesmark/demo"), else the source tree's data/demo.
fs::path DemoDirectory() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = self.parent_path().parent_path() / "share/sesmark/demo";
        if (fs::is_directory(installed, ec))
            return installed;
    }
    return fs::path(SESMARK_CLI_SOURCE_DATA) / "demo";
}

int FirstFreeMemoSlot(const std::string& toolDir) {
    const ToolPaths paths = ReadToolPaths(toolDir);
    std::error_code ec;
    int slot = 1;
    while (fs::exists(paths.m_Memo + "traceS" + std::to_string(slot) + ".xml", ec))
        ++slot;
    return slot;
}

int RunDemo(const CliContext& context) {
    const std::string toolDir = context.ToolDir();
    std::error_code ec;
    if (!fs::exists(toolDir + "SETUP.CAD", ec)) {
        std::cout << "== sesmark init " << ShownPath(toolDir) << '\n';
        for (const std::string& name : InitToolDirectory(toolDir))
            std::cout << "  created " << name << '\n';
    }
    RequireHistoryDirectory(context.AttachedToolDir());

    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(DemoDirectory(), ec))
        if (entry.path().extension() == ".session")
            scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    if (scripts.empty())
        throw CliError(kExitRefused, DemoDirectory().string() + ": no demo session scripts");

    std::vector<CheckedScript> checked;
    for (const fs::path& script : scripts)
        checked.push_back(CheckScriptFile(script.string(), ScriptEncoding::Utf8));
    ScriptRunner runner(std::cout, std::cerr);
    runner.SetMemoSlot(FirstFreeMemoSlot(toolDir));
    for (const CheckedScript& script : checked) {
        std::cout << "\n== sesmark record " << ShownPath(script.m_Name) << '\n';
        RunCheckedScript(runner, script);
    }
    if (runner.MemoSlots().empty())
        throw CliError(kExitRefused, "the demo sessions memorised nothing");
    const std::string slot = std::to_string(runner.MemoSlots().front());
    std::cout << "\n== sesmark print " << slot << '\n';
    PrintReport(toolDir, slot, std::string());
    std::cout << "\n== sesmark list\n";
    ListSlots(toolDir, std::string(), false);
    return kExitDone;
}

} // namespace

void AddRecordCommands(CLI::App& app, CliContext& context) {
    auto* record = app.add_subcommand(
        "record", "check session scripts whole, then run them through the library; prints the "
                  "path of each trace written");
    auto scripts = std::make_shared<std::vector<std::string>>();
    record->add_option("SCRIPT", *scripts, "session scripts (\"-\": standard input)")->required();
    auto latin1 = std::make_shared<bool>(false);
    record->add_flag("--latin1", *latin1,
                     "the scripts are ISO-8859-1: take their bytes as they are (default: UTF-8, "
                     "converted to ISO-8859-1)");
    record->callback([&context, scripts, latin1] {
        context.m_Action = [&context, scripts, latin1] {
            return RunRecord(context, *scripts, *latin1);
        };
    });

    auto* demo = app.add_subcommand(
        "demo", "record the sample sessions, memorise one, print it and list the traces");
    demo->callback([&context] { context.m_Action = [&context] { return RunDemo(context); }; });
}

} // namespace cli
