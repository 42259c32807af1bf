#include "platform/TerminalFrontEnd.h"

#include "platform/FormText.h"

// The wide-character curses: texts are drawn as characters, whatever the
// terminal's encoding, and typed characters arrive as characters.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Draws text (ISO-8859-1: each byte is the character of the same code) from
// column x of line y, cut at the right edge. A character the locale cannot
// write (an accented letter in an ASCII terminal) is drawn as "?", where
// curses would leave it out without a trace.
void Put(int y, int x, const std::string& text) {
    if (y < 0 || y >= LINES || x >= COLS)
        return;
    std::wstring wide;
    wide.reserve(text.size());
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (const char c : text) {
        wchar_t w = static_cast<wchar_t>(static_cast<unsigned char>(c));
        if (std::wcrtomb(bytes, w, &state) == static_cast<std::size_t>(-1)) {
            w = L'?';
            state = std::mbstate_t{};
        }
        wide += w;
    }
    mvaddnwstr(y, x, wide.c_str(), std::max(0, COLS - x));
}

// Whether the program left the character type of the "C" locale, in which
// curses could neither draw nor read any character beyond ASCII.
bool PlainCLocale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    return current == nullptr || std::strcmp(current, "C") == 0 ||
           std::strcmp(current, "POSIX") == 0;
}

// ISO-8859-1 text in the encoding of the current locale; "?" for a character
// the locale cannot write.
std::string InTerminalEncoding(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (const char c : text) {
        const std::size_t n =
            std::wcrtomb(bytes, static_cast<wchar_t>(static_cast<unsigned char>(c)), &state);
        if (n == static_cast<std::size_t>(-1)) {
            out += '?';
            state = std::mbstate_t{};
        } else {
            out.append(bytes, n);
        }
    }
    return out;
}

} // namespace

TerminalFrontEnd::~TerminalFrontEnd() {
    Close();
}

bool TerminalFrontEnd::Usable() {
    return isatty(STDIN_FILENO) == 1;
}

void TerminalFrontEnd::Open(const sesmark::FormView& view) {
    Close();
    // Draw on standard output when it is the terminal, else on standard error.
    if (isatty(STDOUT_FILENO) == 1)
        m_Out = stdout;
    else if (isatty(STDERR_FILENO) == 1)
        m_Out = stderr;
    else
        return;
    std::fflush(m_Out);
    // Texts reach the terminal in its own encoding (UTF-8 or ISO-8859-1, as
    // LANG and LC_* say): a program that kept the "C" locale gets the
    // environment's character type while the form is shown, and its own back
    // afterwards.
    if (PlainCLocale() && std::setlocale(LC_CTYPE, "") != nullptr)
        m_RestoreLocale = true;
    m_Screen = newterm(nullptr, m_Out, stdin);
    if (m_Screen == nullptr) {
        RestoreLocale();
        return;
    }
    set_term(m_Screen);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(50);
    m_Last = view;
}

