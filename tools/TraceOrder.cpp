#include "TraceOrder.h"

namespace cli {

namespace {
// Items handed over together: one lock for many elements, and still an early
// first hand-over, so that the caller starts at once.
constexpr std::size_t kBatch = 64;
} // namespace

TraceOrder::TraceOrder(const std::string& path) {
    m_Shared.reserve(kAhead + kBatch);
    m_Taken.reserve(kAhead + kBatch);
    m_Thread = std::thread([this, path] { Read(path); });
}

TraceOrder::~TraceOrder() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

bool TraceOrder::Hand(std::vector<Item>& items) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Stop || m_Shared.size() < kAhead; });
    if (m_Stop)
        return false;
    const bool wasEmpty = m_Shared.empty();
    m_Shared.insert(m_Shared.end(), items.begin(), items.end());
    lock.unlock();
    items.clear();
    if (wasEmpty)
        m_Changed.notify_all();
    return true;
}

void TraceOrder::Read(const std::string& path) {
    using sesmark::EntryKind;
    std::vector<Item> items;
    items.reserve(kBatch);
    try {
        sesmark::TraceReader reader(path);
        reader.SetFrameEntries(false);
        sesmark::Entry e; // kept: each card is read into what the last one held
        bool going = true;
        while (going && reader.Next(e)) {
            if (e.kind == EntryKind::CommandStart)
                items.push_back({e.kind, e.command});
            else if (e.kind == EntryKind::Card)
                items.push_back({e.kind, e.card.type});
            else if (e.kind == EntryKind::Context)
                items.push_back({e.kind, 0});
            if (items.size() == kBatch)
                going = Hand(items);
        }
        if (going && !items.empty())
            Hand(items);
    } catch (...) {
        // The order ends where the reader stopped; what was read stands.
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Done = true;
    }
    m_Changed.notify_all();
}

bool TraceOrder::Next(Item& item) {
    if (m_Next == m_Taken.size()) {
        m_Taken.clear();
        m_Next = 0;
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Done || !m_Shared.empty(); });
        if (m_Shared.empty())
            return false;
        const bool wasFull = m_Shared.size() >= kAhead;
        m_Taken.swap(m_Shared);
        lock.unlock();
        if (wasFull)
            m_Changed.notify_all();
    }
    item = m_Taken[m_Next++];
    return true;
}

} // namespace cli
