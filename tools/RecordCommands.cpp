// sesmark record SCRIPT... and sesmark demo.
#include "Commands.h"
#include "Common.h"
#include "ScriptRunner.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace cli {

namespace {

// Runs a script file from its own directory, so that the files it names
// (data-set files) are found beside it; "-" reads standard input.
void RunScriptFile(ScriptRunner& runner, const std::string& script) {
    if (script == "-") {
        runner.Run(std::cin, "<stdin>");
        return;
    }
    std::ifstream in(script, std::ios::binary);
    if (!in)
        throw CliError(kExitRefused, script + ": cannot be read");
    std::error_code ec;
    const fs::path before = fs::current_path(ec);
    const fs::path home = fs::absolute(script, ec).parent_path();
    fs::current_path(home, ec);
    try {
        runner.Run(in, script);
    } catch (...) {
        fs::current_path(before, ec);
        throw;
    }
    fs::current_path(before, ec);
}

int RunRecord(const CliContext& context, const std::vector<std::string>& scripts) {
    context.AttachedToolDir();
    ScriptRunner runner(std::cout);
    for (const std::string& script : scripts)
        RunScriptFile(runner, script);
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
        std::cout << "== sesmark init " << toolDir << '\n';
        for (const std::string& name : InitToolDirectory(toolDir))
            std::cout << "  created " << name << '\n';
    }
    context.AttachedToolDir();

    std::vector<fs::path> scripts;
    for (const auto& entry : fs::directory_iterator(DemoDirectory(), ec))
        if (entry.path().extension() == ".session")
            scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    if (scripts.empty())
        throw CliError(kExitRefused, DemoDirectory().string() + ": no demo session scripts");

    ScriptRunner runner(std::cout);
    runner.SetMemoSlot(FirstFreeMemoSlot(toolDir));
    for (const fs::path& script : scripts) {
        std::cout << "\n== sesmark record " << script.string() << '\n';
        RunScriptFile(runner, script.string());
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
        "record", "run session scripts through the library; prints the path of each trace written");
    auto scripts = std::make_shared<std::vector<std::string>>();
    record->add_option("SCRIPT", *scripts, "session scripts (\"-\": standard input)")->required();
    record->callback([&context, scripts] {
        context.m_Action = [&context, scripts] { return RunRecord(context, *scripts); };
    });

    auto* demo = app.add_subcommand(
        "demo", "record the sample sessions, memorise one, print it and list the traces");
    demo->callback([&context] { context.m_Action = [&context] { return RunDemo(context); }; });
}

} // namespace cli
