// A Windows host for the library's entry windows (the vehicle identification
// window and the point-of-sale form), run under
// Wine on a virtual display by tests/win32_forms.sh. It shows a window of its
// own, as a workshop host does, then runs the entry window over it and types
// keys into it with SendInput once it is shown, the way a keyboard would. It
// prints what the window returned and what it saw of it while it was shown:
// its owner, whether the owner was disabled, its texts after each step.
// Usage: win32_form_host SCENARIO [HOLD_FILE]; with HOLD_FILE the host writes HOLD_FILE.ready once
// the window is shown and waits for HOLD_FILE to exist before typing, so that a screenshot can be
// taken.
#include <sesmark/TEvSaisieIdPdv.h>
#include <sesmark/TSaisieVINKMWindow.h>
#include <sesmark/forms.h>
#include <sesmark/sesmark.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One step of a scenario: text typed, or a virtual key pressed.
struct Step {
    const wchar_t* text; // typed as Unicode characters, or null
    WORD key;            // pressed when text is null
    bool shift = false;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
    bool pdv = false; // the point-of-sale form, else the vehicle window
};

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> all = {
        // A whole entry: VIN, mileage, date, each ended by Enter.
        {"accept",
         {{L"QZ1TST23456789012", 0},
          {nullptr, VK_RETURN},
          {L"123456", 0},
          {nullptr, VK_RETURN},
          {L"120319", 0},
          {nullptr, VK_RETURN}}},
        // A 16-character VIN is refused with its message, then completed; the
        // mileage refuses a letter; Shift+Tab goes back to the VIN and Tab
        // returns; F1 ends with the date's default.
        {"refused",
         {{L"QZ1TST2345678901", 0},
          {nullptr, VK_RETURN},
          {L"2", 0},
          {nullptr, VK_RETURN},
          {L"4x", 0},
          {L"2", 0},
          {nullptr, VK_TAB, true},
          {nullptr, VK_TAB},
          {nullptr, VK_F1}}},
        // Escape leaves at once.
        {"escape", {{nullptr, VK_ESCAPE}}},
        // F1 on a fresh window gives the defaults.
        {"defaults", {{nullptr, VK_F1}}},
        // An accented letter is refused by the VIN field, and the message
        // names it in Windows-1252; Escape then ends the window.
        {"accent", {{L"\u00e9", 0}, {nullptr, VK_ESCAPE}}},
        // The point-of-sale form shows its rows, prints on F8 and ends on F7.
        {"pdv", {{nullptr, VK_F8}, {nullptr, VK_F7}}, true},
    };
    return all;
}

struct State {
    HWND owner = nullptr;
    const Scenario* scenario = nullptr;
    std::string hold;
    bool typed = false;
    bool shownSeen = false;
    bool ownerDisabledWhileShown = false;
    bool ownedByHost = false;
    bool topmost = false;
    std::size_t next = 0; // next step
};

State g_State;

HWND FormWindow() {
    return FindWindowW(L"SesmarkFormWindow", nullptr);
}

BOOL CALLBACK AddText(HWND child, LPARAM out) {
    wchar_t wide[512];
    const int n = GetWindowTextW(child, wide, 512);
    char bytes[1024];
    const int m = WideCharToMultiByte(1252, 0, wide, n, bytes, sizeof bytes, nullptr, nullptr);
    if (m > 0 && IsWindowVisible(child))
        reinterpret_cast<std::string*>(out)->append(bytes, m).append("\n");
    return TRUE;
}

