// Rewrites chosen lines of a stored trace file without ever putting the trace
// at risk: the new text goes to a file beside the trace, which replaces the
// trace by a rename only once it is complete. On any failure that file is
// removed and the trace stays exactly as it was.
#pragma once

#include "platform/Env.h"

#include <functional>
#include <string>

class TraceStream;

class TraceLineRewriter {
public:
    // Called with the text of each line in turn, without its line end (a
    // carriage return before the line feed is not part of the text, and is kept
    // in the file); it may replace the text. It returns false when no later line
    // is to be examined: the rest of the file is then copied unchanged.
    using Editor = std::function<bool(std::string& text)>;

    // 1 rewritten, -1 not possible: the trace cannot be read, the new text
    // cannot be written or put in place, or path names the trace being
    // recorded (recordingPath, "" when nothing is recorded). Lines of any
    // length are copied intact; a last line without a line end keeps none.
    static int Rewrite(const std::string& path, const std::string& recordingPath,
                       const Editor& edit);

    // The longest line handed to an editor or a reader: far longer than any
    // line of a header block, so a longer one is never one they look for. It
    // bounds the memory a rewrite or a read takes, whatever the input.
    static constexpr std::size_t kLongestLine = 64 * 1024;

    // Reads one line (without its "\n"), at most kLongestLine bytes of it;
    // false at the end of the file. ended tells whether the line had its "\n"
    // (the last line of a trace has none); cut that the line goes on beyond
    // kLongestLine, its rest left in the stream (ended is then false).
    static bool ReadLine(TraceStream& in, std::string& line, bool& ended, bool& cut);
    // Passes over the rest of a line cut by ReadLine, up to and with its "\n";
    // with out >= 0 the bytes are written there, in blocks. False when a write
    // fails.
    static bool PassRestOfLine(TraceStream& in, FileHandle out = kNoFile);
    // The text before the first "=" of a line, stripped; false without "=".
    static bool NameBeforeEquals(const std::string& line, std::string& name);
};
