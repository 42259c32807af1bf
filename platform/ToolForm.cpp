/*
 * Gathers a form's texts, rows and edit field into the one view that front ends draw.
 */
#include "platform/ToolForm.h"

ToolForm::ToolForm(const std::string& title, const std::string& subTitle, const std::string& header,
                   bool valueColumnFirst)
    : m_Title(title), m_SubTitle(subTitle), m_Header(header), m_List(valueColumnFirst) {}

// Filled from the fields at each call, so ask again after a change to the form.
sesmark::FormView ToolForm::View() const {
    sesmark::FormView view;
    view.m_Title = m_Title;
    view.m_SubTitle = m_SubTitle;
    view.m_Header = m_Header;
    view.m_Prompt = m_Prompt;
    view.m_Help = m_Help;
    view.m_Rows = m_List.Rows();
    view.m_ValueColumnFirst = m_List.ValueColumnFirst();
    view.m_CurrentRow = m_List.Selected();
    // Tells a closed field from an open one whose text and mask are empty.
    view.m_HasEdit = m_Edit.IsActive();
    view.m_EditText = m_Edit.Text();
    view.m_EditMask = m_Edit.Mask();
    view.m_EditMaxLength = m_Edit.MaxLength();
    view.m_Keys = m_Keys;
    view.m_Message = m_Message;
    return view;
}
