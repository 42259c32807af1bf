/// @file
/// The library's entry windows (vehicle identification, point of sale) are drawn
/// and fed with keys by a front end. A host chooses one of the library's front
/// ends by name, or gives its own to draw the forms in its user interface.
///
/// Choice by name, through SetFormFrontEnd(text) or the environment variable
/// SESMARK_FORMS (read when a form is first shown and no choice was made):
///   "none" (or nothing chosen, except on Windows)
///                               no user interface: a form ends at once, as when
///                               its message loop runs dry, so a window returns
///                               Escape (27) and a host without a screen never
///                               blocks;
///   "win32"                     Windows only, and what nothing chosen gives there
///                               (unless the process has no visible desktop, as a
///                               service: then "none"): the library's own modal
///                               window over the host's active window, which is
///                               disabled while it is shown;
///   "terminal"                  drawn with curses in the terminal; taken as
///                               "none" when standard input is not a terminal
///                               (and always on Windows);
///   "script:<file>"             keys read from a script file;
///   "script=<text>"             keys given inline.
/// A script is a sequence of typed characters and keys in braces: "QZ1234{ENTER}"
/// types "QZ1234" and presses Enter. Keys: {ENTER}, {ESC}, {TAB}, {UP}, {DOWN},
/// {LEFT}, {RIGHT}, {BACKSPACE}, {DEL}, {F1} to {F12} (names in any case); "{{"
/// types a "{". Line feeds and carriage returns are ignored, so a script file may
/// be split over lines. One script serves every form shown after it was chosen;
/// when it runs out, the form showing ends as with "none".
///
/// Printing. A form's print action (F8 on the point-of-sale form) hands the form
/// as it stands to the front end's Print. "none" and "script" print nothing;
/// "terminal" keeps each printed form as text (FormView rows laid out as on the
/// screen, see Print below) and writes it, after the form closed and the terminal
/// was given back, to the stream the form was drawn on (standard output, or
/// standard error when only that is a terminal). A host's own front end prints
/// as it likes.
#pragma once

#include <sesmark/export.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace sesmark {

/// Key codes of the tool's keypad, as the entry windows see them.
enum FormKeyCode : int {
    kFormKeyBackspace = 8, ///< the Backspace key
    kFormKeyTab = 9,       ///< the Tab key
    kFormKeyEnter = 13,    ///< the Enter key
    kFormKeyEscape = 27,   ///< the Escape key
    kFormKeyLeft = 37,     ///< the left arrow
    kFormKeyUp = 38,       ///< the up arrow
    kFormKeyRight = 39,    ///< the right arrow
    kFormKeyDown = 40,     ///< the down arrow
    kFormKeyDelete = 46,   ///< the Delete key
    kFormKeyF1 = 112,      ///< F2 to F12 follow: F(n) is 111 + n
    kFormKeyF7 = 118,      ///< F7 (111 + 7)
    kFormKeyF8 = 119,      ///< F8: the form's print action on the point-of-sale form
    kFormKeyF12 = 123,     ///< F12 (111 + 12)
};

/// One input event: a key (m_Code a FormKeyCode) or a typed character (m_Code
/// its byte, 0 to 255, ISO-8859-1). A front end may also deliver control
/// characters (carriage return, line feed, escape, tab, backspace, delete) as
/// typed characters: the form translates them into their keys.
struct FormEvent {
    /// What the event carries.
    enum Kind : int {
        Key = 0, ///< a key: m_Code is a FormKeyCode
        Char = 1 ///< a typed character: m_Code is its byte
    };
    Kind m_Kind = Key; ///< a key or a typed character
    int m_Code = 0;    ///< the key code or the character's byte

    /// A key event for a FormKeyCode.
    static FormEvent MakeKey(int code) { return FormEvent{Key, code}; }
    /// A typed-character event for an ISO-8859-1 byte.
    static FormEvent MakeChar(char c) { return FormEvent{Char, static_cast<unsigned char>(c)}; }
    /// Same kind and same code.
    bool operator==(const FormEvent&) const = default;
};

/// One row of a form: a label and its value.
struct FormRow {
    std::string m_Label; ///< the row's label
    std::string m_Value; ///< the row's value
};

/// Everything a front end draws of a form.
struct FormView {
    std::string m_Title;             ///< the window's title
    std::string m_SubTitle;          ///< the second title text
    std::string m_Header;            ///< the form's header line
    std::string m_Prompt;            ///< prompt of the current field
    std::string m_Help;              ///< help lines of the current field, separated by "\n"
    std::vector<FormRow> m_Rows;     ///< the form's rows, top to bottom
    bool m_ValueColumnFirst = false; ///< column order: value before label when true
    int m_CurrentRow = -1;           ///< the row being edited, -1 for none
    bool m_HasEdit = false;          ///< an edit field is open on the current row
    std::string m_EditText;          ///< what has been typed so far
    std::string m_EditMask;          ///< shown in place of the text while it is empty
    std::size_t m_EditMaxLength = 0; ///< 0: no limit
    std::string m_Keys;    ///< the keys that act in this form and what they do, on one line
    std::string m_Message; ///< why the last key was refused (which field, what it needs), or empty
};

/// A front end: draws forms and delivers their input events. Every call is made
/// in the thread that shows the form.
class SESMARK_API FormFrontEnd {
public:
    virtual ~FormFrontEnd();
    /// A form is shown; Paint follows at once.
    virtual void Open(const FormView& view) { (void)view; }
    /// The form changed and must be drawn as it now is.
    virtual void Paint(const FormView& view) = 0;
    /// Waits for the next event; false when no more events will come, which
    /// ends the form's message loop.
    virtual bool NextEvent(FormEvent& event) = 0;
    /// A typed character was not accepted by the field being edited.
    virtual void Refused() {}
    /// The form ends (after Open, once).
    virtual void Close() {}
    /// The form's print action: the form as it stands. Does nothing unless the
    /// front end prints. The text layout of the library's terminal front end:
    /// the title, second title and header lines (each when not empty), a blank
    /// line, then one line per row, the label padded to the widest label, two
    /// blanks and the value (the value column padded likewise when it comes
    /// first), trailing blanks dropped, every line ended by "\n".
    virtual void Print(const FormView& view) { (void)view; }
};

/// Gives the host's own front end; the library owns it from now on. A null
/// pointer drops any choice, so the environment decides again.
SESMARK_API void SetFormFrontEnd(std::unique_ptr<FormFrontEnd> frontEnd);

/// Chooses one of the library's front ends by name (see above). The empty text
/// drops any choice, as the null front end does. False, and the choice
/// unchanged, when the name is unknown, the script does not parse or its file
/// cannot be read.
SESMARK_API bool SetFormFrontEnd(const std::string& choice);

/// SetFormFrontEnd(nullptr): drops any choice.
inline void SetFormFrontEnd(std::nullptr_t) {
    SetFormFrontEnd(std::unique_ptr<FormFrontEnd>());
}

} // namespace sesmark
