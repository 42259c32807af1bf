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
    std::string m_Command;       // the command chosen ("list", "memo delete"), for messages
    std::function<int()> m_Action;

    // The tool directory (option, ZOLVANE_DIR, library default), ending with "/".
    std::string ToolDir() const;
    // Whether the tool directory holds a SETUP.CAD.
    bool HasToolDir() const;
    // The tool directory, with the library attached to it, for the commands
    // that work on its slots, recordings and settings; CliError(2) naming the
    // command when it has no SETUP.CAD.
    std::string AttachedToolDir() const;
    // For the commands that read or edit a trace given by its path: the
    // library attached to the tool directory when there is one, else to none
    // (the library then keeps its setup's defaults and writes nothing there).
    // Returns the tool directory, or "" when there is none.
    std::string ReadingToolDir() const;
    // CliError(2): the command needs a tool directory and there is none; says
    // why (no SETUP.CAD, not a directory) and how to make one.
    // `what` says for what, when the command needs it only sometimes ("a memo
    // slot").
    [[noreturn]] void NeedToolDir(const std::string& what) const;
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
// With tsv, one line a slot of tab-separated fields under a header line.
int ListSlots(const std::string& toolDir, const std::string& vin, bool json, bool tsv = false);

} // namespace cli
