/*
 * Turns session scripts into calls of the library's trace functions. Check collects all calls of a
 * script before anything runs; Run then makes them in order through Call and asks after each one
 * whether the recording is still healthy. m_TraceOpen follows NewTrace and EndTrace from call to
 * call, so that Run can end a trace left open. Trace paths and filled memo slots add up over all
 * scripts run by the same object.
 */
#include "ScriptRunner.h"

#include "Common.h"
#include "ShownText.h"

#include <sesmark/host.h>
#include <sesmark/sesmark.h>

#include <string_view>

namespace cli {

CheckedScript ScriptRunner::Check(std::istream& in, const std::string& name,
                                  ScriptEncoding encoding) {
    CheckedScript checked{name, std::string(), {}};
    SessionScript script(in, name, encoding);
    ScriptCall call;
    try {
        while (script.Next(call))
            checked.m_Calls.push_back(std::move(call));
    } catch (const ScriptSyntaxError& e) {
        // Next has already put the script's name and line in front of the message, so it is passed
        // on unchanged.
        throw CliError(kExitBadInput, e.what());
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
        // The closing EndTrace belongs to no script line, so the message carries the name alone.
        RequireHealthyRecording(script.m_Name);
    }
}

void ScriptRunner::Call(const ScriptCall& call) {
    const std::string_view name = call.m_Name;
    // Numbers and texts are indexed apart, each from 0: for CopyTrToMemo, n[0] is the slot and
    // n[1] the last argument, while t[0] to t[2] are the three texts between them. The indexes
    // rely on the argument counts checked by ParseLine.
    const auto& n = call.m_Numbers;
    const auto& t = call.m_Texts;
    if (name == "NewTrace") {
        NewTrace();
        m_TraceOpen = true;
        const std::string path = sesmark::RecordingFile();
        m_Traces.push_back(path);
        m_Out << ShownPath(path) << '\n';
    } else if (name == "Store") {
        // A text left out is passed as a null pointer, one given but empty as an empty string.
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
        // Slot 0 is a valid override; only a negative m_MemoSlot leaves the script's own number in
        // force.
        const int slot = m_MemoSlot >= 0 ? m_MemoSlot : static_cast<int>(n[0]);
        const int done = CopyTrToMemo(slot, vin, km, dam, static_cast<int>(n[1]));
        if (done == 1)
            m_MemoSlots.push_back(slot);
        m_Out << "memo slot " << slot << (done == 1 ? ": copied" : ": refused") << '\n';
    } else if (name == "DeleteTrace") {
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
