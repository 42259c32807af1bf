// A front end that draws forms with curses in the terminal and reads the
// keyboard, function keys included. The terminal is taken over when a form is
// shown and given back (endwin) when it ends. Forms hold ISO-8859-1 texts: they
// are drawn, and typed characters read back, in the terminal's own encoding
// (UTF-8 or ISO-8859-1, from the locale); a typed character beyond ISO-8859-1
// is refused with a beep. A program still in the "C" locale is given the
// environment's character type while a form is shown. Below the form: the
// message saying why the last key was refused, and the line of key hints at
// the foot of the screen.
#pragma once

#include <sesmark/forms.h>

#include <cstdio>
#include <string>

struct screen; // the curses screen

class TerminalFrontEnd : public sesmark::FormFrontEnd {
public:
    TerminalFrontEnd() = default;
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    // Whether standard input is a terminal.
    static bool Usable();

    void Open(const sesmark::FormView& view) override;
    void Paint(const sesmark::FormView& view) override;
    bool NextEvent(sesmark::FormEvent& event) override;
    void Refused() override;
    void Close() override;
    // Keeps the form as text; Close writes it, in the terminal's encoding, once
    // the terminal is given back.
    void Print(const sesmark::FormView& view) override;

private:
    // Gives back the "C" locale when Open left it.
    void RestoreLocale();

    screen* m_Screen = nullptr;
    bool m_RestoreLocale = false; // Open set the environment's character type
    std::FILE* m_Out = nullptr;   // standard output or error, where the screen is drawn
    sesmark::FormView m_Last;
    std::string m_Printed; // forms printed while the form was shown
};
