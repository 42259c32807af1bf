#include "TrManage/CTrParam.h"

#include "TrManage/CTrElmt.h"
#include "TrManage/XmlClean.h"

CTrParam::CTrParam(int rowCount)
    : m_NbAttr(rowCount < 0 ? 0 : rowCount), m_SetOfNAttr(static_cast<std::size_t>(m_NbAttr), 0),
      m_SetOfTag(static_cast<std::size_t>(m_NbAttr)),
      m_SetOfValue(static_cast<std::size_t>(m_NbAttr)) {}

std::string CTrParam::XMLFormatAttribut(const std::string& tag, const std::string& value) {
    // The document is built by concatenation and read back without entity
    // decoding: a value holding "<" or "&" is written in its cleaned form.
    std::string l_Cleaned;
    const bool clean = IsXMLClean(value);
    if (!clean) {
        l_Cleaned = value;
        CleanXMLValue(l_Cleaned);
    }
    const std::string& l_Value = clean ? value : l_Cleaned;
    std::string l_Line;
    l_Line.reserve(tag.size() + l_Value.size() + 31);
    l_Line += "<ATTRIBUT NAME=\"";
    l_Line += tag;
    l_Line += "\">";
    l_Line += l_Value;
    l_Line += "</ATTRIBUT>\n";
    return l_Line;
}

std::string CTrParam::XMLFormat(long& pos) {
    std::string l_StrXML;
    for (int i = 0; i < m_NbAttr; ++i) {
        const std::size_t row = static_cast<std::size_t>(i);
        const std::string l_Line = XMLFormatAttribut(m_SetOfTag[row], m_SetOfValue[row]);
        // Whole lines only: a line that would bring the text to the limit is
        // skipped, a later shorter one may still fit.
        if (l_StrXML.size() + l_Line.size() < kLineLimit)
            l_StrXML += l_Line;
    }
    pos = CTrElmt::kAtEnd;
    return l_StrXML;
}

void CTrParam::SetAttribut(int p_NAttr, const std::string& p_Value) {
    for (int i = 0; i < m_NbAttr; ++i)
        if (m_SetOfNAttr[static_cast<std::size_t>(i)] == p_NAttr)
            m_SetOfValue[static_cast<std::size_t>(i)] = p_Value;
}

int CTrParam::GetAttribut(int p_NAttr, std::string& p_Value) {
    for (int i = 0; i < m_NbAttr; ++i) {
        if (m_SetOfNAttr[static_cast<std::size_t>(i)] == p_NAttr) {
            p_Value = m_SetOfValue[static_cast<std::size_t>(i)];
            return 1;
        }
    }
    return 0;
}

int CTrParam::IndexOfTag(const std::string& tag) const {
    for (int i = 0; i < m_NbAttr; ++i)
        if (m_SetOfTag[static_cast<std::size_t>(i)] == tag)
            return i;
    return m_NbAttr;
}

int CTrParam::NAttrAt(int index) const {
    if (index < 0 || index >= m_NbAttr)
        return 0;
    return m_SetOfNAttr[static_cast<std::size_t>(index)];
}
