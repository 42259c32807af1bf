// Makes the calls of a session script through the library's exported trace
// functions, line by line as the script is read: the calls before a bad line
// are made, then the run stops.
#pragma once

#include "SessionScript.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

class ScriptRunner {
public:
    // `out` receives one line per trace opened (its full path) and per result
    // a host would look at (memo copies, deletions, prints).
    explicit ScriptRunner(std::ostream& out) : m_Out(out) {}

    // Runs one script; throws CliError(2) "<name>:<line>: <problem>" on a bad
    // line, and CliError(1) "<name>:<line>: the trace is not recorded whole:
    // <reason>" after the call at which the recording's file failed.
    void Run(std::istream& in, const std::string& name);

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
    std::vector<std::string> m_Traces;
    std::vector<int> m_MemoSlots;
    int m_MemoSlot = -1;
};

} // namespace cli
