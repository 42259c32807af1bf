/*
 * Runs a form as a modal dialog on top of a front end. Each pass of RunModal fetches one event,
 * turns control characters into keys, passes the result to the edit field or a virtual handler,
 * repaints, and asks the caller whether to stop. The front end is given a new View of m_Form at
 * each drawing. Create must come before Show, and Show before GetMessage, which otherwise returns
 * false.
 */
#include "platform/ToolWindow.h"

#include "platform/FormFrontEnd.h"

ToolWindow::ToolWindow(const std::string& title, const std::string& subTitle,
                       const std::string& header, bool valueColumnFirst)
    : m_Form(title, subTitle, header, valueColumnFirst) {}

ToolWindow::~ToolWindow() {
    Destroy();
}

void ToolWindow::Create() {
    // A form still shown is closed in its old front end before that pointer is replaced.
    Destroy();
    m_FrontEnd = CurrentFormFrontEnd();
    m_Closed = false;
    m_LastKey = sesmark::kFormKeyEscape;
}

void ToolWindow::Show() {
    if (m_FrontEnd && !m_Shown) {
        m_Shown = true;
        m_FrontEnd->Open(m_Form.View());
    }
}

void ToolWindow::Paint() {
    if (m_FrontEnd && m_Shown)
        m_FrontEnd->Paint(m_Form.View());
}

int ToolWindow::RunModal(const std::function<void()>& prepare,
                         const std::function<bool(int& key)>& ends) {
    Create();
    if (prepare)
        prepare();
    Show();
    Paint();
    // Set again after prepare, which may have changed the last key.
    SetLastKey(sesmark::kFormKeyEscape);
    sesmark::FormEvent event;
    while (GetMessage(event)) {
        TranslateMessage(event);
        DispatchMessage(event);
        // A typed character leaves the last key alone: after F1 then 'a', ends is given F1 twice.
        int key = GetLastKey();
        const bool done = ends(key);
        SetLastKey(key);
        if (done)
            break;
    }
    Destroy();
    return GetLastKey();
}

void ToolWindow::Destroy() {
    if (m_FrontEnd && m_Shown)
        m_FrontEnd->Close();
    m_Shown = false;
    m_FrontEnd.reset();
}

void ToolWindow::PrintForm() {
    if (m_FrontEnd && m_Shown)
        m_FrontEnd->Print(m_Form.View());
}

bool ToolWindow::GetMessage(sesmark::FormEvent& event) {
    // CloseWindow called in a handler takes effect here, so the current event is still painted and
    // passed to ends.
    if (m_Closed || !m_FrontEnd || !m_Shown)
        return false;
    return m_FrontEnd->NextEvent(event);
}

void ToolWindow::TranslateMessage(sesmark::FormEvent& event) {
    if (event.m_Kind != sesmark::FormEvent::Char)
        return;
    switch (event.m_Code) {
    case '\r':
    case '\n':
        event = sesmark::FormEvent::MakeKey(sesmark::kFormKeyEnter);
        break;
    case 27:
        event = sesmark::FormEvent::MakeKey(sesmark::kFormKeyEscape);
        break;
    case '\t':
        event = sesmark::FormEvent::MakeKey(sesmark::kFormKeyTab);
        break;
    case 8:
    // Character 127 removes one character; kFormKeyDelete, a key event, clears the whole text.
    case 127:
        event = sesmark::FormEvent::MakeKey(sesmark::kFormKeyBackspace);
        break;
    default:
        break;
    }
}

void ToolWindow::Refuse(const std::string& message) {
    m_Form.SetMessage(message);
    if (m_FrontEnd)
        m_FrontEnd->Refused();
}

void ToolWindow::DispatchMessage(const sesmark::FormEvent& event) {
    // A refusal's message answers one key: the next event clears it.
    m_Form.SetMessage(std::string());
    if (event.m_Kind == sesmark::FormEvent::Char) {
        const char c = static_cast<char>(event.m_Code);
        if (!m_Form.Edit().InsertChar(c))
            CharRefusedEvent(c);
        Paint();
        return;
    }
    const int key = event.m_Code;
    // Held before the handler runs, so a handler can replace it with SetLastKey.
    m_LastKey = key;
    switch (key) {
    case sesmark::kFormKeyEnter:
        EnterEvent();
        break;
    case sesmark::kFormKeyEscape:
        EscapeEvent();
        break;
    case sesmark::kFormKeyBackspace:
        m_Form.Edit().Backspace();
        break;
    case sesmark::kFormKeyDelete:
        m_Form.Edit().Clear();
        break;
    case sesmark::kFormKeyUp:
    case sesmark::kFormKeyDown:
    case sesmark::kFormKeyLeft:
    case sesmark::kFormKeyRight:
    case sesmark::kFormKeyTab:
        ArrowEvent(key);
        break;
    default:
        // Other keys reach no handler, yet stay held for ends to judge.
        if (key >= sesmark::kFormKeyF1 && key <= sesmark::kFormKeyF12)
            ToucheFonctionEvent(key);
        break;
    }
    Paint();
}
