#include "TrManage/CTrCtxt.h"

#include "TrManage/CXMLElt.h"
#include "platform/TraceStream.h"

// Name and text are written as they are: contexts are not sanitised.
std::string CTrCtxt::XMLFormat(long& pos) {
    pos = kAtEnd;
    return "<CONTEXT NAME=\"" + m_Name.value_or(std::string()) + "\">" +
           m_Text.value_or(std::string()) + "</CONTEXT>\n\n";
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

// Called just after "<CONTEXT " was consumed. Stepping back 11 puts the stream
// at or shortly before the "<"; the element reader skips forward to it.
void CTrCtxt::XMLLoad(TraceStream& stream) {
    stream.Back(11);
    CXMLElt element(&stream, 0);
    element.Parse("CONTEXT");
    for (int i = 0; i < element.GetAttrCount(); ++i)
        SetAttributByName(element.GetAttrName(i), element.GetAttrValue(i));
    m_Text = element.GetText();
    element.DeleteTree();
}

void CTrCtxt::SetAttributByName(std::string name, std::string value) {
    if (name == "NAME")
        m_Name = std::move(value);
}
