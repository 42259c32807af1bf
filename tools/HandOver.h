// Items handed from one thread to another through a bounded ring, each moved
// by a swap: the producer's item goes in and it gets back one the consumer has
// used, with whatever memory that one holds, to fill again. At most N items,
// and about a bound of their weight (bytes, say), wait at once, so that memory
// stays flat whatever the stream's length. Each side wakes the other only once
// half the room is used, or free, again, not for every item: a wake-up costs
// more than a small item does.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>

namespace cli {

template <class T, std::size_t N> class HandOver {
public:
    explicit HandOver(std::size_t weightBound) : m_WeightBound(weightBound) {}

    // The producer's: waits for room, then swaps `item` in. False, and
    // nothing taken, once the consumer has stopped.
    bool Put(T& item, std::size_t weight) {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_ProducerWaits = true;
            m_Changed.wait(lock, [this] { return m_Stopped || HasRoom(); });
            m_ProducerWaits = false;
            if (m_Stopped)
                return false;
        }
        // The slot is the producer's alone until it is counted.
        using std::swap; // or the item's own
        swap(m_Slots[m_Put], item);
        m_Weights[m_Put] = weight;
        m_Put = (m_Put + 1) % N;
        std::unique_lock<std::mutex> lock(m_Mutex);
        ++m_Count;
        m_Weight += weight;
        const bool wake = m_ConsumerWaits && HalfFull();
        lock.unlock();
        if (wake)
            m_Changed.notify_all();
        return true;
    }

    // The producer's: no more items will come.
    void Close() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Closed = true;
        }
        m_Changed.notify_all();
    }

    // The consumer's: waits for an item and swaps it into `item`; false once
    // the producer has closed and every item is taken.
    bool Take(T& item) {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            if (m_Count == 0 && !m_Closed) {
                m_ConsumerWaits = true;
                m_Changed.wait(lock, [this] { return HalfFull() || m_Closed; });
                m_ConsumerWaits = false;
            }
            if (m_Count == 0)
                return false;
        }
        // The slot is the consumer's alone until it is counted as taken.
        using std::swap;
        swap(item, m_Slots[m_Take]);
        const std::size_t weight = m_Weights[m_Take];
        m_Take = (m_Take + 1) % N;
        std::unique_lock<std::mutex> lock(m_Mutex);
        --m_Count;
        m_Weight -= weight;
        const bool wake = m_ProducerWaits && m_Count <= N / 2 && m_Weight <= m_WeightBound / 2;
        lock.unlock();
        if (wake)
            m_Changed.notify_all();
        return true;
    }

    // The consumer's: it takes no more; a producer waiting for room, or
    // putting later, is refused.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopped = true;
        }
        m_Changed.notify_all();
    }

private:
    // Room for one more: a free slot, and the weight under its bound (one
    // item always fits, however heavy).
    bool HasRoom() const { return m_Count < N && (m_Count == 0 || m_Weight < m_WeightBound); }
    bool HalfFull() const { return m_Count >= N / 2 || m_Weight >= m_WeightBound / 2; }

    const std::size_t m_WeightBound;
    std::array<T, N> m_Slots;
    std::array<std::size_t, N> m_Weights{};
    std::size_t m_Put = 0;  // the producer's: next slot to fill
    std::size_t m_Take = 0; // the consumer's: next slot to take
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::size_t m_Count = 0;                               // items waiting (guarded)
    std::size_t m_Weight = 0;                              // their weight (guarded)
    bool m_Closed = false;                                 // (guarded)
    bool m_Stopped = false;                                // (guarded)
    bool m_ProducerWaits = false, m_ConsumerWaits = false; // (guarded)
};

} // namespace cli
