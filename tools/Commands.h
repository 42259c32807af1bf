// The command groups of the sesmark command-line host. Each group adds its
// sub-commands to the application; the chosen sub-command leaves its action in
// the context, which main runs after parsing.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

namespace cli {

struct CliContext {
    std::string m_ToolDirOption; // --tool-dir as given
    std::function<int()> m_Action;

    // The tool directory (option, ZOLVANE_DIR, library default), ending with "/".
    std::string ToolDir() const;
    // The tool directory, with the library attached to it; CliError(1) when it
    // has no SETUP.CAD (run "sesmark init" first).
    std::string AttachedToolDir() const;
};

void AddInitCommands(CLI::App& app, CliContext& context);     // init
void AddRecordCommands(CLI::App& app, CliContext& context);   // record, demo
void AddReplayCommands(CLI::App& app, CliContext& context);   // replay
void AddPrintCommands(CLI::App& app, CliContext& context);    // print, list
void AddStoreCommands(CLI::App& app, CliContext& context);    // memo, vehicle
void AddCheckCommands(CLI::App& app, CliContext& context);    // check
void AddExportCommands(CLI::App& app, CliContext& context);   // export
void AddVinEntryCommands(CLI::App& app, CliContext& context); // vin-entry
void AddPdvCommands(CLI::App& app, CliContext& context);      // pdv show, set, form, apply
void AddToolIdCommands(CLI::App& app, CliContext& context);   // tool-id
void AddArchiveCommands(CLI::App& app, CliContext& context);  // archive add, search, stats, ...
void AddHelpCommands(CLI::App& app, CliContext& context);     // help

// Used by demo: creates the tool directory's files that are missing and
// returns the names of those it wrote.
std::vector<std::string> InitToolDirectory(const std::string& toolDir);
// Used by demo: runs the text report of a memo slot or of a trace file.
int PrintReport(const std::string& toolDir, const std::string& target, const std::string& html);
// The same, as JSON when json is set and html is empty.
int PrintReport(const std::string& toolDir, const std::string& target, const std::string& html,
                bool json, bool support = false);
// Used by demo: lists the history and memo slots.
int ListSlots(const std::string& toolDir, const std::string& vin, bool json);

} // namespace cli
