// The terminal front end for real: the driver program shows the vehicle
// identification window in a tmux pseudo-terminal, keys are typed into it, and
// the values it prints are checked.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Waits (polling, up to 20 seconds) until ready() holds; this only
// synchronises with the program in the terminal and measures nothing.
template <typename Ready> bool WaitFor(Ready ready) {
    for (int i = 0; i < 400; ++i) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ready();
}

class TmuxSession {
public:
    explicit TmuxSession(std::string socket) : m_Tmux("tmux -f /dev/null -L " + socket) {}
    ~TmuxSession() { std::system((m_Tmux + " kill-server >/dev/null 2>&1").c_str()); }
    int Run(const std::string& args) const {
        return std::system((m_Tmux + " " + args + " >/dev/null 2>&1").c_str());
    }
    std::string Pane() const { return Output(m_Tmux + " capture-pane -p -t drv 2>/dev/null"); }
    void Type(const std::string& text) const { Run("send-keys -t drv -l " + Quote(text)); }
    void Key(const std::string& key) const { Run("send-keys -t drv " + key); }

private:
    std::string m_Tmux;
};

TEST(FormsTerminal, DriverTakesTypedValuesThroughTheTerminal) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux is not installed: the terminal front end is not run";
    TempToolDir dir;
    const std::string result = dir.Path("result.txt");
    const std::string command = "ZOLVANE_DIR=" + Quote(dir.Dir()) + " TERM=screen " +
                                Quote(SESMARK_VIN_DRIVER) + " " + Quote(result) + " 2>" +
                                Quote(dir.Path("stderr.txt")) + "; sleep 60";
    TmuxSession tmux("sesmark-test-" + std::to_string(getpid()));
    ASSERT_EQ(tmux.Run("new-session -d -s drv -x 100 -y 30 " + Quote(command)), 0);

    ASSERT_TRUE(WaitFor([&] { return tmux.Pane().find("VIN  KM") != std::string::npos; }))
        << "the form was not drawn:\n"
        << tmux.Pane() << ReadFile(dir.Path("stderr.txt"));
    const std::string form = tmux.Pane();
    EXPECT_NE(form.find("sesmark driver"), std::string::npos) << form;
    EXPECT_NE(form.find(std::string(17, '*')), std::string::npos) << "mask shown while empty\n"
                                                                  << form;

    tmux.Type("QZW234567890ABCDE");
    tmux.Key("Enter");
    tmux.Type("12x3456"); // the letter is refused by the mileage field
    tmux.Key("Enter");
    tmux.Type("AB12CD3");
    tmux.Key("Enter");

    ASSERT_TRUE(WaitFor([&] { return ReadFile(result).find("KEY=") != std::string::npos; }))
        << tmux.Pane() << ReadFile(dir.Path("stderr.txt"));
    EXPECT_EQ(ReadFile(result), "VIN=QZW234567890ABCDE\nKM=123456\nDAM=AB12CD3\nKEY=13\n");
    // The terminal was given back: the values printed after the form ended are
    // on the normal screen.
    EXPECT_TRUE(WaitFor([&] { return tmux.Pane().find("KEY=13") != std::string::npos; }))
        << tmux.Pane();
    EXPECT_EQ(ReadFile(dir.Path("stderr.txt")), "");
}

TEST(FormsTerminal, FunctionKeyOneEndsWithDefaults) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux is not installed: the terminal front end is not run";
    TempToolDir dir;
    const std::string result = dir.Path("result.txt");
    const std::string command = "ZOLVANE_DIR=" + Quote(dir.Dir()) + " TERM=screen " +
                                Quote(SESMARK_VIN_DRIVER) + " " + Quote(result) + "; sleep 60";
    TmuxSession tmux("sesmark-test-f1-" + std::to_string(getpid()));
    ASSERT_EQ(tmux.Run("new-session -d -s drv -x 100 -y 30 " + Quote(command)), 0);
    ASSERT_TRUE(WaitFor([&] { return tmux.Pane().find("VIN  KM") != std::string::npos; }))
        << tmux.Pane();
    tmux.Key("Enter"); // refused: the entry is mandatory and the VIN empty
    tmux.Key("F1");
    ASSERT_TRUE(WaitFor([&] { return ReadFile(result).find("KEY=") != std::string::npos; }))
        << tmux.Pane();
    EXPECT_EQ(ReadFile(result), "VIN=VF000000000000000\nKM=000000\nDAM=0000000\nKEY=112\n");
}