// The texts of the form's visible controls in Windows-1252, one a line, read
// back as the technician sees them.
std::string FormTexts(HWND form) {
    std::string texts;
    EnumChildWindows(form, AddText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

void PressKey(WORD key, bool shift) {
    std::vector<INPUT> inputs;
    auto add = [&inputs](WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    };
    if (shift)
        add(VK_SHIFT, false);
    add(key, false);
    add(key, true);
    if (shift)
        add(VK_SHIFT, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void TypeText(const wchar_t* text) {
    std::vector<INPUT> inputs;
    for (const wchar_t* c = text; *c != L'\0'; ++c)
        for (const bool up : {false, true}) {
            INPUT in{};
            in.type = INPUT_KEYBOARD;
            in.ki.wScan = *c;
            in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(in);
        }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Runs in the entry window's message loop: one step a tick, each after the
// form has handled the one before, and what the form shows after each step.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    State& s = g_State;
    HWND form = FormWindow();
    if (form == nullptr || !IsWindowVisible(form))
        return;
    if (!s.shownSeen) {
        s.shownSeen = true;
        s.ownerDisabledWhileShown = IsWindowEnabled(s.owner) == FALSE;
        s.ownedByHost = GetWindow(form, GW_OWNER) == s.owner;
        s.topmost = (GetWindowLongPtrW(form, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        if (!s.hold.empty()) {
            if (FILE* ready = std::fopen((s.hold + ".ready").c_str(), "w"))
                std::fclose(ready);
        }
    }
    if (!s.hold.empty() && GetFileAttributesA(s.hold.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    if (GetForegroundWindow() != form) {
        SetForegroundWindow(form);
        return;
    }
    if (s.next > 0)
        std::printf("shown after step %zu:\n%s--\n", s.next, FormTexts(form).c_str());
    if (s.next >= s.scenario->steps.size())
        return;
    const Step& step = s.scenario->steps[s.next++];
    if (step.text != nullptr)
        TypeText(step.text);
    else
        PressKey(step.key, step.shift);
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: win32_form_host SCENARIO [HOLD_FILE]\n");
        return 2;
    }
    for (const Scenario& s : Scenarios())
        if (std::string(argv[1]) == s.name)
            g_State.scenario = &s;
    if (g_State.scenario == nullptr) {
        std::fprintf(stderr, "win32_form_host: no scenario %s\n", argv[1]);
        return 2;
    }
    if (argc > 2)
        g_State.hold = argv[2];

    WNDCLASSW cls{};
    cls.lpfnWndProc = OwnerProc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    cls.lpszClassName = L"SesmarkTestHost";
    RegisterClassW(&cls);
    g_State.owner = CreateWindowW(L"SesmarkTestHost", L"Workshop host", WS_OVERLAPPEDWINDOW, 40, 40,
                                  900, 700, nullptr, nullptr, cls.hInstance, nullptr);
    ShowWindow(g_State.owner, SW_SHOW);
    SetForegroundWindow(g_State.owner);
    UpdateWindow(g_State.owner);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    SetTimer(nullptr, 0, 150, Tick);

    const bool ownerEnabledBefore = IsWindowEnabled(g_State.owner) != FALSE;
    sesmark::SetFormFrontEnd(std::string("win32"));
    if (g_State.scenario->pdv) {
        TEvSaisieIdPdv form(nullptr, "Point de vente", "Atelier QZ", 0, 0, 0);
        std::printf("result %d\n", form.Execute());
    } else {
        TSaisieVINKMWindow window(nullptr, "Identification du v\xe9hicule", "Atelier QZ", "", "",
                                  "", SAISIE_VIN_KM_DAM, 0);
        const int result = window.Execute();
        std::printf("result %d\n", result);
        std::printf("vin [%s] km [%s] dam [%s]\n", window.GetCodeVINChoisi().c_str(),
                    window.GetCodeKMChoisi().c_str(), window.GetCodeDAMChoisi().c_str());
    }
    std::printf("shown %d owned by host %d topmost %d\n", g_State.shownSeen, g_State.ownedByHost,
                g_State.topmost);
    std::printf("owner enabled before %d, disabled while shown %d, enabled after %d, active "
                "after %d\n",
                ownerEnabledBefore, g_State.ownerDisabledWhileShown,
                IsWindowEnabled(g_State.owner) != FALSE, GetActiveWindow() == g_State.owner);
    std::printf("form window left %d\n", FormWindow() != nullptr);
    DestroyWindow(g_State.owner);
    return 0;
}
