// The form window's contents: title texts, header, the prompt and help lines of
// the current field, the list of rows and the edit field. It knows nothing of
// keys or drawing; View gives front ends what to draw.
#pragma once

#include "platform/ToolEdit.h"
#include "platform/ToolFormList.h"

#include <sesmark/forms.h>

#include <string>

class ToolForm {
public:
    // valueColumnFirst: the list's column order (see ToolFormList).
    ToolForm(const std::string& title, const std::string& subTitle, const std::string& header,
             bool valueColumnFirst);

    void SetPrompt(const std::string& prompt) { m_Prompt = prompt; }
    void SetHelp(const std::string& help) { m_Help = help; }
    // The line of key hints.
    void SetKeys(const std::string& keys) { m_Keys = keys; }
    // Why the last key was refused; the empty text when it was not.
    void SetMessage(const std::string& message) { m_Message = message; }
    const std::string& Title() const { return m_Title; }
    const std::string& SubTitle() const { return m_SubTitle; }
    const std::string& Header() const { return m_Header; }
    const std::string& Prompt() const { return m_Prompt; }
    const std::string& Help() const { return m_Help; }
    const std::string& Keys() const { return m_Keys; }
    const std::string& Message() const { return m_Message; }

    ToolFormList& List() { return m_List; }
    const ToolFormList& List() const { return m_List; }
    ToolEdit& Edit() { return m_Edit; }
    const ToolEdit& Edit() const { return m_Edit; }

    sesmark::FormView View() const;

private:
    std::string m_Title;
    std::string m_SubTitle;
    std::string m_Header;
    std::string m_Prompt;
    std::string m_Help;
    std::string m_Keys;
    std::string m_Message;
    ToolFormList m_List;
    ToolEdit m_Edit;
};
