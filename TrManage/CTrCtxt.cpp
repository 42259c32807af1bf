#include "TrManage/CTrCtxt.h"

#include "TrManage/TraceDecoder.h"
#include "platform/Text.h"
#include "platform/TextBuffer.h"
#include "platform/TraceStream.h"

// Name and text are written as they are: contexts are not sanitised.
std::string CTrCtxt::XMLFormat(long& pos) {
    TextBuffer text;
    AppendXML(text, pos);
    return std::string(text.View());
}

void CTrCtxt::AppendXML(TextBuffer& out, long& pos) {
    using namespace std::string_view_literals;
    pos = kAtEnd;
    const auto Value = [](const std::optional<std::string>& v) {
        return v ? std::string_view(*v) : std::string_view();
    };
    text::AppendPieces(out, "<CONTEXT NAME=\""sv, Value(m_Name), "\">"sv, Value(m_Text),
                       "</CONTEXT>\n\n"sv);
}

void CTrCtxt::SetAttribut(int n, const std::string& value) {
    if (n == 1)
        m_Name = value;
    else if (n == 2)
        m_Text = value;
}

int CTrCtxt::GetAttribut(int, std::string&) {
    return 0;
}

// Called just after "<CONTEXT " was consumed; the trace decoder reads it.
void CTrCtxt::XMLLoad(TraceStream& stream) {
    TraceDecoder decoder;
    LoadWith(decoder, stream);
}

void CTrCtxt::LoadWith(TraceDecoder& decoder, TraceStream& stream) {
    ContextRecord record;
    decoder.DecodeContext(stream, record);
    if (record.hasName)
        m_Name = std::move(record.name);
    m_Text = std::move(record.text);
}

void CTrCtxt::SetAttributByName(std::string name, std::string value) {
    if (name == "NAME")
        m_Name = std::move(value);
}
