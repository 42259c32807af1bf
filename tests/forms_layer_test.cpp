// The form window layer: edit field, list, window dispatch and message loop,
// script syntax and the choice of front end.
#include "FormsTestSupport.h"

#include "TestSupport.h"
#include "host/Phrase.h"
#include "platform/FormFrontEnd.h"
#include "platform/NoneFrontEnd.h"
#include "platform/ToolEdit.h"
#include "platform/ToolFormList.h"
#include "platform/ToolWindow.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using sesmark::FormEvent;

namespace {

// Checks the form layer from the smallest part up: the edit field and list on their own, then
// events from a scripted front end passing through translation and dispatch to a window's
// handlers, then the script parser and the choice of front end. Most window tests choose a front
// end first and then run the shared loop, so what they assert is the text, log and paint record
// left behind. The chosen front end is state shared by the whole process, which is why the fixture
// resets it after each test.
class FormsLayer : public ::testing::Test {
protected:
    // Drops the test's choice, so the next test does not go on reading a half-used script.
    void TearDown() override { sesmark::SetFormFrontEnd(nullptr); }
};

// Types text into an edit set up with (maxLength, accepted, mask) and returns
// what it holds.
std::string TypeInto(const std::string& start, std::size_t maxLength, const std::string& accepted,
                     const std::string& mask, const std::string& typed) {
    ToolEdit edit;
    edit.Reset(start, maxLength, accepted, mask);
    // InsertChar's result is ignored here: a refused character just does not show up in the
    // returned text.
    for (char c : typed)
        edit.InsertChar(c);
    return edit.Text();
}

TEST_F(FormsLayer, EditKeepsOnlyWhatMaskAcceptedSetAndLengthAllow) {
    struct Case {
        const char* name;
        std::string start;
        std::size_t maxLength;
        std::string accepted;
        std::string mask;
        std::string typed;
        std::string expected;
    };
    // A refused character does not use up a mask position. With mask aannnnNNNN, the leading 1
    // fails the letter position, A and B fill it, 1 and 2 follow, x fails a digit position, and
    // 34567 continues from there. In the combined case 9 is first refused by the mask, later
    // accepted under *, and z is refused by the accepted set. The string literals are split after
    // \x7f and \xd7 because a hex escape would otherwise swallow the letter that follows.
    const Case cases[] = {
        {"mask length is the limit", "", 0, "", "******", "ABCDEFGH", "ABCDEF"},
        {"explicit limit wins", "", 3, "", "******", "ABCDEF", "ABC"},
        {"digits only", "", 0, "0123456789", "nnnnnn", "12a3-4", "1234"},
        {"mask letters and digits", "", 0, "", "aannnnNNNN", "1AB12x34567", "AB1234567"},
        {"no limit without mask", "", 0, "", "", std::string(40, 'x'), std::string(40, 'x')},
        {"control characters refused", "", 0, "", "",
         "a\tb\x7f"
         "c",
         "abc"},
        {"accepted set and mask together", "", 0, "0123456789abc", "aa**", "9ab9z", "ab9"},
        {"start text counts toward the limit", "1234", 0, "", "nnnnnn", "5678", "123456"},
        {"Latin-1 letter is a letter", "", 0, "", "aa",
         "\xe9"
         "1\xd7"
         "b",
         "\xe9"
         "b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeInto(c.start, c.maxLength, c.accepted, c.mask, c.typed), c.expected)
            << c.name;
}

TEST_F(FormsLayer, EditBackspaceClearAndDeactivate) {
    ToolEdit edit;
    EXPECT_FALSE(edit.InsertChar('a')) << "a closed field takes nothing";
    edit.Reset("AB", 5, "", "*****");
    EXPECT_TRUE(edit.InsertChar('C'));
    edit.Backspace();
    edit.Backspace();
    EXPECT_EQ(edit.Text(), "A");
    // Backspace on an empty field must be harmless, so it is called once more after Clear.
    edit.Clear();
    edit.Backspace();
    EXPECT_EQ(edit.Text(), "");
    edit.Deactivate();
    EXPECT_FALSE(edit.IsActive());
    EXPECT_FALSE(edit.InsertChar('a'));
}

TEST_F(FormsLayer, ListColumnOrderIsGivenAtCreation) {
    ToolFormList valueFirst(true);
    ToolFormList labelFirst(false);
    EXPECT_TRUE(valueFirst.ValueColumnFirst());
    EXPECT_FALSE(labelFirst.ValueColumnFirst());

    EXPECT_EQ(labelFirst.AddRow("L0", "V0"), 0);
    EXPECT_EQ(labelFirst.AddRow("L1", "V1"), 1);
    labelFirst.SetValue(1, "W1");
    // With two rows the valid indexes are 0 and 1. Writes just outside either end are dropped, and
    // reading past the end gives an empty string.
    labelFirst.SetValue(2, "ignored");
    labelFirst.SetValue(-1, "ignored");
    EXPECT_EQ(labelFirst.Value(1), "W1");
    EXPECT_EQ(labelFirst.Value(5), "");
    EXPECT_EQ(labelFirst.Label(0), "L0");
    labelFirst.Select(1);
    EXPECT_EQ(labelFirst.Selected(), 1);
    // An index out of range clears the selection to -1; it does not leave row 1 selected.
    labelFirst.Select(2);
    EXPECT_EQ(labelFirst.Selected(), -1);
}

TEST_F(FormsLayer, TranslateTurnsControlCharactersIntoKeys) {
    const std::pair<char, int> keys[] = {
        {'\r', sesmark::kFormKeyEnter},  {'\n', sesmark::kFormKeyEnter},
        {27, sesmark::kFormKeyEscape},   {'\t', sesmark::kFormKeyTab},
        {8, sesmark::kFormKeyBackspace}, {127, sesmark::kFormKeyBackspace},
    };
    for (const auto& [c, key] : keys) {
        FormEvent e = FormEvent::MakeChar(c);
        ToolWindow::TranslateMessage(e);
        EXPECT_EQ(e, FormEvent::MakeKey(key)) << int(c);
    }
    FormEvent typed = FormEvent::MakeChar('V');
    ToolWindow::TranslateMessage(typed);
    EXPECT_EQ(typed, FormEvent::MakeChar('V'));
    // F8 has code 119, which is also the character w, so an event's kind has to survive
    // translation along with its number.
    FormEvent key = FormEvent::MakeKey(sesmark::kFormKeyF8);
    ToolWindow::TranslateMessage(key);
    EXPECT_EQ(key, FormEvent::MakeKey(sesmark::kFormKeyF8));
}

// A window that logs which handler each key reached.
class LoggingWindow : public ToolWindow {
public:
    LoggingWindow() : ToolWindow("T", "S", "H", false) {}
    std::string log;

protected:
    void EnterEvent() override { log += "E"; }
    // Function key codes start at 112 for F1, so subtracting 111 logs 112 as F1 and 123 as F12.
    void ToucheFonctionEvent(int key) override { log += "F" + std::to_string(key - 111); }
    // Logs the raw code. Tab arrives here too, as A9, not only the four arrows.
    void ArrowEvent(int key) override { log += "A" + std::to_string(key); }
};

// Runs the plain message loop of a window over a script.
void RunLoop(ToolWindow& window) {
    window.Create();
    window.Show();
    // This paint comes before any event and accounts for the extra one in the paint counts.
    window.Paint();
    FormEvent e;
    while (window.GetMessage(e)) {
        // Must come before dispatch: a typed tab or carriage return is still a character until
        // this turns it into a key.
        ToolWindow::TranslateMessage(e);
        window.DispatchMessage(e);
    }
    window.Destroy();
}

TEST_F(FormsLayer, DispatchRoutesKeysAndCharactersAndEscapeEndsTheLoop) {
    // Sixteen events are dispatched, from a up to and including {ESC}, which leaves {ENTER}, z and
    // z unread. The field goes from ab to abc, back to ab, and ends as abx. Escape and Backspace
    // add nothing to the log.
    auto record =
        UseRecordingFrontEnd("ab{ENTER}{F1}{F7}{F8}{F12}{UP}{DOWN}{LEFT}{RIGHT}\tc{BACKSPACE}x"
                             "{ESC}{ENTER}zz");
    LoggingWindow window;
    // A field takes no characters until Reset opens it, so this has to precede the loop.
    window.Form().Edit().Reset("", 4, "abcx", "");
    RunLoop(window);
    EXPECT_EQ(window.log, "EF1F7F8F12A38A40A37A39A9");
    EXPECT_EQ(window.Form().Edit().Text(), "abx");
    EXPECT_EQ(window.GetLastKey(), sesmark::kFormKeyEscape);
    EXPECT_EQ(record->eventsLeft, 3u) << "nothing is read after Escape closed the window";
    EXPECT_EQ(record->opened, 1);
    EXPECT_EQ(record->closed, 1);
    // Opening paint, then one paint per dispatched event.
    EXPECT_EQ(record->painted.size(), 1u + 16u);
    EXPECT_EQ(record->painted.back().m_EditText, "abx");
}

TEST_F(FormsLayer, RefusedCharacterIsReportedToTheFrontEnd) {
    auto record = UseRecordingFrontEnd("1a2b3");
    LoggingWindow window;
    window.Form().Edit().Reset("", 0, "0123456789", "nn");
    RunLoop(window);
    EXPECT_EQ(window.Form().Edit().Text(), "12");
    // The accepted set refuses a and b, and 3 is refused because the two-position mask is already
    // full.
    EXPECT_EQ(record->refused, 3);
    // The script holds no {ESC}: running out of events is what leaves Escape as the last key.
    EXPECT_EQ(window.GetLastKey(), sesmark::kFormKeyEscape) << "characters are no keys";
}

TEST_F(FormsLayer, NoneFrontEndEndsTheLoopAtOnce) {
    ASSERT_TRUE(sesmark::SetFormFrontEnd("none"));
    LoggingWindow window;
    window.Create();
    window.Show();
    FormEvent e;
    // With no events to give, the loop ends as if the user had left the form, so a caller cannot
    // hang waiting for input.
    EXPECT_FALSE(window.GetMessage(e));
    EXPECT_EQ(window.GetLastKey(), sesmark::kFormKeyEscape);
}

TEST_F(FormsLayer, ScriptSyntax) {
    using K = FormEvent;
    struct Case {
        const char* script;
        bool ok;
        std::vector<FormEvent> events;
    };
    // Key names ignore case, and line breaks yield no events, so a script may span lines. A
    // doubled opening brace stands for one brace character, while a lone closing brace stands for
    // itself. Function keys run from F1 to F12 without leading zeros, giving 111 plus the number,
    // so {F10} is 121.
    const Case cases[] = {
        {"", true, {}},
        {"V1", true, {K::MakeChar('V'), K::MakeChar('1')}},
        {"{ENTER}{esc}{Tab}", true, {K::MakeKey(13), K::MakeKey(27), K::MakeKey(9)}},
        {"{UP}{DOWN}{LEFT}{RIGHT}{BACKSPACE}{DEL}",
         true,
         {K::MakeKey(38), K::MakeKey(40), K::MakeKey(37), K::MakeKey(39), K::MakeKey(8),
          K::MakeKey(46)}},
        {"{F1}{F7}{F8}{F10}{F12}",
         true,
         {K::MakeKey(112), K::MakeKey(118), K::MakeKey(119), K::MakeKey(121), K::MakeKey(123)}},
        {"a\r\nb\n", true, {K::MakeChar('a'), K::MakeChar('b')}},
        {"{{}", true, {K::MakeChar('{'), K::MakeChar('}')}},
        {" }", true, {K::MakeChar(' '), K::MakeChar('}')}},
        {"{F13}", false, {}},
        {"{F0}", false, {}},
        {"{F01}", false, {}},
        {"{ENTRE}", false, {}},
        {"{}", false, {}},
        {"ab{ENTER", false, {}},
    };
    for (const Case& c : cases) {
        // The seeded event shows both outcomes: a good script replaces the old contents, and a bad
        // one leaves them alone, even when valid characters such as ab came before the error.
        std::vector<FormEvent> events{K::MakeChar('?')};
        EXPECT_EQ(ScriptFrontEnd::Parse(c.script, events), c.ok) << c.script;
        if (c.ok)
            EXPECT_EQ(events, c.events) << c.script;
        else
            EXPECT_EQ(events, std::vector<FormEvent>{K::MakeChar('?')}) << c.script;
    }
}

TEST_F(FormsLayer, FrontEndChoiceByName) {
    EXPECT_TRUE(sesmark::SetFormFrontEnd("none"));
    EXPECT_TRUE(sesmark::SetFormFrontEnd("script=ab{ENTER}"));
    EXPECT_FALSE(sesmark::SetFormFrontEnd("script={NOPE}"));
    EXPECT_FALSE(sesmark::SetFormFrontEnd("curses"));
    EXPECT_FALSE(sesmark::SetFormFrontEnd("script:/nonexistent/sesmark-script"));

    // A refused choice leaves the previous one: the inline script above.
    FormEvent e;
    auto current = CurrentFormFrontEnd();
    ASSERT_TRUE(current->NextEvent(e));
    EXPECT_EQ(e, FormEvent::MakeChar('a'));
    // The same object is handed out again, so reading resumes at b and does not restart at a.
    EXPECT_EQ(CurrentFormFrontEnd(), current) << "one script serves successive forms";
    ASSERT_TRUE(current->NextEvent(e));
    EXPECT_EQ(e, FormEvent::MakeChar('b'));

    TempToolDir dir;
    dir.Write("keys.txt", "X{F1}\n");
    ASSERT_TRUE(sesmark::SetFormFrontEnd("script:" + dir.Path("keys.txt")));
    current = CurrentFormFrontEnd();
    ASSERT_TRUE(current->NextEvent(e));
    EXPECT_EQ(e, FormEvent::MakeChar('X'));
    ASSERT_TRUE(current->NextEvent(e));
    EXPECT_EQ(e, FormEvent::MakeKey(sesmark::kFormKeyF1));
    // The file's closing newline gives no event, so the script is finished after F1.
    EXPECT_FALSE(current->NextEvent(e));
}

TEST_F(FormsLayer, EnvironmentChoosesWhenTheHostDidNot) {
    const char* saved = std::getenv("SESMARK_FORMS");
    // Copied before setenv runs, since changing the variable may invalidate the pointer getenv
    // returned.
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("SESMARK_FORMS", "script=Q", 1);
    // Withdraws the host's choice, which would otherwise take precedence over the environment.
    sesmark::SetFormFrontEnd(nullptr);
    FormEvent e;
    ASSERT_TRUE(CurrentFormFrontEnd()->NextEvent(e));
    EXPECT_EQ(e, FormEvent::MakeChar('Q'));

    setenv("SESMARK_FORMS", "bogus", 1);
    sesmark::SetFormFrontEnd("");
    EXPECT_NE(dynamic_cast<NoneFrontEnd*>(CurrentFormFrontEnd().get()), nullptr)
        << "an unusable choice in the environment falls back to none";

    // An unset variable is put back as unset, not as an empty value.
    if (saved != nullptr)
        setenv("SESMARK_FORMS", savedValue.c_str(), 1);
    else
        unsetenv("SESMARK_FORMS");
}

TEST_F(FormsLayer, TerminalIsNotChosenWithoutATerminalOnStandardInput) {
    // Keeps a duplicate of the real standard input so it can be put back after /dev/null takes its
    // place.
    const int saved = dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    const int null = open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    ASSERT_EQ(dup2(null, STDIN_FILENO), STDIN_FILENO);
    close(null);
    std::unique_ptr<sesmark::FormFrontEnd> made = MakeFormFrontEnd("terminal");
    // Restored before the assertions, because a failing ASSERT returns at once and would leave
    // later tests reading /dev/null.
    dup2(saved, STDIN_FILENO);
    close(saved);
    ASSERT_NE(made, nullptr);
    // The request still yields a usable object, the front end without events, and not a null
    // pointer.
    EXPECT_NE(dynamic_cast<NoneFrontEnd*>(made.get()), nullptr);
}

} // namespace
