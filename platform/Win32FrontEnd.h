// The front end of the Windows build: each form is a modal window of the
// library's own class, with static controls for the texts and an edit control
// for the field being typed. The window is owned by the active window of the
// calling thread (the host's window), which is disabled while the form is
// shown and enabled and given the focus again after; it is centred on that
// window, kept on top, and runs in the host's thread: NextEvent is a local
// message loop (get, translate, dispatch) that hands the form's keys and
// typed characters to the form layer, which filters them and says why one is
// refused. Texts are Windows-1252 bytes: they are drawn, and typed characters
// read back, through that code page, whatever the system's ANSI code page is.
// The window uses the system's message font at the window's DPI (per-monitor
// where the system has it) and follows a move to a monitor of another DPI.
#pragma once

#include <sesmark/forms.h>

#include <memory>

class Win32FrontEnd : public sesmark::FormFrontEnd {
public:
    Win32FrontEnd();
    ~Win32FrontEnd() override;
    Win32FrontEnd(const Win32FrontEnd&) = delete;
    Win32FrontEnd& operator=(const Win32FrontEnd&) = delete;

    // Whether the process runs on a desktop a user sees (not a service's).
    static bool Usable();

    // Creates and shows the window; when it cannot be created, the form ends
    // at once, as with no user interface.
    void Open(const sesmark::FormView& view) override;
    void Paint(const sesmark::FormView& view) override;
    // Keys: Enter, Escape, Tab (Shift+Tab as Up), the arrows, Backspace,
    // Delete, F1 to F12; the window's close button and Alt+F4 give Escape.
    // False when the thread's message queue is told to quit (the quit message
    // is posted again for the host's own loop).
    bool NextEvent(sesmark::FormEvent& event) override;
    void Refused() override;
    void Close() override;

private:
    struct Window;
    std::unique_ptr<Window> m_Window;
};
