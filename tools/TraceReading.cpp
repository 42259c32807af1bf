#include "TraceReading.h"

#include "Common.h"

#include <sesmark/host.h>
#include <sesmark/sesmark.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace cli {

namespace {

// Attribute numbers a parameter may have; the library answers for each
// whether the current card's parameter has it.
constexpr int kMaxAttribute = 255;
// A guard against a walk that would not end on a damaged file.
constexpr int kMaxElements = 1000000;

// The current card's parameter values, every attribute number tried in turn.
std::vector<ParamValue> CurrentCardParams() {
    std::vector<ParamValue> params;
    for (int n = 0; n <= kMaxAttribute; ++n) {
        char* value = nullptr;
        if (Play(TR_PARAM, static_cast<E_Parametrer>(n), reinterpret_cast<char*>(&value)) == 1) {
            const std::unique_ptr<char[]> owned(value); // the library's new[] array
            params.push_back({n, value != nullptr ? std::string(value) : std::string()});
        }
    }
    return params;
}

// The kinds (and card types) of the body elements, in document order, read
// with GetInfoDiag on a trace opened with Simulate.
std::vector<BodyElement> BodyOutline() {
    std::vector<BodyElement> outline;
    for (int i = 0; i < kMaxElements; ++i) {
        const int kind = GetInfoDiag();
        if (kind == 0)
            break;
        if (kind == TR_COMMAND || kind == TR_CARD || kind == TR_CONTEXT)
            outline.push_back({kind, kind == TR_CARD ? GiveCardType() : 0, true, {}});
    }
    return outline;
}

int OpenForReplay(const std::string& file, const std::string& directory) {
    const int result = Simulate(file.c_str(), directory.c_str());
    if (result == 0) {
        EndSimulate();
        throw CliError(kExitRefused, directory + file + ": no such trace, or no version block");
    }
    return result;
}

std::vector<int> CommandNumbers(const std::string& file, const std::string& directory) {
    std::vector<int> numbers;
    if (Simulate(file.c_str(), directory.c_str()) != 0) {
        int number = 0;
        for (int i = 0; i < kMaxElements && Play(TR_COMMAND, number, "DEBUT") == 1; ++i)
            numbers.push_back(number);
    }
    EndSimulate();
    return numbers;
}

using Field = std::pair<std::string, std::string>;

std::vector<HeaderBlock> ReadHeader() {
    std::vector<HeaderBlock> header;
    {
        std::string place, date, companion, model, registration;
        GetInfoMemo(place, date, companion, model, registration);
        header.push_back({"memo",
                          {{"MEMO_PLACE", place},
                           {"DATE_HOUR", date},
                           {"COMPANION", companion},
                           {"MODELE_OF_VEHICLE", model},
                           {"REGISTRATION", registration}}});
    }
    {
        std::string cd, trace;
        GetInfoTrace(cd, trace);
        header.push_back({"version", {{"VERSION_CD", cd}, {"VERSION_TRACE", trace}}});
    }
    {
        std::string v[13];
        GetInfoPdV(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
        const char* names[13] = {"trade name",
                                 "address",
                                 "postcode",
                                 "post box",
                                 "city",
                                 "contact",
                                 "international prefix",
                                 "telephone",
                                 "fax",
                                 "country",
                                 "language",
                                 "PPI version",
                                 "PPI serial"};
        HeaderBlock block{"workplace", {}};
        for (int i = 0; i < 13; ++i)
            block.m_Fields.push_back({names[i], v[i]});
        header.push_back(block);
    }
    {
        std::string v[11];
        GetInfoClient(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
        const char* names[11] = {
            "NAME",     "FIRSTNAME",    "NOM_INTERLOCUTEUR", "SECURITE",
            "PANNE",    "CONSTATATION", "DIAGNOSTIC_CAUSE",  "REMEDE_INTERVENTION",
            "RESULTAT", "REMARQUE",     "DATEDEBGARANTIE"};
        HeaderBlock block{"customer", {}};
        for (int i = 0; i < 11; ++i)
            block.m_Fields.push_back({names[i], v[i]});
        header.push_back(block);
    }
    {
        std::string type, dam, vin, km;
        GetInfoVehicle(type, dam, vin, km);
        header.push_back({"vehicle", {{"TYPE", type}, {"VIN", vin}, {"DAM", dam}, {"KM", km}}});
    }
    return header;
}

} // namespace

ReplayResult ReplayTrace(const std::string& file, const std::string& directory) {
    ReplayResult result;
    OpenForReplay(file, directory);
    const std::vector<BodyElement> outline = BodyOutline();
    EndSimulate();

    // The walk a host makes: each command and card asked for in the recorded
    // order (contexts are passed over by the reader).
    result.m_Simulate = OpenForReplay(file, directory);
    for (const BodyElement& expected : outline) {
        BodyElement element = expected;
        if (expected.m_Kind == TR_COMMAND) {
            int number = 0;
            element.m_Replayed = Play(TR_COMMAND, number, "DEBUT") == 1;
            element.m_Number = number;
        } else if (expected.m_Kind == TR_CARD) {
            element.m_Replayed =
                Play(TR_CARD, static_cast<E_TrCardType>(expected.m_Number), "DEBUT") == 1;
            element.m_Params = CurrentCardParams();
            Play(TR_CARD, TR_CARD_NONE, "FIN");
        }
        result.m_Body.push_back(std::move(element));
    }
    EndSimulate();
    return result;
}

PrintResult PrintMemoSlot(int slot, const std::string& memoDirectory) {
    const std::string file = "traceS" + std::to_string(slot) + ".xml";
    const std::vector<int> numbers = CommandNumbers(file, memoDirectory);
    if (Print(slot, 1) != 1)
        throw CliError(kExitRefused, "memo slot " + std::to_string(slot) + ": no trace (" +
                                         memoDirectory + file + ")");
    PrintResult result;
    result.m_Header = ReadHeader();
    std::size_t command = 0;
    for (int i = 0; i < kMaxElements; ++i) {
        const int kind = GetInfoDiag();
        if (kind == 0)
            break;
        BodyElement element{kind, 0, true, {}};
        if (kind == TR_COMMAND) {
            element.m_Replayed = command < numbers.size();
            element.m_Number = element.m_Replayed ? numbers[command] : 0;
            ++command;
        } else if (kind == TR_CARD) {
            element.m_Number = GiveCardType();
            element.m_Params = CurrentCardParams();
        } else if (kind != TR_CONTEXT) {
            continue; // the information blocks, read above
        }
        result.m_Body.push_back(std::move(element));
    }
    EndPrint();
    return result;
}

PrintResult PrintTraceFile(const std::string& path, const std::string& toolDir) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw CliError(kExitRefused, path + ": no such trace file");
    const ToolPaths paths = ReadToolPaths(toolDir);
    const fs::path file = fs::weakly_canonical(path, ec);
    const std::string name = file.filename().string();
    if (!paths.m_Memo.empty() && fs::equivalent(file.parent_path(), paths.m_Memo, ec) &&
        name.rfind("traceS", 0) == 0 && name.size() > 10 &&
        name.substr(name.size() - 4) == ".xml") {
        const std::string digits = name.substr(6, name.size() - 10);
        if (digits.find_first_not_of("0123456789") == std::string::npos)
            return PrintMemoSlot(ParseSlot(digits), paths.m_Memo);
    }

    // Any other file: memo slot 1 of a tool directory of its own.
    TempDirectory temp("sesmark-print-");
    const std::string dir = temp.Path().string() + "/";
    fs::create_directories(temp.Path() / "memo");
    fs::create_directories(temp.Path() / "hist");
    WriteBytes(temp.Path() / "SETUP.CAD", "PathTraceHistorise=" + dir +
                                              "hist/\nPathTraceMemorise=" + dir +
                                              "memo/\nPathPreservedFiles=" + dir + "\n");
    WriteBytes(temp.Path() / "memo/traceS1.xml", ReadBytes(path));
    sesmark::Reattach(dir);
    try {
        PrintResult result = PrintMemoSlot(1, dir + "memo/");
        sesmark::Reattach(toolDir);
        return result;
    } catch (...) {
        sesmark::Reattach(toolDir);
        throw;
    }
}

std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start < value.size()) {
        const std::size_t hash = value.find('#', start);
        if (hash == std::string::npos) {
            entries.push_back(value.substr(start));
            break;
        }
        entries.push_back(value.substr(start, hash - start));
        start = hash + 1;
    }
    return entries;
}

std::string CardTypeName(int type) {
    switch (type) {
    case 1:
        return "menu";
    case 2:
        return "comment";
    case 3:
        return "vehicle choice";
    case 4:
        return "first-registration date";
    case 5:
        return "item choice";
    case 6:
        return "test over all families";
    case 9:
        return "workplace";
    case 10:
        return "customer";
    case 11:
        return "VIN entry";
    case 12:
        return "mileage entry";
    case 13:
        return "memo";
    case 100:
        return "ECU family";
    case 102:
        return "fault list";
    case 103:
        return "fault clearing";
    case 104:
        return "actuator test";
    case 105:
        return "parameter measure";
    case 106:
        return "data set";
    case 109:
        return "multiple measures";
    case 117:
    case 125:
        return "ECU download";
    case 120:
        return "ECU download with file";
    }
    return std::string();
}

} // namespace cli
