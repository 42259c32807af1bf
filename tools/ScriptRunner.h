// Makes the calls of session scripts through the library's exported trace
// functions. A script is read and checked whole before its first call, so a
// bad line anywhere records nothing.
#pragma once

#include "SessionScript.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// A script read and checked whole: its calls in order.
struct CheckedScript {
    std::string m_Name; // as given, for messages
    std::string m_Path; // the file, "" for standard input
    std::vector<ScriptCall> m_Calls;
    // "<name>:<line>: ..." for each command or card number the catalogue
    // does not know: the library records it as 0, and so does the script.
    std::vector<std::string> m_Warnings;
};

class ScriptRunner {
public:
    // `out` receives one line per trace opened (its full path) and per result
    // a host would look at (memo copies, deletions, prints); `warnings` the
    // traces the runner had to end itself.
    ScriptRunner(std::ostream& out, std::ostream& warnings) : m_Out(out), m_Warnings(warnings) {}

    // Reads and checks a whole script; throws CliError(2)
    // "<name>:<line>: <problem>" on its first bad line, having called nothing.
    static CheckedScript Check(std::istream& in, const std::string& name, ScriptEncoding encoding);

    // Makes the calls of a checked script. A trace the script leaves open is
    // ended with EndTrace(1), with a warning, so that no unfinished trace
    // stays in the history. Throws CliError(1) "<name>:<line>: the trace is
    // not recorded whole: <reason>" after the call at which the recording's
    // file failed.
    void Run(const CheckedScript& script);

    // Every CopyTrToMemo call memorises into this slot instead of its own
    // (the demo takes the first free slot); negative: the script's slot.
    void SetMemoSlot(int slot) { m_MemoSlot = slot; }
    // The memo slots filled so far.
    const std::vector<int>& MemoSlots() const { return m_MemoSlots; }

    // Full paths of the traces opened by NewTrace so far.
    const std::vector<std::string>& Traces() const { return m_Traces; }

private:
    void Call(const ScriptCall& call);

    std::ostream& m_Out;
    std::ostream& m_Warnings;
    std::vector<std::string> m_Traces;
    std::vector<int> m_MemoSlots;
    int m_MemoSlot = -1;
    bool m_TraceOpen = false;
};

} // namespace cli
