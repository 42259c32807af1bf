// sesmark: records, replays, prints and checks diagnostic session traces
// through the exported interface of libsesmark, as a host tool does.
#include "CliDocs.h"
#include "CommandTree.h"
#include "Common.h"
#include "ReaderOutput.h"
#include "ShownText.h"
#include "SignalCleanup.h"

#include <sesmark/host.h>

#include <iostream>

int main(int argc, char** argv) {
    cli::SignalCleanup::Install();
    cli::WidenOutputPipe();
    CLI::App app;
    cli::CliContext context;
    cli::BuildCommandTree(app, context);
    // A mistyped command gets a suggestion, not "a subcommand is required".
    if (const std::string unknown =
            cli::UnknownCommandMessage(app, std::vector<std::string>(argv + 1, argv + argc));
        !unknown.empty()) {
        std::cerr << "sesmark: " << cli::ShownMessage(unknown) << '\n';
        return cli::kExitBadInput;
    }
    // Help and version texts count as output too: one that could not be
    // written (a full disk) is a failure, not exit 0.
    const auto finished = [](int status) {
        try {
            cli::FinishStandardOutput();
        } catch (const cli::CliError& e) {
            std::cerr << "sesmark: " << cli::ShownMessage(e.what()) << '\n';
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
        std::cerr << "sesmark: "
                  << cli::ShownMessage(cli::ParserMessage(e, cli::ChosenCommand(app))) << '\n';
        return cli::kExitBadInput;
    }
    context.m_Command = cli::ChosenCommand(app);
    try {
        if (!context.m_Action)
            return cli::kExitBadInput;
        std::string lastFailure;
        const unsigned long failedBefore = sesmark::FailedFileChanges(lastFailure);
        int status = context.m_Action();
        // A change to a file that the library could not make (a settings
        // write, a memo copy, the tool identity file, ...) fails the command,
        // even where the library's own call returns nothing or goes on.
        if (sesmark::FailedFileChanges(lastFailure) != failedBefore && status == cli::kExitDone) {
            std::cerr << "sesmark: " << cli::ShownMessage(lastFailure) << '\n';
            status = cli::kExitRefused;
        }
        // Whatever the command: output that could not be written is a failure.
        cli::FinishStandardOutput();
        return status;
    } catch (const cli::CliError& e) {
        std::cerr << "sesmark: " << cli::ShownMessage(e.what()) << '\n';
        return e.Status();
    } catch (const std::exception& e) {
        std::cerr << "sesmark: " << cli::ShownMessage(e.what()) << '\n';
        return cli::kExitRefused;
    }
}
