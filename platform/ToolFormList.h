// The list of a form: its rows, each a label and a value, shown in two columns
// whose order the window gives when the list is created (the entry windows
// take it from the phrase dictionary).
#pragma once

#include <sesmark/forms.h>

#include <string>
#include <vector>

class ToolFormList {
public:
    // valueColumnFirst: the value column is shown before the label column.
    explicit ToolFormList(bool valueColumnFirst);

    // Appends a row; returns its index.
    int AddRow(const std::string& label, const std::string& value);
    int Count() const { return static_cast<int>(m_Rows.size()); }
    // Out-of-range indexes are ignored (and read as the empty text).
    void SetValue(int index, const std::string& value);
    const std::string& Value(int index) const;
    const std::string& Label(int index) const;

    // The current row, -1 for none; an out-of-range index selects none.
    void Select(int index);
    int Selected() const { return m_Selected; }

    bool ValueColumnFirst() const { return m_ValueColumnFirst; }
    const std::vector<sesmark::FormRow>& Rows() const { return m_Rows; }

private:
    std::vector<sesmark::FormRow> m_Rows;
    int m_Selected = -1;
    bool m_ValueColumnFirst;
};
