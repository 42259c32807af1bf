// sesmark: records, replays, prints and checks diagnostic session traces
// through the exported interface of libsesmark, as a host tool does.
#include "Commands.h"
#include "Common.h"

#include <sesmark/host.h>

#include <filesystem>
#include <iostream>

namespace cli {

std::string CliContext::ToolDir() const {
    return ResolveToolDirectory(m_ToolDirOption);
}

std::string CliContext::AttachedToolDir() const {
    const std::string dir = ToolDir();
    std::error_code ec;
    if (!std::filesystem::exists(dir + "SETUP.CAD", ec))
        throw CliError(kExitRefused, dir +
                                         "SETUP.CAD: no such file (create the tool directory "
                                         "with \"sesmark init " +
                                         dir + "\")");
    AttachLibrary(dir);
    return dir;
}

} // namespace cli

int main(int argc, char** argv) {
    CLI::App app{"sesmark: diagnostic session traces, recorded, replayed, printed and checked "
                 "through libsesmark"};
    app.require_subcommand(1);
    app.fallthrough();
    cli::CliContext context;
    app.add_option("--tool-dir", context.m_ToolDirOption,
                   "tool directory (default: $ZOLVANE_DIR, else the library's default)");
    cli::AddInitCommands(app, context);
    cli::AddRecordCommands(app, context);
    cli::AddReplayCommands(app, context);
    cli::AddPrintCommands(app, context);
    cli::AddStoreCommands(app, context);
    cli::AddCheckCommands(app, context);
    cli::AddVinEntryCommands(app, context);
    cli::AddPdvCommands(app, context);
    cli::AddToolIdCommands(app, context);
    cli::AddArchiveCommands(app, context);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "sesmark: " << e.what() << "\nRun with --help for more information.\n";
        return cli::kExitBadInput;
    }
    try {
        return context.m_Action ? context.m_Action() : cli::kExitBadInput;
    } catch (const cli::CliError& e) {
        std::cerr << "sesmark: " << e.what() << '\n';
        return e.Status();
    } catch (const std::exception& e) {
        std::cerr << "sesmark: " << e.what() << '\n';
        return cli::kExitRefused;
    }
}
