// Session scripts: one host call a line, fields separated by one TAB, the first
// field the exported function's name and the others its arguments in order.
// In text fields "\t", "\n", "\r", "\\" and "\xHH" stand for a tab, a line
// feed, a carriage return, a backslash and one byte. A script is UTF-8 text
// (what editors save), converted to the trace's bytes line by line, as
// Windows-1252 writes them (ISO-8859-1 and "€", "’", "œ", ...): any other
// character is an error at its line. A Latin-1 script takes every
// byte as it is. Lines beginning with "#" and blank lines are ignored;
// a carriage return ending a line is dropped (scripts edited on Windows).
//
//   NewTrace
//   Store         type kind [text]     (type and kind unsigned)
//   StoreContexte first second
//   SetVIN | SetKM | SetDAM value
//   EndTrace      ask
//   CopyTrToMemo  slot vin km dam ask
//   DeleteTrace   slot
//   Print         slot force
//   EndPrint
//
// The parser knows nothing of the library, so that it can be fed any bytes
// (a fuzz target uses it on its own); ScriptRunner makes the calls.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// A line that does not parse; the message names the problem, not the place.
class ScriptSyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One parsed call. Numbers and texts hold the numeric and the text arguments,
// each in the order of the call's arguments.
struct ScriptCall {
    std::string m_Name;
    std::vector<std::int64_t> m_Numbers;
    std::vector<std::string> m_Texts;
    bool m_HasText = true; // Store: false when the text field is left out
    int m_Line = 0;        // line number in its script, from 1
};

enum class ScriptEncoding { Utf8, Latin1 };

class SessionScript {
public:
    // Reads lines from `in`; `name` names the script in messages.
    SessionScript(std::istream& in, std::string name,
                  ScriptEncoding encoding = ScriptEncoding::Utf8);

    // The next call, parsed from the next line that is not blank or a comment;
    // false at the end of the script. Throws ScriptSyntaxError with the message
    // "<name>:<line>: <problem>".
    bool Next(ScriptCall& call);

    const std::string& Name() const { return m_Name; }

    // One line without its line end: nothing for a blank or comment line.
    // Throws ScriptSyntaxError (without a place) when the line does not parse.
    static std::optional<ScriptCall> ParseLine(std::string_view line);
    // The text of a text field with its escapes replaced.
    static std::string Unescape(std::string_view field);

private:
    std::istream& m_In;
    std::string m_Name;
    ScriptEncoding m_Encoding;
    int m_Line = 0;
};

} // namespace cli
