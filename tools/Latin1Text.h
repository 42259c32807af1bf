// Conversion between the trace's ISO-8859-1 bytes and UTF-8 (terminal,
// command line, JSON, HTML, session scripts). Depends on nothing else, so that
// the session-script parser can use it on its own.
#pragma once

#include <string>

namespace cli {

// ISO-8859-1 bytes to UTF-8: every byte is one code point.
std::string Latin1ToUtf8(const std::string& bytes);
// UTF-8 text (as typed on the command line) to ISO-8859-1 bytes; false when the
// text is not valid UTF-8 or holds a character beyond U+00FF.
bool Utf8ToLatin1(const std::string& text, std::string& bytes);

} // namespace cli
