/*
 * Keeps rows in the order they were added and tests each index it is given before using it.
 */
#include "platform/ToolFormList.h"

ToolFormList::ToolFormList(bool valueColumnFirst) : m_ValueColumnFirst(valueColumnFirst) {}

int ToolFormList::AddRow(const std::string& label, const std::string& value) {
    m_Rows.push_back(sesmark::FormRow{label, value});
    return Count() - 1;
}

void ToolFormList::SetValue(int index, const std::string& value) {
    if (index >= 0 && index < Count())
        m_Rows[static_cast<std::size_t>(index)].m_Value = value;
}

// The reference may dangle after the next AddRow, which can move the rows.
const std::string& ToolFormList::Value(int index) const {
    static const std::string empty;
    return index >= 0 && index < Count() ? m_Rows[static_cast<std::size_t>(index)].m_Value : empty;
}

const std::string& ToolFormList::Label(int index) const {
    static const std::string empty;
    return index >= 0 && index < Count() ? m_Rows[static_cast<std::size_t>(index)].m_Label : empty;
}

void ToolFormList::Select(int index) {
    // Tested against the rows present now: selecting 0 before the first AddRow gives -1.
    m_Selected = index >= 0 && index < Count() ? index : -1;
}
