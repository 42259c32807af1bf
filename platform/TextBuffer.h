// A text that grows by room handed out unfilled: the writer makes each element
// it writes in one, piece by piece, and every piece is written once, straight
// into its place. A std::string filled every new byte with zeros first, which
// was a tenth of the instructions of recording a card. Cleared, it keeps its
// room for the next element.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class TextBuffer {
public:
    std::size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    std::size_t capacity() const { return m_Capacity; }
    const char* data() const { return m_Bytes.get(); }
    std::string_view View() const { return std::string_view(m_Bytes.get(), m_Size); }
    std::string_view ViewFrom(std::size_t at) const { return View().substr(at); }

    // Makes the text n bytes longer and returns where those bytes go: they
    // hold nothing defined until the caller writes every one of them.
    char* Extend(std::size_t n) {
        if (n > m_Capacity - m_Size)
            Grow(n);
        char* at = m_Bytes.get() + m_Size;
        m_Size += n;
        return at;
    }
    void Append(std::string_view piece) {
        if (!piece.empty())
            std::memcpy(Extend(piece.size()), piece.data(), piece.size());
    }
    // Takes the text back to its first `size` bytes (no longer than it is).
    void Truncate(std::size_t size) {
        if (size < m_Size)
            m_Size = size;
    }
    // Empty, with the room kept.
    void clear() { m_Size = 0; }
    // Empty, with the room given back.
    void Release() {
        m_Bytes.reset();
        m_Size = 0;
        m_Capacity = 0;
    }

private:
    void Grow(std::size_t n) {
        // At least doubled, as std::string grows, so that a text made of many
        // pieces is copied a few times only.
        const std::size_t needed = m_Size + n;
        std::size_t capacity = m_Capacity < 256 ? 256 : m_Capacity * 2;
        if (capacity < needed)
            capacity = needed;
        auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_Size != 0)
            std::memcpy(bytes.get(), m_Bytes.get(), m_Size);
        m_Bytes = std::move(bytes);
        m_Capacity = capacity;
    }

    std::unique_ptr<char[]> m_Bytes;
    std::size_t m_Size = 0;
    std::size_t m_Capacity = 0;
};
