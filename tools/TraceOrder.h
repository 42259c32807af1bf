// The commands, cards and contexts of a stored trace in file order, as the
// public reader finds them, read in a thread of its own ahead of the caller.
// A walk that asks the library's replay for each element in that order (which
// parses the file a second time) then waits for neither read: the two go on
// side by side on different cores. The reader runs at most a bounded number of
// elements ahead, so that memory stays flat whatever the trace's size.
#pragma once

#include <sesmark/reader.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cli {

class TraceOrder {
public:
    // One element of the order.
    struct Item {
        sesmark::EntryKind kind; // CommandStart, Card or Context
        int number;              // command number or card type; 0 for a context
    };

    // Starts reading the trace at `path`.
    explicit TraceOrder(const std::string& path);
    // Stops the reader where it stands, if it is still reading.
    ~TraceOrder();
    TraceOrder(const TraceOrder&) = delete;
    TraceOrder& operator=(const TraceOrder&) = delete;

    // The next element; false at the trace's end, or where the reader stopped
    // on a fault.
    bool Next(Item& item);

    // Elements the reader may be ahead of the caller.
    static constexpr std::size_t kAhead = 4096;

private:
    void Read(const std::string& path);
    // Hands the items read to the caller's side; false when the caller has
    // gone (the reader stops).
    bool Hand(std::vector<Item>& items);

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<Item> m_Shared; // read, not yet taken (guarded)
    bool m_Done = false;        // the reader has no more (guarded)
    bool m_Stop = false;        // the caller has gone (guarded)
    std::vector<Item> m_Taken;  // the caller's: taken from m_Shared
    std::size_t m_Next = 0;     // the caller's: next of m_Taken
    std::thread m_Thread;
};

} // namespace cli
