// sesmark vin-entry: the library's vehicle identification window (SaisieVINKM).
#include "Commands.h"
#include "Common.h"
#include "ShownText.h"

#include <sesmark/forms.h>
#include <sesmark/sesmark.h>

#include <iostream>
#include <unistd.h>

namespace cli {

namespace {

// Parsing fills one shared set of arguments and stores an action in the context; main runs that
// action after parsing succeeds, and it shows the window, prints the values and returns the exit
// status.
struct VinEntryArgs {
    std::string m_Vin, m_Km, m_Dam;
    bool m_VinKmOnly = false;
    bool m_Optional = false;
};

int RunVinEntry(const CliContext& context, VinEntryArgs args) {
    context.AttachedToolDir();
    ChooseFormFrontEnd();
    const int accepted =
        SaisieVINKM(args.m_Vin, args.m_Km, args.m_Dam,
                    args.m_VinKmOnly ? SAISIE_VIN_KM : SAISIE_VIN_KM_DAM, args.m_Optional ? 0 : 1);
    std::cout << "VIN=" << ShownText(args.m_Vin) << "\nKM=" << ShownText(args.m_Km)
              << "\nDAM=" << ShownText(args.m_Dam) << '\n'
              << (accepted == 1 ? "accepted" : "not accepted") << '\n';
    return accepted == 1 ? kExitDone : kExitNoMatch;
}

} // namespace

void AddVinEntryCommands(CLI::App& app, CliContext& context) {
    auto* entry = app.add_subcommand(
        "vin-entry", "the vehicle identification window (VIN, mileage, first-registration date)");
    // The options write into these fields after this function has returned; the callback's shared
    // pointer keeps them alive until then.
    auto args = std::make_shared<VinEntryArgs>();
    entry->add_option("--vin", args->m_Vin, "VIN shown at the start");
    entry->add_option("--km", args->m_Km, "mileage shown at the start");
    entry->add_option("--dam", args->m_Dam, "first-registration date shown at the start");
    entry->add_flag("--vin-km-only", args->m_VinKmOnly, "ask for the VIN and mileage only");
    entry->add_flag("--optional", args->m_Optional, "accept Enter on an incomplete entry");
    entry->callback([&context, args] {
        context.m_Action = [&context, args] { return RunVinEntry(context, *args); };
    });
}

} // namespace cli
