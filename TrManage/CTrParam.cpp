/*
 * Holds a card's values in arrays parallel to its rows and renders them as ATTRIBUT lines. SetRows
 * must run first, because the setters, getters and rendering loop up to m_NbAttr, which starts at
 * 0. Values then come in by attribute number and go out by number or as XML in row order.
 */
#include "TrManage/CTrParam.h"

#include "TrManage/CTrElmt.h"
#include "TrManage/XmlClean.h"

void CTrParam::SetRows(std::span<const ParamRow> rows) {
    m_NbAttr = static_cast<int>(rows.size());
    m_Rows = rows;
    m_Tags.clear();
    for (const ParamRow& row : rows)
        m_Tags.emplace_back(row.tag);
    // Calling this again drops the values set so far.
    m_SetOfValue.assign(rows.size(), std::string());
}

std::string CTrParam::XMLFormatAttribut(const std::string& tag, const std::string& value) const {
    TextBuffer l_Line;
    AppendAttribut(l_Line, tag, value);
    return std::string(l_Line.View());
}

void CTrParam::AppendCleanedAttribut(TextBuffer& out, std::string_view tag,
                                     std::string_view value) {
    std::string l_Cleaned(value);
    CleanXMLValue(l_Cleaned);
    AppendLine(out, tag, l_Cleaned);
}

std::string CTrParam::XMLFormat(long& pos) {
    TextBuffer l_StrXML;
    AppendXML(l_StrXML);
    pos = CTrElmt::kAtEnd;
    return std::string(l_StrXML.View());
}

void CTrParam::AppendXML(TextBuffer& out) {
    // The limit counts from here, not from text already in out. At 59,950 characters, a
    // 50-character line is taken back but a 49-character one stays.
    const std::size_t start = out.size();
    for (int i = 0; i < m_NbAttr; ++i) {
        const std::size_t row = static_cast<std::size_t>(i);
        const std::size_t mark = out.size();
        AppendAttribut(out, m_Tags[row], m_SetOfValue[row]);
        // Whole lines only: a line that would bring the text to the limit is
        // taken back, a later shorter one may still fit.
        if (out.size() - start >= kLineLimit)
            out.Truncate(mark);
    }
}

void CTrParam::SetAttribut(int p_NAttr, std::string_view p_Value) {
    // No early exit: rows sharing a number all take the value, and an unknown number changes
    // nothing.
    for (int i = 0; i < m_NbAttr; ++i)
        if (m_Rows[static_cast<std::size_t>(i)].number == p_NAttr)
            m_SetOfValue[static_cast<std::size_t>(i)].assign(p_Value);
}

void CTrParam::TakeFrames(TextList& frames) {
    // SetAttribut is virtual, so a derived class may collect the frames; here each overwrites the
    // one before.
    for (const std::string_view frame : frames)
        SetAttribut(100, frame);
    frames.clear();
}

void CTrParam::Empty() {
    for (std::string& value : m_SetOfValue)
        value.clear();
}

// Reads the first matching row; on 0, p_Value is left untouched.
int CTrParam::GetAttribut(int p_NAttr, std::string& p_Value) {
    for (int i = 0; i < m_NbAttr; ++i) {
        if (m_Rows[static_cast<std::size_t>(i)].number == p_NAttr) {
            p_Value = m_SetOfValue[static_cast<std::size_t>(i)];
            return 1;
        }
    }
    return 0;
}

int CTrParam::IndexOfTag(std::string_view tag) const {
    for (int i = 0; i < m_NbAttr; ++i)
        if (m_Tags[static_cast<std::size_t>(i)] == tag)
            return i;
    // Not a valid index; NAttrAt answers 0 for it.
    return m_NbAttr;
}

int CTrParam::NAttrAt(int index) const {
    if (index < 0 || index >= m_NbAttr)
        return 0;
    return m_Rows[static_cast<std::size_t>(index)].number;
}
