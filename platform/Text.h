// The small text operations every layer shares: trimming (TextTrim.h, shared
// with the command and the archive), splitting a text into lines and reading
// decimal numbers, each written once.
#pragma once

#include "TextTrim.h"
#include "platform/TextBuffer.h"

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace text {

// Copies piece to `to` and moves `to` past it. An empty view may have no data
// at all, which memcpy must not be given.
inline void CopyPiece(char*& to, std::string_view piece) {
    if (!piece.empty())
        std::memcpy(to, piece.data(), piece.size());
    to += piece.size();
}

// Appends the pieces to out in one step: out grows once and each piece is
// copied in (the recorder makes every card's text of a few dozen pieces).
// Inlined where it is called, so that the copies of fixed pieces ("..."sv)
// are made without a call.
template <class... Views>
[[gnu::always_inline]] inline void AppendPieces(TextBuffer& out, Views... pieces) {
    static_assert((std::is_same_v<Views, std::string_view> && ...), "pieces are string views");
    char* to = out.Extend((pieces.size() + ...));
    (CopyPiece(to, pieces), ...);
}

// The lines of a text, split at each "\n", each without its "\n" and without
// one "\r" before it; a last line without "\n" counts when it is not empty.
std::vector<std::string_view> SplitLines(std::string_view text);

// A number that is the whole text, blanks around it aside: an optional sign
// and decimal digits that fit a long. Anything else ("", "12ab", "Not found",
// a path) is no number and leaves value as it was.
bool ReadNumber(std::string_view text, long& value);
// The number of the text, or fallback when it holds none.
long NumberOr(std::string_view text, long fallback);
// The leading decimal number of a text, as the C library reads one (blanks
// first, a sign, digits, the rest ignored): 0 without one, clamped to int.
int LeadingNumber(std::string_view text);

// The text with every control character (bytes below 32, line ends and tabs
// included, and 127) replaced by a blank: a value that goes on one line of a
// file and keeps its length there.
std::string ControlsToBlanks(std::string_view text);

} // namespace text
