#include "TrManage/CTrCmd.h"

#include "TrManage/TraceDecoder.h"
#include "platform/Text.h"
#include "platform/TextBuffer.h"

#include <charconv>

void CTrCmd::SetCommand(int kind) {
    m_Kind = kind >= 1 && kind <= 53 ? kind : 0;
}

// One bracket, chosen by the command phase at the moment the text is asked for:
// the recorder sets the phase just before it posts the write.
std::string CTrCmd::XMLFormat(long& pos) {
    TextBuffer text;
    AppendXML(text, pos);
    return std::string(text.View());
}

void CTrCmd::AppendXML(TextBuffer& out, long& pos) {
    using namespace std::string_view_literals;
    pos = kAtEnd;
    if (*m_Phase != -1) {
        out.Append("</COMMAND>\n\n"sv);
        return;
    }
    char kind[16];
    const auto [end, ec] = std::to_chars(kind, kind + sizeof kind, m_Kind);
    (void)ec; // an int always fits
    text::AppendPieces(out, "<COMMAND NAME=\""sv, std::string_view(kind, end), "\">\n"sv);
}

void CTrCmd::SetAttribut(int n, const std::string& value) {
    SetCommand(n == 1 ? text::LeadingNumber(value) : 0);
}

int CTrCmd::GetAttribut(int n, std::string& value) {
    if (n != 0)
        return 0;
    value = std::to_string(m_Kind);
    return 1;
}

// The stream stands at the "<" of the start tag. Only the start tag is parsed:
// the trace reader reads the command's content (its cards and contexts) itself,
// element by element, and moves past the start tag afterwards. Parsing the
// whole command here would hold every card of a long command in memory at once.
void CTrCmd::XMLLoad(TraceStream& stream) {
    TraceDecoder decoder;
    LoadWith(decoder, stream);
}

void CTrCmd::LoadWith(TraceDecoder& decoder, TraceStream& stream) {
    std::vector<sesmark::Attribute> attributes;
    decoder.DecodeStartTag(stream, attributes);
    for (sesmark::Attribute& attribute : attributes)
        SetAttributByName(std::move(attribute.name), std::move(attribute.value));
}

void CTrCmd::SetAttributByName(std::string name, std::string value) {
    if (name == "NAME")
        SetCommand(text::LeadingNumber(value));
}
