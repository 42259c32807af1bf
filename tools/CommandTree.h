// The whole command tree of sesmark: its commands, options and help texts. main
// parses the arguments with it and then runs the action the chosen command left
// in the context; the argument fuzz target parses with it and runs nothing.
#pragma once

#include "Commands.h"

#include <CLI/CLI.hpp>

namespace cli {

// Sets up `app` as the sesmark command: name, description, --tool-dir,
// --version, every command group and their help texts. Parsing only fills
// `context` (options, and the chosen command's action); nothing is run.
void BuildCommandTree(CLI::App& app, CliContext& context);

// The command chosen by the parsed arguments, its words joined by blanks
// ("list", "memo delete"); "" when none was.
std::string ChosenCommand(const CLI::App& app);

} // namespace cli
