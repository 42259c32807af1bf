// sesmark: records, replays, prints and checks diagnostic session traces
// through the exported interface of libsesmark, as a host tool does.
#include "CliDocs.h"
#include "Commands.h"
#include "Common.h"
#include "LoadedLibrary.h"
#include "ReaderOutput.h"
#include "SignalCleanup.h"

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

namespace {

// --version: the command's version, the library's version and the file and
// SONAME of the library actually loaded.
std::string VersionText() {
    const LoadedLibrary library =
        FindLoadedLibrary(reinterpret_cast<const void*>(&sesmark::LibraryVersion));
    std::string text = "sesmark " SESMARK_CLI_VERSION "\nlibsesmark " + sesmark::LibraryVersion();
    if (!library.m_Soname.empty())
        text += " (SONAME " + library.m_Soname + ")";
    if (!library.m_Path.empty())
        text +=
            "\nloaded from " + std::filesystem::path(library.m_Path).lexically_normal().string();
    return text;
}

} // namespace

} // namespace cli

int main(int argc, char** argv) {
    cli::SignalCleanup::Install();
    CLI::App app{"sesmark: diagnostic session traces, recorded, replayed, printed and checked "
                 "through libsesmark",
                 "sesmark"};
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
    cli::AddExportCommands(app, context);
    cli::AddVinEntryCommands(app, context);
    cli::AddPdvCommands(app, context);
    cli::AddToolIdCommands(app, context);
    cli::AddArchiveCommands(app, context);
    cli::AddHelpCommands(app, context);
    app.set_version_flag("--version", cli::VersionText,
                         "show the versions of the command and of the library loaded");
    cli::DocumentCommands(app);
    // A mistyped command gets a suggestion, not "a subcommand is required".
    if (const std::string unknown =
            cli::UnknownCommandMessage(app, std::vector<std::string>(argv + 1, argv + argc));
        !unknown.empty()) {
        std::cerr << "sesmark: " << unknown << '\n';
        return cli::kExitBadInput;
    }
    // Help and version texts count as output too: one that could not be
    // written (a full disk) is a failure, not exit 0.
    const auto finished = [](int status) {
        try {
            cli::FinishStandardOutput();
        } catch (const cli::CliError& e) {
            std::cerr << "sesmark: " << e.what() << '\n';
            return e.Status();
        }
        return status;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return finished(app.exit(e));
    } catch (const CLI::CallForAllHelp& e) {
        return finished(app.exit(e));
    } catch (const CLI::CallForVersion& e) {
        return finished(app.exit(e));
    } catch (const CLI::ParseError& e) {
        std::cerr << "sesmark: " << e.what()
                  << "\nRun \"sesmark help\" (or COMMAND --help) for more information.\n";
        return cli::kExitBadInput;
    }
    try {
        if (!context.m_Action)
            return cli::kExitBadInput;
        const int status = context.m_Action();
        // Whatever the command: output that could not be written is a failure.
        cli::FinishStandardOutput();
        return status;
    } catch (const cli::CliError& e) {
        std::cerr << "sesmark: " << e.what() << '\n';
        return e.Status();
    } catch (const std::exception& e) {
        std::cerr << "sesmark: " << e.what() << '\n';
        return cli::kExitRefused;
    }
}