void TerminalFrontEnd::Paint(const sesmark::FormView& view) {
    m_Last = view;
    if (m_Screen == nullptr)
        return;
    erase();
    int y = 0;
    attron(A_BOLD);
    Put(y++, 0, view.m_Title);
    attroff(A_BOLD);
    Put(y++, 0, view.m_SubTitle);
    Put(y++, 0, view.m_Header);
    ++y;
    std::size_t labelWidth = 0;
    for (const sesmark::FormRow& row : view.m_Rows)
        labelWidth = std::max(labelWidth, row.m_Label.size());
    int cursorY = -1;
    int cursorX = 0;
    for (std::size_t i = 0; i < view.m_Rows.size(); ++i) {
        const sesmark::FormRow& row = view.m_Rows[i];
        const bool current = static_cast<int>(i) == view.m_CurrentRow;
        std::string value = row.m_Value;
        if (current && view.m_HasEdit)
            value = view.m_EditText.empty() ? view.m_EditMask : view.m_EditText;
        const std::string label = row.m_Label + std::string(labelWidth - row.m_Label.size(), ' ');
        const std::size_t valueWidth =
            std::max({value.size(), view.m_EditMaxLength, view.m_EditMask.size()});
        Put(y, 0, current ? ">" : " ");
        if (current)
            attron(A_REVERSE);
        if (view.m_ValueColumnFirst)
            Put(y, 2, value + std::string(valueWidth - value.size(), ' ') + "  " + label);
        else
            Put(y, 2, label + "  " + value);
        if (current)
            cursorX = 2 + static_cast<int>(view.m_EditText.size()) +
                      (view.m_ValueColumnFirst ? 0 : static_cast<int>(labelWidth + 2));
        if (current) {
            attroff(A_REVERSE);
            cursorY = y;
        }
        ++y;
    }
    ++y;
    Put(y++, 0, view.m_Prompt);
    std::size_t start = 0;
    while (start <= view.m_Help.size() && !view.m_Help.empty()) {
        std::size_t nl = view.m_Help.find('\n', start);
        if (nl == std::string::npos)
            nl = view.m_Help.size();
        Put(y++, 0, view.m_Help.substr(start, nl - start));
        start = nl + 1;
    }
    // Why the last key was refused, then the keys on the bottom line.
    if (!view.m_Message.empty()) {
        ++y;
        attron(A_BOLD);
        Put(std::min(y, LINES - 2), 0, "! " + view.m_Message);
        attroff(A_BOLD);
    }
    if (!view.m_Keys.empty()) {
        attron(A_REVERSE);
        Put(LINES - 1, 0, view.m_Keys + std::string(std::max(0, COLS - 1), ' '));
        attroff(A_REVERSE);
    }
    if (cursorY >= 0 && view.m_HasEdit) {
        curs_set(1);
        move(cursorY, std::min(cursorX, COLS - 1));
    } else {
        curs_set(0);
    }
    refresh();
}

bool TerminalFrontEnd::NextEvent(sesmark::FormEvent& event) {
    if (m_Screen == nullptr)
        return false;
    for (;;) {
        wint_t typed = 0;
        const int got = get_wch(&typed);
        if (got == ERR)
            return false; // the input was closed
        if (got == OK) {
            if (typed <= 0xFF) {
                // Control characters (return, escape, tab, backspace) are
                // translated into their keys by the form.
                event = sesmark::FormEvent::MakeChar(static_cast<char>(typed));
                return true;
            }
            beep(); // no ISO-8859-1 character: no form can take it
            continue;
        }
        const int c = static_cast<int>(typed); // a function key
        if (c == KEY_RESIZE) {
            Paint(m_Last);
            continue;
        }
        if (c >= KEY_F(1) && c <= KEY_F(12)) {
            event = sesmark::FormEvent::MakeKey(sesmark::kFormKeyF1 + (c - KEY_F(1)));
            return true;
        }
        int key = 0;
        switch (c) {
        case KEY_ENTER:
            key = sesmark::kFormKeyEnter;
            break;
        case KEY_UP:
        case KEY_BTAB:
            key = sesmark::kFormKeyUp;
            break;
        case KEY_DOWN:
            key = sesmark::kFormKeyDown;
            break;
        case KEY_LEFT:
            key = sesmark::kFormKeyLeft;
            break;
        case KEY_RIGHT:
            key = sesmark::kFormKeyRight;
            break;
        case KEY_BACKSPACE:
            key = sesmark::kFormKeyBackspace;
            break;
        case KEY_DC:
            key = sesmark::kFormKeyDelete;
            break;
        default:
            break;
        }
        if (key != 0) {
            event = sesmark::FormEvent::MakeKey(key);
            return true;
        }
        // Any other curses key means nothing to a form.
    }
}

void TerminalFrontEnd::Refused() {
    if (m_Screen != nullptr)
        beep();
}

void TerminalFrontEnd::Print(const sesmark::FormView& view) {
    if (m_Screen != nullptr)
        m_Printed += FormAsText(view);
}

void TerminalFrontEnd::RestoreLocale() {
    if (m_RestoreLocale)
        std::setlocale(LC_CTYPE, "C");
    m_RestoreLocale = false;
}

void TerminalFrontEnd::Close() {
    if (m_Screen != nullptr) {
        endwin();
        delscreen(m_Screen);
        m_Screen = nullptr;
        const std::string printed = InTerminalEncoding(m_Printed);
        RestoreLocale();
        if (m_Out != nullptr) {
            std::fwrite(printed.data(), 1, printed.size(), m_Out);
            std::fflush(m_Out);
        }
    }
    m_Printed.clear();
    m_Out = nullptr;
}
