// Making values safe for the trace document. Traces are built by plain text
// concatenation and read back without entity decoding, so the two characters
// that would break the document are replaced by words: each "&" by "AND" and
// each "<" by the dictionary phrase 21323 in the tool's language.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// True when the text holds neither "<" nor "&" (an empty text is clean).
bool IsXMLClean(const char* text);
// The same for a view, in two block scans (find_first_of would test every
// byte against the set one by one).
inline bool IsXMLClean(std::string_view text) {
    // An empty view may have no data at all, which memchr must not be given.
    return text.empty() || (std::memchr(text.data(), '<', text.size()) == nullptr &&
                            std::memchr(text.data(), '&', text.size()) == nullptr);
}
// Copies text to `to` (room for text.size() bytes) and tells whether it is
// clean, in one pass over the text: a frame is read once to be both checked
// and copied into the line that writes it. What was copied of a text that is
// not clean is to be overwritten.
bool CopyIfXMLClean(char* to, std::string_view text);

// Replaces, in place; an empty string is left alone.
void CleanXMLValue(std::string& value);

// Cleans a NUL-terminated text in a buffer of capacity bytes (terminator
// included). Returns false when the cleaned text had to be cut.
bool CleanXMLBuffer(char* buffer, std::size_t capacity);
