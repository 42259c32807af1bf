// sesmark memo delete SLOT; sesmark vehicle get TRACE; sesmark vehicle set TRACE
// [--vin V] [--km K] [--dam D] [--force] [--dry-run]
#include "Commands.h"
#include "Common.h"
#include "ReaderOutput.h"
#include "ShownText.h"
#include "ValueChecks.h"

#include <sesmark/sesmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace cli {

namespace {

int RunMemoDelete(const CliContext& context, const std::string& slotText) {
    const int slot = ParseSlot(slotText);
    const std::string toolDir = context.AttachedToolDir();
    if (slot == 0) {
        // Slot 0 is the copy "traceta.xml", which the library's DeleteTrace
        // does not know (it would look for "traceS0.xml").
        std::error_code ec;
        if (!fs::remove(ReadToolPaths(toolDir).m_Memo + "traceta.xml", ec) || ec)
            throw CliError(kExitRefused, "memo slot 0: no trace to delete");
        std::cout << "memo slot 0 deleted\n";
        return kExitDone;
    }
    if (DeleteTrace(slot) != 0)
        throw CliError(kExitRefused, "memo slot " + slotText + ": no trace to delete");
    std::cout << "memo slot " << slot << " deleted\n";
    return kExitDone;
}

int RunVehicleGet(const CliContext& context, const std::string& argument) {
    context.ReadingToolDir();
    const InputFile input(argument); // "-": standard input
    const std::string& trace = input.Path();
    RequireTraceAt(trace, argument == "-" ? "standard input" : argument);
    std::string type, dam, vin, km;
    if (GetTraceInfoVehicule(trace, type, dam, vin, km) != 1)
        throw CliError(kExitRefused, trace + ": cannot be read");
    std::cout << "type: " << ShownText(type) << "\nVIN:  " << ShownText(vin)
              << "\nkm:   " << ShownText(km) << "\nDAM:  " << ShownText(dam) << '\n';
    return kExitDone;
}

// The vehicle block of a trace's header, line by line (from "<VEHICLE" to
// "/>"); empty when the header has none. Reads no further than "</INFO>".
// The next line, of which at most 64 KiB are kept (no block line is nearly as
// long): a file without line ends never fills the memory.
bool NextLine(std::istream& in, std::string& line) {
    line.clear();
    bool any = false;
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        any = true;
        if (c == '\n')
            return true;
        if (line.size() < 64 * 1024)
            line.push_back(static_cast<char>(c));
    }
    return any;
}

std::vector<std::string> VehicleBlockLines(const std::string& trace) {
    std::ifstream in(trace, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (NextLine(in, line)) {
        if (lines.empty() && line.rfind("<VEHICLE", 0) != 0) {
            if (line == "</INFO>")
                break;
            continue;
        }
        lines.push_back(line);
        if (line == "/>")
            break;
    }
    return lines;
}

// The block as the library's rewrite leaves it: each VIN, DAM and KM line
// becomes the name behind 10 blanks (11 for KM), "=\"", the value extended
// with blanks to 30 characters and a closing double quote.
std::vector<std::string> RewrittenBlock(std::vector<std::string> lines, const std::string& vin,
                                        const std::string& dam, const std::string& km) {
    for (std::string& line : lines) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const auto first = line.find_first_not_of(' ');
        if (first >= eq)
            continue;
        const std::string name = TrimRight(line.substr(first, eq - first));
        const std::string* value = name == "VIN"   ? &vin
                                   : name == "DAM" ? &dam
                                   : name == "KM"  ? &km
                                                   : nullptr;
        if (value == nullptr)
            continue;
        std::string padded = *value;
        if (padded.size() < 30)
            padded.resize(30, ' ');
        line = std::string(name == "KM" ? 11 : 10, ' ') + name + "=\"" + padded + "\"";
    }
    return lines;
}

// The values of the VIN cards (type 11, tag VIN) and mileage cards (type 12,
// tag KM) of a trace's body, in file order.
struct CardValue {
    int m_Type;
    std::string m_Value;
};
std::vector<CardValue> VehicleCardValues(const std::string& trace) {
    std::ifstream in(trace, std::ios::binary);
    std::vector<CardValue> values;
    std::string line;
    int card = 0;
    while (NextLine(in, line)) {
        if (line.rfind("<CARD NAME=\"11\"", 0) == 0)
            card = 11;
        else if (line.rfind("<CARD NAME=\"12\"", 0) == 0)
            card = 12;
        else if (line.rfind("</CARD>", 0) == 0)
            card = 0;
        if (card == 0)
            continue;
        const std::string open = card == 11 ? "<ATTRIBUT NAME=\"VIN\">" : "<ATTRIBUT NAME=\"KM\">";
        const std::string close = "</ATTRIBUT>";
        if (line.rfind(open, 0) == 0 && line.size() >= open.size() + close.size() &&
            line.compare(line.size() - close.size(), close.size(), close) == 0)
            values.push_back(
                {card, line.substr(open.size(), line.size() - open.size() - close.size())});
    }
    return values;
}

