// The keypad-driven window base of the entry windows: a modal form shown
// through the current front end, with the pieces of a local message loop (get,
// translate, dispatch) and the last key pressed. Keys reach the derived window
// through its event handlers; typed characters go to the edit field.
//
// A derived window runs the loop with RunModal, saying after each event whether
// the key it ended on closes the window.
#pragma once

#include "platform/ToolForm.h"

#include <sesmark/forms.h>

#include <functional>
#include <memory>
#include <string>

class ToolWindow {
public:
    // valueColumnFirst: the form list's column order (see ToolFormList).
    ToolWindow(const std::string& title, const std::string& subTitle, const std::string& header,
               bool valueColumnFirst);
    virtual ~ToolWindow();
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    ToolForm& Form() { return m_Form; }
    const ToolForm& Form() const { return m_Form; }

    // Takes the front end chosen now; the window keeps it until Destroy.
    void Create();
    // Opens the form in the front end (after Create).
    void Show();
    // Has the front end draw the form as it is.
    void Paint();
    // Ends the form in the front end; also run by the destructor.
    void Destroy();

    // The next event from the front end; false when the window was closed or
    // the front end has no more events.
    bool GetMessage(sesmark::FormEvent& event);
    // Turns control characters into their keys: carriage return and line feed
    // into Enter, escape into Escape, tab into Tab, backspace and delete into
    // Backspace.
    static void TranslateMessage(sesmark::FormEvent& event);
    // Hands a key to the window's handlers (and holds it as the last key) or a
    // character to the edit field, then repaints.
    void DispatchMessage(const sesmark::FormEvent& event);

    // Creates the window (then runs prepare, which may open the edit field),
    // shows and paints it, and runs its message loop: get, translate, dispatch,
    // then ends(key) with the last key pressed, which may replace that key (the
    // window then holds the new one) and returns true to end the loop. The loop
    // also ends when no event comes any more. Destroys the window and returns
    // the last key held: Escape (27) when no key was pressed.
    int RunModal(const std::function<void()>& prepare, const std::function<bool(int& key)>& ends);

    int GetLastKey() const { return m_LastKey; }
    void SetLastKey(int key) { m_LastKey = key; }

    // The form's print action: hands the form as it stands to the front end's
    // Print (while the form is shown; otherwise nothing happens).
    void PrintForm();

    // Ends the message loop: the next GetMessage returns false.
    void CloseWindow() { m_Closed = true; }

protected:
    // Refuses the key being handled: shows why (until the next key or typed
    // character) and has the front end signal it.
    void Refuse(const std::string& message);

    // Enter.
    virtual void EnterEvent() {}
    // F1 to F12.
    virtual void ToucheFonctionEvent(int key) { (void)key; }
    // Up, Down, Left, Right and Tab.
    virtual void ArrowEvent(int key) { (void)key; }
    // Escape: closes the window, as the tool's windows do.
    virtual void EscapeEvent() { CloseWindow(); }
    // A typed character the edit field did not take (not one it accepts, or
    // the field is full): by default only signalled; a window says why with
    // Refuse, so that no character is dropped unseen.
    virtual void CharRefusedEvent(char c) {
        (void)c;
        Refuse(std::string());
    }

private:
    ToolForm m_Form;
    std::shared_ptr<sesmark::FormFrontEnd> m_FrontEnd;
    bool m_Shown = false;
    bool m_Closed = false;
    int m_LastKey = sesmark::kFormKeyEscape;
};
