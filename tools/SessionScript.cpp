/*
 * Parses session scripts into ScriptCall values, one line at a time. Next reads a line, converts
 * it to the trace's bytes where the script is UTF-8, and hands it to ParseLine, which splits it at
 * tabs, looks the name up in kCalls and converts each argument as the table says. Errors are
 * thrown without a place and gain context on the way up: ParseLine adds the argument number to a
 * bad escape, Next adds script name and line. Splitting comes before unescaping, so an escaped tab
 * stays inside its field.
 */
#include "SessionScript.h"

#include "Latin1Text.h"

#include <limits>

namespace cli {

namespace {

// Argument kinds of each call, in order: 'u' unsigned number, 'i' signed
// number, 't' text. `optionalLast` lets the last argument be left out.
struct CallShape {
    std::string_view m_Name;
    std::string_view m_Args;
    bool m_OptionalLast;
};

// The one list of accepted calls: ParseLine checks against it and CallNames prints it. A call
// added here also needs a branch in ScriptRunner::Call, which does nothing for a name it does not
// know.
constexpr CallShape kCalls[] = {
    {"NewTrace", "", false},        {"Store", "uut", true},
    {"StoreContexte", "tt", false}, {"SetVIN", "t", false},
    {"SetKM", "t", false},          {"SetDAM", "t", false},
    {"EndTrace", "i", false},       {"CopyTrToMemo", "ittti", false},
    {"DeleteTrace", "i", false},    {"Print", "ii", false},
    {"EndPrint", "", false},
};

const CallShape* FindCall(std::string_view name) {
    for (const CallShape& shape : kCalls)
        if (shape.m_Name == name)
            return &shape;
    return nullptr;
}

// Gives at least one field, since an empty line yields one empty view; two tabs in a row enclose
// an empty field. The views point into the caller's characters and are valid only as long as those
// are.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// A sign is accepted only for signed arguments, so "-5" for an unsigned one fails as not a number.
std::int64_t ParseNumber(std::string_view field, bool isSigned, std::size_t argument) {
    const std::string where = "argument " + std::to_string(argument) + ": ";
    std::size_t i = 0;
    bool negative = false;
    if (isSigned && i < field.size() && (field[i] == '-' || field[i] == '+')) {
        negative = field[i] == '-';
        ++i;
    }
    // Catches an empty field and a lone sign.
    if (i == field.size())
        throw ScriptSyntaxError(where + "\"" + std::string(field) + "\" is not a number");
    const std::int64_t limit = isSigned ? std::numeric_limits<std::int32_t>::max()
                                        : std::numeric_limits<std::uint32_t>::max();
    std::int64_t value = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c < '0' || c > '9')
            throw ScriptSyntaxError(where + "\"" + std::string(field) + "\" is not a number");
        value = value * 10 + (c - '0');
        // Tested after each digit, so value cannot overflow 64 bits, however long the field. A
        // negative number may reach one further: for a signed argument "-2147483648" passes,
        // "2147483648" is out of range.
        if (value > limit + (negative ? 1 : 0))
            throw ScriptSyntaxError(where + "\"" + std::string(field) + "\" is out of range");
    }
    return negative ? -value : value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

namespace {
// The calls a script may make, for the message of an unknown one.
std::string CallNames() {
    std::string names;
    for (const CallShape& shape : kCalls)
        names += (names.empty() ? "" : ", ") + std::string(shape.m_Name);
    return names;
}
} // namespace

SessionScript::SessionScript(std::istream& in, std::string name, ScriptEncoding encoding)
    : m_In(in), m_Name(std::move(name)), m_Encoding(encoding) {}

bool SessionScript::Next(ScriptCall& call) {
    std::string line;
    while (std::getline(m_In, line)) {
        // Counts blank and comment lines too, so the number matches what an editor shows.
        ++m_Line;
        try {
            if (m_Encoding == ScriptEncoding::Utf8) {
                // A byte-order mark some editors put at the start.
                if (m_Line == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
                    line.erase(0, 3);
                // Conversion precedes unescaping: a byte written as \xE9 enters the text as that
                // one byte and is not taken for broken UTF-8.
                std::string bytes;
                if (!Utf8ToTraceText(line, bytes))
                    throw ScriptSyntaxError(
                        "not UTF-8, or a character that neither ISO-8859-1 nor Windows-1252 "
                        "holds (a script in ISO-8859-1 is read with --latin1)");
                line = std::move(bytes);
            }
            std::optional<ScriptCall> parsed = ParseLine(line);
            if (!parsed)
                continue;
            call = std::move(*parsed);
            call.m_Line = m_Line;
            return true;
        } catch (const ScriptSyntaxError& e) {
            throw ScriptSyntaxError(m_Name + ":" + std::to_string(m_Line) + ": " + e.what());
        }
    }
    return false;
}

std::optional<ScriptCall> SessionScript::ParseLine(std::string_view line) {
    // Done before the blank test, so that a line holding only a carriage return counts as blank. A
    // line of spaces does not, and ends as an unknown call.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line.front() == '#')
        return std::nullopt;
    const std::vector<std::string_view> fields = SplitTabs(line);
    const CallShape* shape = FindCall(fields[0]);
    if (shape == nullptr) {
        const std::string name = Unescape(fields[0]);
        if (fields.size() == 1 && name.find(' ') != std::string::npos)
            throw ScriptSyntaxError("unknown call \"" + name +
                                    "\": the fields of a line are separated by one TAB, not "
                                    "by spaces");
        throw ScriptSyntaxError("unknown call \"" + name + "\" (expected one of " + CallNames() +
                                ")");
    }
    const std::size_t given = fields.size() - 1;
    const std::size_t wanted = shape->m_Args.size();
    // Store wants 3 arguments, so 2 or 3 pass; the others need their exact count.
    const bool countOk =
        given == wanted || (shape->m_OptionalLast && wanted > 0 && given == wanted - 1);
    if (!countOk)
        throw ScriptSyntaxError(std::string(shape->m_Name) + " takes " + std::to_string(wanted) +
                                (shape->m_OptionalLast ? " or " + std::to_string(wanted - 1) : "") +
                                " arguments, not " + std::to_string(given));
    ScriptCall call;
    call.m_Name = std::string(shape->m_Name);
    call.m_HasText = given == wanted;
    for (std::size_t i = 0; i < given; ++i) {
        const char kind = shape->m_Args[i];
        if (kind == 't') {
            try {
                call.m_Texts.push_back(Unescape(fields[i + 1]));
            } catch (const ScriptSyntaxError& e) {
                throw ScriptSyntaxError("argument " + std::to_string(i + 1) + ": " + e.what());
            }
        } else {
            call.m_Numbers.push_back(ParseNumber(fields[i + 1], kind != 'u', i + 1));
        }
    }
    return call;
}

// A single pass from left to right: a doubled backslash is consumed as a pair, so a t after it
// stays a plain letter.
std::string SessionScript::Unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (i + 1 == field.size())
            throw ScriptSyntaxError("bad escape: a backslash ends the field");
        const char e = field[++i];
        switch (e) {
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x': {
            // A digit past the field's end counts as -1, the same as a character that is not
            // hexadecimal.
            const int high = i + 1 < field.size() ? HexDigit(field[i + 1]) : -1;
            const int low = i + 2 < field.size() ? HexDigit(field[i + 2]) : -1;
            if (high < 0 || low < 0)
                throw ScriptSyntaxError("bad escape: \\x needs two hexadecimal digits");
            out += static_cast<char>(high * 16 + low);
            // Moves to the second digit, which the loop's own step then leaves; \x41 has given 4 *
            // 16 + 1 = 65.
            i += 2;
            break;
        }
        default:
            throw ScriptSyntaxError(std::string("bad escape \"\\") + e + "\"");
        }
    }
    return out;
}

} // namespace cli
