// sesmark memo delete SLOT; sesmark vehicle get TRACE; sesmark vehicle set TRACE ...
#include "Commands.h"
#include "Common.h"

#include <sesmark/sesmark.h>

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace cli {

namespace {

int RunMemoDelete(const CliContext& context, const std::string& slotText) {
    const int slot = ParseSlot(slotText);
    context.AttachedToolDir();
    if (DeleteTrace(slot) != 0)
        throw CliError(kExitRefused, "memo slot " + slotText + ": no trace to delete");
    std::cout << "memo slot " << slot << " deleted\n";
    return kExitDone;
}

void RequireFile(const std::string& trace) {
    std::error_code ec;
    if (!fs::is_regular_file(trace, ec))
        throw CliError(kExitRefused, trace + ": no such trace file");
}

int RunVehicleGet(const CliContext& context, const std::string& trace) {
    context.AttachedToolDir();
    RequireFile(trace);
    std::string type, dam, vin, km;
    if (GetTraceInfoVehicule(trace, type, dam, vin, km) != 1)
        throw CliError(kExitRefused, trace + ": cannot be read");
    std::cout << "type: " << Latin1ToUtf8(type) << "\nVIN:  " << Latin1ToUtf8(vin)
              << "\nkm:   " << Latin1ToUtf8(km) << "\nDAM:  " << Latin1ToUtf8(dam) << '\n';
    return kExitDone;
}

int RunVehicleSet(const CliContext& context, const std::string& trace, const std::string& vin,
                  const std::string& km, const std::string& dam) {
    context.AttachedToolDir();
    RequireFile(trace);
    // The rewrite keeps the vehicle block's length only with values that fit
    // their 30-character fields.
    for (const auto& [name, value] : {std::pair{"--vin", vin}, {"--km", km}, {"--dam", dam}})
        if (value.size() > 30)
            throw CliError(kExitBadInput, std::string(name) + ": longer than 30 characters");
    if (SetTraceInfoVehicule(trace, vin, dam, km) != 1)
        throw CliError(kExitRefused, trace + ": the vehicle data could not be rewritten");
    std::cout << trace << ": vehicle data rewritten\n";
    return kExitDone;
}

} // namespace

void AddStoreCommands(CLI::App& app, CliContext& context) {
    auto* memo = app.add_subcommand("memo", "memo slots");
    memo->require_subcommand(1);
    auto* del = memo->add_subcommand("delete", "delete a memo slot and its data-set file");
    auto slot = std::make_shared<std::string>();
    del->add_option("SLOT", *slot, "the memo slot number")->required();
    del->callback([&context, slot] {
        context.m_Action = [&context, slot] { return RunMemoDelete(context, *slot); };
    });

    auto* vehicle = app.add_subcommand("vehicle", "vehicle data of a stored trace");
    vehicle->require_subcommand(1);
    auto* get = vehicle->add_subcommand("get", "show the vehicle data of a trace");
    auto getTrace = std::make_shared<std::string>();
    get->add_option("TRACE", *getTrace, "the trace file")->required();
    get->callback([&context, getTrace] {
        context.m_Action = [&context, getTrace] { return RunVehicleGet(context, *getTrace); };
    });

    struct SetArgs {
        std::string m_Trace, m_Vin, m_Km, m_Dam;
    };
    auto args = std::make_shared<SetArgs>();
    auto* set =
        vehicle->add_subcommand("set", "rewrite the VIN, mileage and first-registration date");
    set->add_option("TRACE", args->m_Trace, "the trace file")->required();
    set->add_option("--vin", args->m_Vin, "vehicle identification number")->required();
    set->add_option("--km", args->m_Km, "mileage")->required();
    set->add_option("--dam", args->m_Dam, "first-registration date")->required();
    set->callback([&context, args] {
        context.m_Action = [&context, args] {
            return RunVehicleSet(context, args->m_Trace, args->m_Vin, args->m_Km, args->m_Dam);
        };
    });
}

} // namespace cli
