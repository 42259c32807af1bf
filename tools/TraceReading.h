// Reading stored traces through the library's replay and print functions, as
// a host does. The order of the walk comes from the trace itself, read beside
// it with the public reader in a thread of its own (TraceOrder); both go
// forward in one pass, holding a bounded number of entries. Texts are kept as
// the trace's ISO-8859-1 bytes.
#pragma once

#include "TraceOrder.h"

#include <sesmark/reader.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// One value a host's replay gets for a card, by attribute number, with the tag
// the card's class gives that number.
struct ParamValue {
    int m_Number = 0;
    std::string m_Tag;
    bool m_List = false;
    std::string m_Value;
};

// One element of the walk, in document order.
struct ReplayStep {
    sesmark::EntryKind m_Kind = sesmark::EntryKind::Card; // CommandStart, Card or Context
    int m_Number = 0;                                     // command number or card type
    bool m_Replayed = true;           // replay found the element where the walk expected it
    std::vector<ParamValue> m_Params; // cards: what Play gives for each number of the class
};

// The walk a host makes: Simulate, then Play for each command and card in the
// recorded order, and for each card Play for every attribute number its class
// has (and for no other). CliError(1) when Simulate finds no such file or no
// version block.
class ReplayWalk {
public:
    explicit ReplayWalk(const std::string& path);
    ~ReplayWalk();
    ReplayWalk(const ReplayWalk&) = delete;
    ReplayWalk& operator=(const ReplayWalk&) = delete;

    int SimulateResult() const { return m_Simulate; } // 1 same version, -1 another
    // Whether Play is asked for each card's values (the default). Off, a step
    // has no params: for walks that only see where the replay finds each
    // element.
    void SetValues(bool on) { m_Values = on; }
    bool Next(ReplayStep& step);

private:
    int m_Simulate = 0;
    bool m_Values = true;
    std::unique_ptr<TraceOrder> m_Order; // the trace's own order
};

// How many body elements of each kind the library's print walk (GetInfoDiag)
// loads from the trace; loaded is false when Simulate finds no version block.
struct LoadCounts {
    bool m_Loaded = false;
    std::uint64_t m_Commands = 0, m_Cards = 0, m_Contexts = 0;
};
LoadCounts CountLoadedElements(const std::string& path);

// The entries of a list value: the library joins them, each followed by "#".
std::vector<std::string> SplitList(const std::string& value);
// The same entries, each handed to visit in turn without a copy.
template <class Visit> void ForEachListEntry(std::string_view value, Visit visit) {
    std::size_t start = 0;
    while (start < value.size()) {
        const std::size_t hash = value.find('#', start);
        if (hash == std::string_view::npos) {
            visit(value.substr(start));
            return;
        }
        visit(value.substr(start, hash - start));
        start = hash + 1;
    }
}

// The short label of a card type from the catalogue, "" for an unknown type.
std::string CardTypeName(int type);

} // namespace cli
