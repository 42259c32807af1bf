// sesmark help [COMMAND...] [--man] [--markdown] [--completion SHELL]: the
// help of the command or of one sub-command, the man page, the Markdown
// reference and the completion scripts.
#include "CliDocs.h"
#include "Commands.h"
#include "Common.h"

#include <iostream>

namespace cli {

namespace {

struct HelpArgs {
    std::vector<std::string> m_Words;
    bool m_Man = false;
    bool m_Markdown = false;
    std::string m_Shell;
};

int RunHelp(CLI::App& app, const HelpArgs& args) {
    if (args.m_Man) {
        std::cout << ManPage(app);
        return kExitDone;
    }
    if (args.m_Markdown) {
        std::cout << MarkdownPage(app);
        return kExitDone;
    }
    if (!args.m_Shell.empty()) {
        const std::string script = CompletionScript(app, args.m_Shell);
        if (script.empty())
            throw CliError(kExitBadInput,
                           "--completion: \"" + args.m_Shell + "\": give bash or zsh");
        std::cout << script;
        return kExitDone;
    }
    CLI::App* command = FindCommand(app, args.m_Words);
    if (command == nullptr) {
        const std::string message = UnknownCommandMessage(app, args.m_Words);
        throw CliError(kExitBadInput, message.empty() ? "no such command" : message);
    }
    // The help of the command named, not of "help" itself (the command that
    // was parsed).
    std::string name = "sesmark";
    for (const std::string& word : args.m_Words)
        name += " " + word;
    std::cout << command->get_formatter()->make_help(command, name, CLI::AppFormatMode::Normal);
    return kExitDone;
}

} // namespace

void AddHelpCommands(CLI::App& app, CliContext& context) {
    auto* help = app.add_subcommand("help", "the help of the command or of one of its commands");
    auto args = std::make_shared<HelpArgs>();
    help->add_option("COMMAND", args->m_Words, "a command and its sub-command (\"vehicle set\")");
    help->add_flag("--man", args->m_Man, "write the manual page sesmark(1) (roff)");
    help->add_flag("--markdown", args->m_Markdown,
                   "write the command reference in Markdown (docs/cli.md)");
    help->add_option("--completion", args->m_Shell, "write the completion script for bash or zsh");
    help->callback([&app, &context, args] {
        context.m_Action = [&app, args] { return RunHelp(app, *args); };
    });
}

} // namespace cli