struct VehicleSetArgs {
    std::string m_Trace;
    std::optional<std::string> m_Vin, m_Km, m_Dam;
    bool m_Force = false;
    bool m_DryRun = false;
};

// A given value in ISO-8859-1, checked: never a text that would damage the
// trace or outgrow its field; the vehicle entry window's rules unless forced.
std::string CheckedVehicleValue(const std::string& option, const std::string& text,
                                VehicleField field, bool force) {
    const std::string bytes = ArgumentToLatin1(option, text);
    if (const std::string problem = TraceTextProblem(bytes); !problem.empty())
        throw CliError(kExitBadInput, option + ": \"" + text + "\" " + problem);
    // The rewrite keeps the vehicle block's length only with values that fit
    // their 30-character fields.
    if (bytes.size() > 30)
        throw CliError(kExitBadInput, option + ": longer than 30 characters");
    if (!force)
        if (const std::string problem = VehicleWindowProblem(field, bytes); !problem.empty())
            throw CliError(kExitBadInput, option + ": \"" + text + "\": " + problem +
                                              " (--force writes it as given)");
    return bytes;
}

int RunVehicleSet(const CliContext& context, const VehicleSetArgs& args) {
    if (!args.m_Vin && !args.m_Km && !args.m_Dam)
        throw CliError(kExitBadInput, "nothing to change: give --vin, --km or --dam");
    std::optional<std::string> vin, km, dam;
    if (args.m_Vin)
        vin = CheckedVehicleValue("--vin", *args.m_Vin, VehicleField::Vin, args.m_Force);
    if (args.m_Km)
        km = CheckedVehicleValue("--km", *args.m_Km, VehicleField::Km, args.m_Force);
    if (args.m_Dam)
        dam = CheckedVehicleValue("--dam", *args.m_Dam, VehicleField::Dam, args.m_Force);

    context.ReadingToolDir();
    const std::string& trace = args.m_Trace;
    RequireTraceAt(trace, trace); // a file that is no trace is bad input (exit 2)
    // The values not given are kept from the trace.
    std::string type, oldDam, oldVin, oldKm;
    if (GetTraceInfoVehicule(trace, type, oldDam, oldVin, oldKm) != 1)
        throw CliError(kExitRefused, trace + ": cannot be read");
    const std::vector<std::string> before = VehicleBlockLines(trace);
    if (before.empty())
        throw CliError(kExitRefused, trace + ": no vehicle block in the header");
    const std::string newVin = vin.value_or(oldVin);
    const std::string newKm = km.value_or(oldKm);
    const std::string newDam = dam.value_or(oldDam);

    if (args.m_DryRun) {
        std::cout << "before:\n";
        for (const std::string& line : before)
            std::cout << ShownText(line) << '\n';
        std::cout << "after:\n";
        for (const std::string& line : RewrittenBlock(before, newVin, newDam, newKm))
            std::cout << ShownText(line) << '\n';
    } else {
        if (SetTraceInfoVehicule(trace, newVin, newDam, newKm) != 1)
            throw CliError(kExitRefused,
                           trace + ": the vehicle data could not be rewritten (the trace is being "
                                   "recorded or rewritten by another process, or cannot be "
                                   "replaced; SESMARK_DEBUG=stderr tells why)");
        std::cout << ShownPath(trace) << ": vehicle data rewritten\n";
    }

    // The cards of the body keep what was entered during the session.
    for (const CardValue& card : VehicleCardValues(trace)) {
        const std::optional<std::string>& given = card.m_Type == 11 ? vin : km;
        if (given && card.m_Value != *given)
            std::cerr << "sesmark: note: the " << (card.m_Type == 11 ? "VIN" : "mileage")
                      << " card (card " << card.m_Type << ") of the session still holds \""
                      << ShownText(card.m_Value) << "\"\n";
    }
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
    get->add_option("TRACE", *getTrace, "the trace file (\"-\": standard input)")->required();
    get->callback([&context, getTrace] {
        context.m_Action = [&context, getTrace] { return RunVehicleGet(context, *getTrace); };
    });

    auto args = std::make_shared<VehicleSetArgs>();
    auto* set = vehicle->add_subcommand(
        "set", "change the VIN, mileage or first-registration date of a stored trace");
    set->add_option("TRACE", args->m_Trace, "the trace file")->required();
    set->add_option("--vin", args->m_Vin, "vehicle identification number: 17 letters and digits");
    set->add_option("--km", args->m_Km, "mileage: 1 to 6 digits");
    set->add_option("--dam", args->m_Dam, "first-registration date: 1 to 7 letters and digits");
    set->add_flag("--force", args->m_Force,
                  "write values the vehicle entry window would refuse (never a double quote, "
                  "\"<\", \"&\", a control character or more than 30 characters)");
    set->add_flag("--dry-run", args->m_DryRun,
                  "show the vehicle block before and after, change nothing");
    set->callback([&context, args] {
        context.m_Action = [&context, args] { return RunVehicleSet(context, *args); };
    });
}

} // namespace cli
