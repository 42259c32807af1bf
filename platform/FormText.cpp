/*
 * Lays a form out in two passes over its rows: the first measures the column printed first, the
 * second pads that column so the other one lines up.
 */
#include "platform/FormText.h"

#include "platform/Text.h"

#include <algorithm>

std::string FormAsText(const sesmark::FormView& view) {
    std::string text;
    auto line = [&text](const std::string& l) {
        text += text::TrimRight(l, " ");
        text += '\n';
    };
    for (const std::string* head : {&view.m_Title, &view.m_SubTitle, &view.m_Header})
        if (!head->empty())
            line(*head);
    line(std::string());
    std::size_t firstWidth = 0;
    for (const sesmark::FormRow& row : view.m_Rows)
        firstWidth =
            std::max(firstWidth, (view.m_ValueColumnFirst ? row.m_Value : row.m_Label).size());
    for (const sesmark::FormRow& row : view.m_Rows) {
        const std::string& first = view.m_ValueColumnFirst ? row.m_Value : row.m_Label;
        const std::string& second = view.m_ValueColumnFirst ? row.m_Label : row.m_Value;
        // With first entries "Name" and "Id", firstWidth is 4 and "Id" gets two padding spaces
        // before the gap.
        line(first + std::string(firstWidth - first.size(), ' ') + "  " + second);
    }
    return text;
}
