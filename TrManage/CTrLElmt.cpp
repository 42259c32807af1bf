/*
 * Keeps elements in an array of owning slots, filled from index 0 upward. Adding moves an element
 * into the slot at the count, growing a full array first; detaching closes the hole it leaves. A
 * failed allocation leaves the list as it was.
 */
#include "TrManage/CTrLElmt.h"

#include <new>

namespace {
// A new array of empty slots, or null when the memory is not there (or the
// capacity asked for passed the largest int and came out negative).
std::unique_ptr<std::unique_ptr<CTrElmt>[]> NewSlots(int capacity) {
    if (capacity <= 0)
        return nullptr;
    try {
        return std::make_unique<std::unique_ptr<CTrElmt>[]>(static_cast<std::size_t>(capacity));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
} // namespace

CTrLElmt::CTrLElmt() : m_Items(NewSlots(2)) {
    m_Capacity = m_Items ? 2 : 0;
}

CTrLElmt::~CTrLElmt() {
    Clear();
}

void CTrLElmt::Clear() {
    for (int i = 0; i < m_Capacity; ++i)
        m_Items[i].reset(); // index order, null slots skipped
    m_Count = 0;
}

bool CTrLElmt::Grow(int required) {
    // Rounds the missing slots up to a multiple of m_Step: at capacity 2, a required 3 gives a
    // shortfall of 1 and a new capacity of 3.
    int shortfall = required - m_Capacity;
    shortfall = (shortfall + m_Step - 1) / m_Step * m_Step;
    const int capacity = m_Capacity + shortfall;
    std::unique_ptr<std::unique_ptr<CTrElmt>[]> items = NewSlots(capacity);
    if (!items)
        return false;
    for (int i = 0; i < m_Capacity; ++i)
        items[i] = std::move(m_Items[i]);
    m_Items = std::move(items);
    m_Capacity = capacity;
    return true;
}

bool CTrLElmt::Add(std::unique_ptr<CTrElmt>&& element) {
    if (m_Count >= m_Capacity && !Grow(m_Count + 1))
        return false;
    m_Items[m_Count++] = std::move(element);
    return true;
}

CTrElmt* CTrLElmt::At(int index) const {
    if (index < 0 || index >= m_Count)
        return nullptr;
    return m_Items[index].get();
}

bool CTrLElmt::Detach(int index, std::unique_ptr<CTrElmt>& taken) {
    if (index < 0 || index >= m_Capacity)
        return false;
    taken = std::move(m_Items[index]);
    if (index >= m_Count)
        return true;
    // Each move empties its source slot: with three items and index 0, items 1 and 2 move down and
    // slot 2 ends up null.
    for (int i = index; i + 1 < m_Count; ++i)
        m_Items[i] = std::move(m_Items[i + 1]);
    --m_Count;
    return true;
}
