// Reading stored traces through the library's replay and print functions, as
// a host does, into plain values the commands show as text, JSON or HTML.
// Texts are kept as the trace's ISO-8859-1 bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cli {

// One parameter value of a card, by attribute number.
struct ParamValue {
    int m_Number = 0;
    std::string m_Value;
};

// One element of a trace's body, in document order.
struct BodyElement {
    int m_Kind = 0;                   // 1 command, 2 card, 5 context
    int m_Number = 0;                 // command number or card type
    bool m_Replayed = true;           // replay found the element where the walk expected it
    std::vector<ParamValue> m_Params; // cards: the parameter's values
};

// The information header of a trace being printed: label and value of each
// field, block by block, in document order.
struct HeaderBlock {
    std::string m_Name; // "memo", "version", "workplace", "customer", "vehicle"
    std::vector<std::pair<std::string, std::string>> m_Fields;
};

struct ReplayResult {
    int m_Simulate = 0; // what Simulate answered: 1 same version, -1 other
    std::vector<BodyElement> m_Body;
};

struct PrintResult {
    std::vector<HeaderBlock> m_Header;
    std::vector<BodyElement> m_Body;
};

// Replays `directory` + `file`: Simulate, then every command and card with
// Play, and the parameters of each card by attribute number. CliError(1) when
// Simulate finds no such file or no version block.
ReplayResult ReplayTrace(const std::string& file, const std::string& directory);

// Prints memo slot `slot` of the attached tool directory: Print, the header
// functions, GetInfoDiag, GiveCardType and Play for parameters, EndPrint.
// Command numbers come from a replay of the same file (print extraction reads
// commands without their numbers). CliError(1) when Print finds nothing.
PrintResult PrintMemoSlot(int slot, const std::string& memoDirectory);

// Prints any trace file: a memo slot of the attached tool directory directly,
// any other file as slot 1 of a temporary tool directory, reattaching the
// library to `toolDir` afterwards.
PrintResult PrintTraceFile(const std::string& path, const std::string& toolDir);

// The frames of a COMTRAME value: the library joins list entries, each
// followed by "#".
std::vector<std::string> SplitList(const std::string& value);

// A short name of a card type, "" when the tool has none for it.
std::string CardTypeName(int type);

} // namespace cli
