// A JSON writer that appends straight to a text, for the readers' large
// outputs: no document is built. Strings are taken as the trace's ISO-8859-1
// bytes (ASCII texts pass unchanged), or with the Utf8 forms as UTF-8 text
// (a path through PathText), and written as UTF-8 with every control
// character escaped: C0 as JSON requires, and DEL and C1 (U+0080 to U+009F)
// too, so that no text reaches a terminal raw.
#pragma once

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : m_Out(out) {}
    // Indented output for documents a person reads (list --json, pdv show
    // --json, the archive's): each member and element on a line of its own,
    // `width` blanks a level, "name": value. 0, the default, is compact.
    void SetIndent(int width) { m_Indent = width; }

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The name of the next member of the object being written.
    void Key(std::string_view name);
    // The same for a name of the program's own, which holds nothing to escape
    // (ASCII letters, digits and '_'): written as it is.
    void PlainKey(std::string_view name) {
        if (m_Indent != 0) {
            Key(std::string_view(name));
            return;
        }
        // The comma before it, when one is due, and "name": grown in one step.
        std::size_t comma = 0;
        if (m_AfterKey) {
            m_AfterKey = false;
        } else if (!m_First.empty()) {
            comma = m_First.back() ? 0 : 1;
            m_First.back() = false;
        }
        const std::size_t at = m_Out.size();
        m_Out.resize(at + comma + name.size() + 3);
        char* p = m_Out.data() + at;
        if (comma != 0)
            *p++ = ',';
        *p++ = '"';
        std::memcpy(p, name.data(), name.size());
        p += name.size();
        p[0] = '"';
        p[1] = ':';
        m_AfterKey = true;
    }
    // A name written in the program as a literal is such a name: the member
    // calls below take it as it is, without the escaper (a text of the trace
    // goes through the string_view forms).
    template <std::size_t N> void Key(const char (&name)[N]) { PlainKey({name, N - 1}); }

    void String(std::string_view latin1);
    // A string that is valid UTF-8 already (PathText gives such text):
    // escaped, not converted.
    void Utf8String(std::string_view utf8);
    void Number(std::int64_t value);
    void Unsigned(std::uint64_t value);
    void Bool(bool value);
    void Null();
    // A string, or null when it is empty.
    void StringOrNull(std::string_view latin1);

    // Member shorthands: `name` a text to escape or a literal (see Key).
    template <class Name> void Member(const Name& name, std::string_view latin1) {
        Key(name);
        String(latin1);
    }
    template <class Name> void MemberUtf8(const Name& name, std::string_view utf8) {
        Key(name);
        Utf8String(utf8);
    }
    template <class Name> void MemberNumber(const Name& name, std::int64_t value) {
        Key(name);
        Number(value);
    }
    template <class Name> void MemberUnsigned(const Name& name, std::uint64_t value) {
        Key(name);
        Unsigned(value);
    }
    template <class Name> void MemberBool(const Name& name, bool value) {
        Key(name);
        Bool(value);
    }

    // A string whose escaped form (AppendEscaped) is at hand.
    void EscapedString(std::string_view escaped);
    // Members already written as JSON text ("a":1,"b":"x"), into the object
    // being written.
    void Members(std::string_view json);

    // Appends the escaped form of a string, without quotes.
    static void AppendEscaped(std::string& out, std::string_view latin1);
    // The same for valid UTF-8 text: escaped, not converted.
    static void AppendEscapedUtf8(std::string& out, std::string_view utf8);

private:
    void BeforeValue();
    void Close(char bracket);

    std::string& m_Out;
    std::vector<char> m_First; // per open object or array: no member written yet
    bool m_AfterKey = false;
    int m_Indent = 0;
};

// Collects text and writes it to a stream in large blocks.
class BufferedOut {
public:
    explicit BufferedOut(std::ostream& out) : m_Stream(out) { m_Text.reserve(kBlock + 4096); }
    ~BufferedOut() { Flush(); }
    BufferedOut(const BufferedOut&) = delete;
    BufferedOut& operator=(const BufferedOut&) = delete;

    std::string& Text() { return m_Text; }
    // Writes out what has been collected once it is a block or more.
    void Step() {
        if (m_Text.size() >= kBlock)
            Flush();
    }
    void Flush() {
        if (!m_Text.empty())
            m_Stream.write(m_Text.data(), static_cast<std::streamsize>(m_Text.size()));
        m_Text.clear();
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    std::ostream& m_Stream;
    std::string m_Text;
};

} // namespace cli