// ISO-8859-1 texts in a UTF-8 terminal: drawn and printed as their characters,
// and typed accented letters taken back as ISO-8859-1 bytes; a character
// beyond ISO-8859-1 is refused.
TEST(FormsTerminal, LatinOneTextsShownAndTypedInAUtf8Terminal) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux is not installed: the terminal front end is not run";
    TempToolDir dir;
    const std::string result = dir.Path("result.txt");
    const std::string command = "ZOLVANE_DIR=" + Quote(dir.Dir()) +
                                " LANG=C.UTF-8 LC_ALL= LC_CTYPE= TERM=screen " +
                                Quote(SESMARK_FORM_DRIVER) + " " + Quote(result) + "; sleep 60";
    TmuxSession tmux("sesmark-test-latin1-" + std::to_string(getpid()));
    ASSERT_EQ(tmux.Run("new-session -d -s drv -x 100 -y 30 " + Quote(command)), 0);
    ASSERT_TRUE(WaitFor([&] { return tmux.Pane().find("Interlocuteur") != std::string::npos; }))
        << tmux.Pane();
    const std::string form = tmux.Pane();
    EXPECT_NE(form.find("Garage de l'\xC3\x89toile"), std::string::npos) << form;
    EXPECT_NE(form.find("ENTR\xC3\x89"
                        "E : valider"),
              std::string::npos)
        << "key line\n"
        << form;

    tmux.Type("Zo\xE2\x82\xAC\xC3\xA9"); // the euro sign is refused
    ASSERT_TRUE(WaitFor([&] {
        return tmux.Pane().find("Interlocuteur  Zo\xC3\xA9") != std::string::npos;
    })) << tmux.Pane();
    tmux.Key("F8");
    tmux.Key("Enter");
    ASSERT_TRUE(WaitFor([&] { return ReadFile(result).find("TYPED=") != std::string::npos; }))
        << tmux.Pane();
    EXPECT_EQ(ReadFile(result), "TYPED=5A6FE9\n");
    // The printed form, written once the terminal was given back, holds the
    // row's value.
    EXPECT_TRUE(WaitFor([&] {
        return tmux.Pane().find("Interlocuteur  H\xC3\xA9l\xC3\xA8ne") != std::string::npos;
    })) << tmux.Pane();
}

// In a terminal whose locale writes ASCII only, an accented letter is shown
// as "?", never left out.
TEST(FormsTerminal, LatinOneTextsMarkedInAnAsciiTerminal) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux is not installed: the terminal front end is not run";
    TempToolDir dir;
    const std::string result = dir.Path("result.txt");
    const std::string command = "ZOLVANE_DIR=" + Quote(dir.Dir()) +
                                " LANG=C LC_ALL=C TERM=screen " + Quote(SESMARK_FORM_DRIVER) + " " +
                                Quote(result) + "; sleep 60";
    TmuxSession tmux("sesmark-test-ascii-" + std::to_string(getpid()));
    ASSERT_EQ(tmux.Run("new-session -d -s drv -x 100 -y 30 " + Quote(command)), 0);
    ASSERT_TRUE(WaitFor([&] { return tmux.Pane().find("Interlocuteur") != std::string::npos; }))
        << tmux.Pane();
    const std::string form = tmux.Pane();
    EXPECT_NE(form.find("Garage de l'?toile"), std::string::npos) << form;
}

// A refused Enter says why, under the form, above the line of key hints.
TEST(FormsTerminal, SixteenCharacterVinRefusedWithTheReason) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tmux is not installed: the terminal front end is not run";
    TempToolDir dir;
    const std::string result = dir.Path("result.txt");
    const std::string command = "ZOLVANE_DIR=" + Quote(dir.Dir()) +
                                " LANG=C.UTF-8 LC_ALL= TERM=screen " + Quote(SESMARK_VIN_DRIVER) +
                                " " + Quote(result) + "; sleep 60";
    TmuxSession tmux("sesmark-test-refused-" + std::to_string(getpid()));
    ASSERT_EQ(tmux.Run("new-session -d -s drv -x 100 -y 30 " + Quote(command)), 0);
    ASSERT_TRUE(WaitFor([&] { return tmux.Pane().find("VIN  KM") != std::string::npos; }))
        << tmux.Pane();
    EXPECT_NE(tmux.Pane().find(
                  "Enter: validate   F1: default values   Esc: leave   Arrows: change field"),
              std::string::npos)
        << tmux.Pane();
    const std::string reason = "VIN refused: 17 letters and digits needed, 16 typed";
    tmux.Type("QZW234567890ABCD");
    tmux.Key("Enter");
    ASSERT_TRUE(WaitFor([&] { return tmux.Pane().find(reason) != std::string::npos; }))
        << tmux.Pane();
    // The 17th character clears the message; Enter then moves on.
    tmux.Type("E");
    tmux.Key("Enter");
    ASSERT_TRUE(WaitFor([&] { return tmux.Pane().find("> Mileage") != std::string::npos; }))
        << tmux.Pane();
    EXPECT_EQ(tmux.Pane().find(reason), std::string::npos) << tmux.Pane();
    tmux.Key("F1");
    ASSERT_TRUE(WaitFor([&] { return ReadFile(result).find("KEY=") != std::string::npos; }))
        << tmux.Pane();
    EXPECT_EQ(ReadFile(result), "VIN=QZW234567890ABCDE\nKM=000000\nDAM=0000000\nKEY=112\n");
}

} // namespace
