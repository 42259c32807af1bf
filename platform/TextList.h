// A list of texts kept in one buffer. Its entries are appended, read and
// cleared all together, never changed one by one, so one allocation holds them
// all and a cleared list keeps its room for the next entries: a card's frames
// come a few hundred bytes at a time, card after card.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TextList {
public:
    class Iterator {
    public:
        Iterator(const TextList& list, std::size_t index) : m_List(&list), m_Index(index) {}
        std::string_view operator*() const { return (*m_List)[m_Index]; }
        Iterator& operator++() {
            ++m_Index;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_Index == other.m_Index; }

    private:
        const TextList* m_List;
        std::size_t m_Index;
    };

    void push_back(std::string_view text) {
        m_Bytes.append(text);
        m_Ends.push_back(m_Bytes.size());
    }
    std::size_t size() const { return m_Ends.size(); }
    bool empty() const { return m_Ends.empty(); }
    std::string_view operator[](std::size_t index) const {
        const std::size_t begin = index == 0 ? 0 : m_Ends[index - 1];
        return std::string_view(m_Bytes.data() + begin, m_Ends[index] - begin);
    }
    Iterator begin() const { return Iterator(*this, 0); }
    Iterator end() const { return Iterator(*this, size()); }
    // The entries' lengths added up.
    std::size_t TotalLength() const { return m_Bytes.size(); }

    // Every entry gone; the room stays.
    void clear() {
        m_Bytes.clear();
        m_Ends.clear();
    }
    // Every entry gone and the room given back.
    void Release() {
        std::string().swap(m_Bytes);
        std::vector<std::size_t>().swap(m_Ends);
    }
    void swap(TextList& other) noexcept {
        m_Bytes.swap(other.m_Bytes);
        m_Ends.swap(other.m_Ends);
    }

private:
    std::string m_Bytes;             // the entries one after another
    std::vector<std::size_t> m_Ends; // where each entry ends in m_Bytes
};
