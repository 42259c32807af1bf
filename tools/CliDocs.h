// What the sesmark command tells about itself, from one table and the parsed
// command tree: each sub-command's environment variables and examples (its
// --help footer), the exit status table, "did you mean" for a mistyped
// command, the man page sesmark(1) and the bash and zsh completion scripts.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace cli {

// Puts the environment variables and examples of every sub-command, and the
// exit status table on the top level, into their --help footers.
void DocumentCommands(CLI::App& app);

// The sub-command that `words` name ("vehicle", "set"), nullptr when a word
// names none.
CLI::App* FindCommand(CLI::App& app, const std::vector<std::string>& words);

// "" when the sub-command words of `args` (the command line without the
// program name) are known; else the message for the first unknown one, with
// the closest known name when one is near ("lst": did you mean "list"?), or,
// when a command is missing ("sesmark vehicle"), the ones that may follow.
std::string UnknownCommandMessage(CLI::App& app, const std::vector<std::string>& args);

// A parse error of CLI11 in the command's own words ("TARGET is missing",
// "--vin needs a value", "unexpected argument \"b\""), with where to read
// the usage of the command parsed (`path`, "" for the top level).
std::string ParserMessage(const CLI::ParseError& error, const std::string& path);

// The man page sesmark(1) in roff.
std::string ManPage(CLI::App& app);

// The command reference in Markdown (docs/cli.md): the same facts as the man
// page, from the same table and tree.
std::string MarkdownPage(CLI::App& app);

// The completion script for "bash" or "zsh"; "" for another shell.
std::string CompletionScript(CLI::App& app, const std::string& shell);

} // namespace cli
