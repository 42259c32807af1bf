/*
 * Turns parsed script lines into library calls in two passes. Check drains a stream through
 * SessionScript into a CheckedScript and gathers warnings without touching a trace; Run then
 * replays that list through Call, which has one branch for each function name. The runner
 * remembers whether a trace is open, so that Run can close one left behind, and collects trace
 * paths and memo slots for its caller. After each call the library is asked whether the recording
 * is still sound, which ties a file failure to the script line that met it.
 */
#include "ScriptRunner.h"

#include "Common.h"
#include "ShownText.h"

#include <sesmark/host.h>
#include <sesmark/reader.h>
#include <sesmark/sesmark.h>

#include <set>
#include <string_view>
#include <utility>

namespace cli {

CheckedScript ScriptRunner::Check(std::istream& in, const std::string& name,
                                  ScriptEncoding encoding) {
    CheckedScript checked{name, std::string(), {}, {}};
    SessionScript script(in, name, encoding);
    ScriptCall call;
    try {
        while (script.Next(call))
            checked.m_Calls.push_back(std::move(call));
    } catch (const ScriptSyntaxError& e) {
        // The message already starts with name and line, put there by SessionScript::Next, so only
        // the exception's type changes here.
        throw CliError(kExitBadInput, e.what());
    }
    // Numbers the library does not know it records as command or card 0;
    // the script is recorded as it stands, with a word of it.
    // Said once for each number, at its first line.
    constexpr std::int64_t kFirstCommand = 1, kLastCommand = 53;
    // Keyed by type and number together: command 60 and card 60 each get a warning, a second
    // command 60 gets none.
    std::set<std::pair<std::int64_t, std::int64_t>> said;
    for (const ScriptCall& c : checked.m_Calls) {
        if (c.m_Name != "Store" || c.m_Numbers.size() < 2 ||
            !said.insert({c.m_Numbers[0], c.m_Numbers[1]}).second)
            continue;
        // Can be as large as 4294967295; the bound of 1000 below is tested before the cast to int,
        // which could otherwise turn a large number negative.
        const std::int64_t number = c.m_Numbers[1];
        const std::string where = name + ":" + std::to_string(c.m_Line) + ": ";
        if (c.m_Numbers[0] == 1 && (number < kFirstCommand || number > kLastCommand))
            checked.m_Warnings.push_back(where + "command " + std::to_string(number) +
                                         " is not in the catalogue (1 to 53): the library "
                                         "records it as command 0");
        else if (c.m_Numbers[0] == 2 &&
                 (number > 1000 || sesmark::FindCardClass(static_cast<int>(number)) == nullptr))
            checked.m_Warnings.push_back(where + "card " + std::to_string(number) +
                                         " is not in the catalogue (1 to 20, 100 to 141): the "
                                         "library records it as card 0");
    }
    return checked;
}

namespace {

// A recording whose file could not be opened or written is reported at the
// call that found it, instead of a trace that looks recorded.
void RequireHealthyRecording(const std::string& where) {
    std::string error;
    if (!sesmark::RecordingHealthy(error))
        throw CliError(kExitRefused, where + ": the trace is not recorded whole: " + error);
}

} // namespace

void ScriptRunner::Run(const CheckedScript& script) {
    for (const ScriptCall& call : script.m_Calls) {
        Call(call);
        RequireHealthyRecording(script.m_Name + ":" + std::to_string(call.m_Line));
    }
    if (m_TraceOpen) {
        EndTrace(1);
        m_TraceOpen = false;
        m_Warnings << "sesmark: warning: " << script.m_Name
                   << ": the script leaves its trace open; ended with EndTrace 1\n";
        RequireHealthyRecording(script.m_Name);
    }
}

// Indexes n and t without checks, relying on ParseLine having matched the argument count and kinds
// to the name. Numbers and texts are counted apart: for CopyTrToMemo n holds slot and ask, t holds
// vin, km and dam.
void ScriptRunner::Call(const ScriptCall& call) {
    const std::string_view name = call.m_Name;
    const auto& n = call.m_Numbers;
    const auto& t = call.m_Texts;
    if (name == "NewTrace") {
        NewTrace();
        m_TraceOpen = true;
        const std::string path = sesmark::RecordingFile();
        m_Traces.push_back(path);
        m_Out << ShownPath(path) << '\n';
    } else if (name == "Store") {
        // A line without the third argument passes a null pointer, while one that ends in a TAB
        // after the second passes an empty string.
        Store(static_cast<unsigned int>(n[0]), static_cast<unsigned int>(n[1]),
              call.m_HasText ? t[0].c_str() : nullptr, 0);
    } else if (name == "StoreContexte") {
        StoreContexte(t[0].c_str(), t[1].c_str());
    } else if (name == "SetVIN") {
        SetVIN(t[0]);
    } else if (name == "SetKM") {
        SetKM(t[0]);
    } else if (name == "SetDAM") {
        SetDAM(t[0]);
    } else if (name == "EndTrace") {
        EndTrace(static_cast<int>(n[0]));
        m_TraceOpen = false;
    } else if (name == "CopyTrToMemo") {
        std::string vin = t[0], km = t[1], dam = t[2];
        // A slot set by SetMemoSlot wins over the script's own, 0 included.
        const int slot = m_MemoSlot >= 0 ? m_MemoSlot : static_cast<int>(n[0]);
        const int done = CopyTrToMemo(slot, vin, km, dam, static_cast<int>(n[1]));
        if (done == 1)
            m_MemoSlots.push_back(slot);
        m_Out << "memo slot " << slot << (done == 1 ? ": copied" : ": refused") << '\n';
    } else if (name == "DeleteTrace") {
        // Zero means success here, whereas CopyTrToMemo and Print answer 1.
        const int failed = DeleteTrace(static_cast<int>(n[0]));
        m_Out << "memo slot " << n[0] << (failed == 0 ? ": deleted" : ": not deleted") << '\n';
    } else if (name == "Print") {
        const int ready = Print(static_cast<int>(n[0]), static_cast<int>(n[1]));
        m_Out << "print of slot " << n[0] << (ready == 1 ? ": ready" : ": nothing to print")
              << '\n';
    } else if (name == "EndPrint") {
        EndPrint();
    }
}

} // namespace cli
