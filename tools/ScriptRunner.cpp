#include "ScriptRunner.h"

#include "Common.h"

#include <sesmark/host.h>
#include <sesmark/sesmark.h>

#include <string_view>

namespace cli {

void ScriptRunner::Run(std::istream& in, const std::string& name) {
    SessionScript script(in, name);
    ScriptCall call;
    for (;;) {
        try {
            if (!script.Next(call))
                return;
        } catch (const ScriptSyntaxError& e) {
            throw CliError(kExitBadInput, e.what());
        }
        Call(call);
        // A recording whose file could not be opened or written is reported
        // at the call that found it, instead of a trace that looks recorded.
        std::string error;
        if (!sesmark::RecordingHealthy(error))
            throw CliError(kExitRefused, script.Name() + ":" + std::to_string(call.m_Line) +
                                             ": the trace is not recorded whole: " + error);
    }
}

void ScriptRunner::Call(const ScriptCall& call) {
    const std::string_view name = call.m_Name;
    const auto& n = call.m_Numbers;
    const auto& t = call.m_Texts;
    if (name == "NewTrace") {
        NewTrace();
        const std::string path = sesmark::RecordingFile();
        m_Traces.push_back(path);
        m_Out << path << '\n';
    } else if (name == "Store") {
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
    } else if (name == "CopyTrToMemo") {
        std::string vin = t[0], km = t[1], dam = t[2];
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
