// Texts made safe for a terminal, a message, CSV or HTML: UTF-8 with every
// control character (C0, DEL, C1) shown as \xNN, so that no text reaches a
// terminal raw. A text of a trace is ISO-8859-1 bytes; a file-system path is
// turned into text by PathText first (PathText.h).
#pragma once

#include <string>
#include <string_view>

namespace cli {

// ISO-8859-1 bytes as UTF-8 with every control character (C0, DEL, C1) shown
// as \xNN: a text from a trace never reaches a terminal raw.
std::string ShownText(const std::string& latin1);
// The same, appended to out; with html, also "&", "<", ">" and '"' as entities.
void AppendShown(std::string& out, std::string_view latin1, bool html = false);
// The same for a text that is UTF-8 already (valid, as PathText gives it):
// its characters are kept, a control character (C0, DEL, C1) is shown as \xNN
// of its code point, and with html the markup characters are entities.
void AppendShownUtf8(std::string& out, std::string_view utf8, bool html = false);

// A file-system path as a terminal, a message or a page shows it: PathText,
// then shown as AppendShownUtf8 shows it.
std::string ShownPath(std::string_view path);
void AppendShownPath(std::string& out, std::string_view path, bool html = false);

// A message for standard error as composed, from texts already shown and
// from paths as the system gave them: made valid UTF-8 as PathText makes a
// path, every control character but its own line ends and tabs shown as
// \xNN. A file named with an escape sequence cannot drive the terminal
// through a message that names it. Already shown text comes out unchanged.
std::string ShownMessage(std::string_view message);

} // namespace cli
