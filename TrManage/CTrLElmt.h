// The owning list of elements waiting to be written, oldest first. It grows
// one slot at a time from a capacity of 2; destroying it destroys every element
// it still holds, in index order.
#pragma once

#include "TrManage/CTrElmt.h"

#include <memory>

class CTrLElmt {
public:
    CTrLElmt();
    ~CTrLElmt();
    CTrLElmt(const CTrLElmt&) = delete;
    CTrLElmt& operator=(const CTrLElmt&) = delete;

    // Appends the element, taking it over. Returns false when the array cannot
    // grow; the element then stays with the caller.
    bool Add(std::unique_ptr<CTrElmt>&& element);
    int Count() const { return m_Count; }
    int Capacity() const { return m_Capacity; }
    int GrowthStep() const { return m_Step; }
    // The item at index (0 is the oldest), or null.
    CTrElmt* At(int index) const;
    // Removes the item at index without destroying it: it moves to taken. Every
    // later item moves down by one. An index at or beyond the count only clears
    // that slot. False (taken untouched) for an index at or beyond the capacity.
    bool Detach(int index, std::unique_ptr<CTrElmt>& taken);
    // Destroys every element held and empties the list.
    void Clear();

private:
    bool Grow(int required);

    std::unique_ptr<std::unique_ptr<CTrElmt>[]> m_Items;
    int m_Capacity = 0;
    int m_Count = 0;
    int m_Step = 1;
};
