// The commands, cards and contexts of a stored trace in file order, as the
// public reader finds them, read ahead of the caller in a thread of its own
// (TraceReadAhead). A walk that asks the library's replay for each element in
// that order (which parses the file a second time) then waits for neither
// read: the two go on side by side on different cores.
#pragma once

#include "TraceReadAhead.h"

#include <sesmark/reader.h>

#include <string>

namespace cli {

class TraceOrder {
public:
    // One element of the order.
    struct Item {
        sesmark::EntryKind kind; // CommandStart, Card or Context
        int number;              // command number or card type; 0 for a context
    };

    // Starts reading the trace at `path`.
    explicit TraceOrder(const std::string& path) : m_Reader(path) {}

    // The next element; false at the trace's end, or where the reader stopped
    // on a fault.
    bool Next(Item& item);

private:
    TraceReadAhead m_Reader;
    sesmark::Entry m_Entry; // kept: each card is read into what the last one held
};

} // namespace cli
