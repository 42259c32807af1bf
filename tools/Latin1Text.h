// Conversion between the trace's ISO-8859-1 bytes and UTF-8 (terminal,
// command line, JSON, HTML, session scripts): the shared codec, named in the
// command's namespace. Depends on nothing else, so that the session-script
// parser can use it on its own.
#pragma once

#include "Latin1Utf8.h"

namespace cli {

using charset::Latin1ToUtf8;
using charset::TraceTextToUtf8;
using charset::Utf8ToLatin1;
using charset::Utf8ToTraceText;

} // namespace cli
