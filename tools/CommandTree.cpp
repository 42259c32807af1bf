#include "CommandTree.h"

#include "CliDocs.h"
#include "LoadedLibrary.h"

#include <sesmark/host.h>

#include <filesystem>

namespace cli {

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

void BuildCommandTree(CLI::App& app, CliContext& context) {
    app.name("sesmark");
    app.description("sesmark: diagnostic session traces, recorded, replayed, printed and checked "
                    "through libsesmark");
    app.require_subcommand(1);
    app.fallthrough();
    // Inherited by every command made after it.
    app.set_help_flag("-h,--help", "show this help and exit");
    app.add_option("--tool-dir", context.m_ToolDirOption,
                   "tool directory (default: $ZOLVANE_DIR, else the library's default)");
    AddInitCommands(app, context);
    AddRecordCommands(app, context);
    AddReplayCommands(app, context);
    AddPrintCommands(app, context);
    AddStoreCommands(app, context);
    AddCheckCommands(app, context);
    AddExportCommands(app, context);
    AddVinEntryCommands(app, context);
    AddPdvCommands(app, context);
    AddToolIdCommands(app, context);
    AddArchiveCommands(app, context);
    AddHelpCommands(app, context);
    app.set_version_flag("--version", VersionText,
                         "show the versions of the command and of the library loaded");
    DocumentCommands(app);
}

std::string ChosenCommand(const CLI::App& app) {
    std::string words;
    for (const CLI::App* level = &app;;) {
        const std::vector<CLI::App*> chosen = level->get_subcommands();
        if (chosen.empty())
            return words;
        level = chosen.front();
        words += (words.empty() ? "" : " ") + level->get_name();
    }
}

} // namespace cli
