// How the command turns a file-system path into text: the one place that
// decides which characters a path's bytes stand for. A path is not a text of
// a trace: on Linux its bytes are UTF-8 as a rule, while a trace's texts are
// ISO-8859-1. Depends on nothing of the command, so that every writer
// (terminal, JSON, HTML, CSV) and the unit tests can use it.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// A path's bytes as text that is always valid UTF-8: each well-formed UTF-8
// sequence (the usual names on Linux) is kept as it is; each byte that is no
// part of one (an old tool directory may carry ISO-8859-1 names) stands for
// its ISO-8859-1 character. Nothing is escaped: each writer escapes the text
// as it escapes any UTF-8 text.
std::string PathText(std::string_view path);

} // namespace cli
