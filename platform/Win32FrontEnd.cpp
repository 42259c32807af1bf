#ifdef _WIN32

#include "platform/Win32FrontEnd.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const wchar_t kClassName[] = L"SesmarkFormWindow";
constexpr UINT kCodePage = 1252; // the library's texts
constexpr UINT kBaseDpi = 96;

// Functions of newer systems, looked up so that the DLL loads on older ones.
using SetThreadDpiAwarenessContextFn = HANDLE(WINAPI*)(HANDLE);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

template <typename Fn> Fn User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then _PER_MONITOR_AWARE.
const HANDLE kPerMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
const HANDLE kPerMonitor = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));

std::wstring Wide(const std::string& text) {
    if (text.empty())
        return std::wstring();
    const int n =
        MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// Static controls break lines at CR LF.
std::wstring WideLines(const std::string& text) {
    std::wstring out;
    for (const wchar_t c : Wide(text)) {
        if (c == L'\n')
            out += L'\r';
        out += c;
    }
    return out;
}

// The Windows-1252 byte of a typed character; false when the code page has none.
bool ByteOf(wchar_t c, char& byte) {
    BOOL lossy = FALSE;
    const int n =
        WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &c, 1, &byte, 1, nullptr, &lossy);
    return n == 1 && !lossy;
}

int KeyOf(WPARAM vk) {
    switch (vk) {
    case VK_RETURN:
        return sesmark::kFormKeyEnter;
    case VK_ESCAPE:
        return sesmark::kFormKeyEscape;
    case VK_TAB:
        return (GetKeyState(VK_SHIFT) & 0x8000) != 0 ? sesmark::kFormKeyUp : sesmark::kFormKeyTab;
    case VK_UP:
        return sesmark::kFormKeyUp;
    case VK_DOWN:
        return sesmark::kFormKeyDown;
    case VK_LEFT:
        return sesmark::kFormKeyLeft;
    case VK_RIGHT:
        return sesmark::kFormKeyRight;
    case VK_BACK:
        return sesmark::kFormKeyBackspace;
    case VK_DELETE:
        return sesmark::kFormKeyDelete;
    default:
        if (vk >= VK_F1 && vk <= VK_F12)
            return sesmark::kFormKeyF1 + static_cast<int>(vk - VK_F1);
        return 0;
    }
}

} // namespace

struct Win32FrontEnd::Window {
    HWND form = nullptr;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    HANDLE previousDpiContext = nullptr;
    bool dpiContextSet = false;
    UINT dpi = kBaseDpi;
    HFONT font = nullptr;
    HFONT bold = nullptr;
    HBRUSH editBrush = nullptr;
    bool closeAsked = false;
    bool placed = false;
    bool showingMask = false;
    sesmark::FormView view;

    HWND subTitle = nullptr;
    HWND header = nullptr;
    std::vector<HWND> labels;
    std::vector<HWND> values;
    HWND edit = nullptr;
    HWND prompt = nullptr;
    HWND help = nullptr;
    HWND message = nullptr;
    HWND keys = nullptr;

    ~Window() { Destroy(); }

    int Scale(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi), kBaseDpi); }

    HWND Control(const wchar_t* cls, DWORD style) {
        HWND control = CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, form,
                                       nullptr, instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return control;
    }

    void MakeFonts() {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        static const auto forDpi =
            User32Function<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
        const bool got =
            forDpi != nullptr
                ? forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi) != FALSE
                : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) !=
                      FALSE;
        LOGFONTW face = metrics.lfMessageFont;
        if (!got) {
            face = LOGFONTW{};
            face.lfHeight = -Scale(12);
            face.lfWeight = FW_NORMAL;
            face.lfCharSet = DEFAULT_CHARSET;
            lstrcpyW(face.lfFaceName, L"MS Shell Dlg 2");
        }
        FreeFonts();
        font = CreateFontIndirectW(&face);
        face.lfWeight = FW_BOLD;
        bold = CreateFontIndirectW(&face);
    }

    void FreeFonts() {
        if (font != nullptr)
            DeleteObject(font);
        if (bold != nullptr)
            DeleteObject(bold);
        font = bold = nullptr;
    }

    void ApplyFonts() {
        for (HWND control : {subTitle, prompt, help, message, keys, edit})
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(bold), FALSE);
        for (HWND control : labels)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        for (HWND control : values)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    void MakeRows(std::size_t count) {
        while (labels.size() > count) {
            DestroyWindow(labels.back());
            DestroyWindow(values.back());
            labels.pop_back();
            values.pop_back();
        }
        while (labels.size() < count) {
            labels.push_back(Control(L"STATIC", SS_LEFT | SS_NOPREFIX));
            values.push_back(Control(L"STATIC", SS_LEFT | SS_NOPREFIX));
        }
    }

    // The size text takes in the font, lines broken at "\n" (and at the
    // width given, when not 0).
    SIZE Measure(HDC dc, const std::wstring& text, HFONT with, int width = 0) const {
        HGDIOBJ old = SelectObject(dc, with);
        RECT box{0, 0, width, 0};
        UINT flags = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
        if (width > 0)
            flags |= DT_WORDBREAK;
        std::wstring shown = text.empty() ? std::wstring(L" ") : text;
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &box, flags);
        SelectObject(dc, old);
        return SIZE{box.right - box.left, box.bottom - box.top};
    }

    // Places every control for the view and sizes the window to them.
    void Layout() {
        HDC dc = GetDC(form);
        const int margin = Scale(12);
        const int gap = Scale(8);
        const int column = Scale(16);
        const int editPad = Scale(8);
        const SIZE line = Measure(dc, L"Xg", font);
        const int rowHeight = line.cy + Scale(8);
        const SIZE wide = Measure(dc, L"W", font);

        int labelWidth = 0;
        int valueWidth = 0;
        for (const sesmark::FormRow& row : view.m_Rows) {
            labelWidth = std::max<int>(labelWidth, Measure(dc, Wide(row.m_Label), bold).cx);
            valueWidth = std::max<int>(valueWidth, Measure(dc, Wide(row.m_Value), font).cx);
        }
        const std::size_t editChars = std::max(view.m_EditMaxLength, view.m_EditMask.size());
        valueWidth = std::max<int>(valueWidth, static_cast<int>(editChars) * wide.cx);
        valueWidth = std::max<int>(valueWidth, Measure(dc, Wide(view.m_EditText), font).cx);
        valueWidth += editPad;

        int width = labelWidth + column + valueWidth;
        const std::wstring helpText = WideLines(view.m_Help);
        for (const std::wstring& text : {Wide(view.m_SubTitle), Wide(view.m_Prompt), helpText})
            width = std::max<int>(width, Measure(dc, text, font).cx);
        width = std::max<int>(width, Measure(dc, Wide(view.m_Header), bold).cx);
        width = std::max<int>(width, Measure(dc, Wide(view.m_Keys), font).cx + editPad);
        width = std::max(width, Scale(360));

        int y = margin;
        auto place = [&](HWND control, int x, int w, int h) {
            MoveWindow(control, x, y, w, h, FALSE);
        };
        if (!view.m_SubTitle.empty()) {
            place(subTitle, margin, width, line.cy);
            y += line.cy;
        }
        ShowWindow(subTitle, view.m_SubTitle.empty() ? SW_HIDE : SW_SHOWNA);
        place(header, margin, width, line.cy);
        y += line.cy + gap;

        const int labelX = margin + (view.m_ValueColumnFirst ? valueWidth + column : 0);
        const int valueX = margin + (view.m_ValueColumnFirst ? 0 : labelWidth + column);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const bool current = static_cast<int>(i) == view.m_CurrentRow;
            const int textY = y + (rowHeight - line.cy) / 2;
            MoveWindow(labels[i], labelX, textY, labelWidth, line.cy, FALSE);
            SendMessageW(labels[i], WM_SETFONT, reinterpret_cast<WPARAM>(current ? bold : font),
                         FALSE);
            MoveWindow(values[i], valueX + editPad / 2, textY, valueWidth - editPad / 2, line.cy,
                       FALSE);
            ShowWindow(values[i], current && view.m_HasEdit ? SW_HIDE : SW_SHOWNA);
            if (current && view.m_HasEdit)
                MoveWindow(edit, valueX, y + Scale(2), valueWidth, rowHeight - Scale(4), FALSE);
            y += rowHeight;
        }
        ShowWindow(edit, view.m_HasEdit ? SW_SHOWNA : SW_HIDE);
        y += gap;

        place(prompt, margin, width, line.cy);
        y += line.cy;
        const int helpHeight = view.m_Help.empty() ? 0 : Measure(dc, helpText, font, width).cy;
        place(help, margin, width, helpHeight);
        y += helpHeight + gap;
        // Two lines kept for the refusal message, so that the window does not
        // grow when one comes.
        const int messageHeight =
            std::max<int>(2 * line.cy, Measure(dc, Wide(view.m_Message), bold, width).cy);
        place(message, margin, width, messageHeight);
        y += messageHeight + gap;
        place(keys, margin, width, line.cy + Scale(4));
        y += line.cy + Scale(4) + margin;
        ReleaseDC(form, dc);

        RECT frame{0, 0, width + 2 * margin, y};
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(form, GWL_STYLE));
        const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(form, GWL_EXSTYLE));
        static const auto adjustForDpi =
            User32Function<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
        if (adjustForDpi != nullptr)
            adjustForDpi(&frame, style, FALSE, exStyle, dpi);
        else
            AdjustWindowRectEx(&frame, style, FALSE, exStyle);
        const int frameWidth = frame.right - frame.left;
        const int frameHeight = frame.bottom - frame.top;
        if (placed) {
            SetWindowPos(form, nullptr, 0, 0, frameWidth, frameHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            Centre(frameWidth, frameHeight);
            placed = true;
        }
        InvalidateRect(form, nullptr, TRUE);
    }

    // Centres the window on its owner, or on the monitor's work area, kept
    // inside that work area.
    void Centre(int w, int h) {
        HMONITOR monitor =
            MonitorFromWindow(owner != nullptr ? owner : form, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(monitor, &info);
        RECT area = info.rcWork;
        RECT around = area;
        if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner))
            GetWindowRect(owner, &around);
        int x = around.left + (around.right - around.left - w) / 2;
        int y = around.top + (around.bottom - around.top - h) / 2;
        x = std::max<int>(area.left, std::min<int>(x, area.right - w));
        y = std::max<int>(area.top, std::min<int>(y, area.bottom - h));
        SetWindowPos(form, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
    }

    void Show(const sesmark::FormView& shown) {
        view = shown;
        SetWindowTextW(form, Wide(view.m_Title).c_str());
        SetWindowTextW(subTitle, Wide(view.m_SubTitle).c_str());
        SetWindowTextW(header, Wide(view.m_Header).c_str());
        MakeRows(view.m_Rows.size());
        for (std::size_t i = 0; i < view.m_Rows.size(); ++i) {
            SetWindowTextW(labels[i], Wide(view.m_Rows[i].m_Label).c_str());
            SetWindowTextW(values[i], Wide(view.m_Rows[i].m_Value).c_str());
        }
        // The mask is shown, greyed, while nothing is typed.
        showingMask = view.m_EditText.empty();
        const std::wstring text = Wide(showingMask ? view.m_EditMask : view.m_EditText);
        SetWindowTextW(edit, text.c_str());
        const WPARAM caret = showingMask ? 0 : text.size();
        SendMessageW(edit, EM_SETSEL, caret, static_cast<LPARAM>(caret));
        SetWindowTextW(prompt, Wide(view.m_Prompt).c_str());
        SetWindowTextW(help, WideLines(view.m_Help).c_str());
        SetWindowTextW(message, Wide(view.m_Message).c_str());
        SetWindowTextW(keys, Wide(view.m_Keys).c_str());
        Layout();
        if (GetForegroundWindow() == form || GetActiveWindow() == form)
            SetFocus(view.m_HasEdit ? edit : form);
    }

    void Destroy() {
        if (form != nullptr) {
            // The owner is enabled before the form goes, so that Windows gives
            // it the activation rather than another program's window.
            if (owner != nullptr)
                EnableWindow(owner, TRUE);
            HWND gone = form;
            form = nullptr;
            DestroyWindow(gone);
            if (owner != nullptr && IsWindow(owner)) {
                SetActiveWindow(owner);
                SetFocus(owner);
            }
        }
        labels.clear();
        values.clear();
        FreeFonts();
        if (editBrush != nullptr)
            DeleteObject(editBrush);
        editBrush = nullptr;
        if (instance != nullptr)
            UnregisterClassW(kClassName, instance);
        instance = nullptr;
        if (dpiContextSet) {
            static const auto setContext =
                User32Function<SetThreadDpiAwarenessContextFn>("SetThreadDpiAwarenessContext");
            if (setContext != nullptr)
                setContext(previousDpiContext);
            dpiContextSet = false;
        }
        owner = nullptr;
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
        switch (msg) {
        case WM_CLOSE:
            closeAsked = true; // answered as Escape by the message loop
            return 0;
        case WM_SETFOCUS:
            if (view.m_HasEdit)
                SetFocus(edit);
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            HWND control = reinterpret_cast<HWND>(lParam);
            if (control == edit) {
                // The edit takes no input of its own (read-only), but looks
                // like the field being typed.
                SetTextColor(dc, GetSysColor(showingMask ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
                SetBkColor(dc, GetSysColor(COLOR_WINDOW));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, control == message ? RGB(0xB0, 0x00, 0x00)
                                                : GetSysColor(COLOR_WINDOWTEXT));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_DPICHANGED: {
            dpi = HIWORD(wParam);
            MakeFonts();
            ApplyFonts();
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(form, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            Layout();
            return 0;
        }
        default:
            return DefWindowProcW(form, msg, wParam, lParam);
        }
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self == nullptr || self->form != hwnd)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        return self->Handle(msg, wParam, lParam);
    }

    bool Create() {
        static const auto setContext =
            User32Function<SetThreadDpiAwarenessContextFn>("SetThreadDpiAwarenessContext");
        if (setContext != nullptr) {
            previousDpiContext = setContext(kPerMonitorV2);
            if (previousDpiContext == nullptr)
                previousDpiContext = setContext(kPerMonitor);
            dpiContextSet = previousDpiContext != nullptr;
        }
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&Window::Proc), &instance);
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = &Window::Proc;
        cls.hInstance = instance;
        cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        cls.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        cls.lpszClassName = kClassName;
        if (RegisterClassExW(&cls) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            instance = nullptr;
            return false;
        }

        // The host's window: the thread's active window, else the foreground
        // window when it is one of this thread's.
        owner = GetActiveWindow();
        if (owner == nullptr) {
            HWND foreground = GetForegroundWindow();
            if (foreground != nullptr &&
                GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId())
                owner = foreground;
        }
        if (owner != nullptr)
            owner = GetAncestor(owner, GA_ROOT);

        form =
            CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT, kClassName,
                            L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                            CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, owner, nullptr, instance, this);
        if (form == nullptr)
            return false;
        static const auto dpiOf = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
        if (dpiOf != nullptr) {
            dpi = dpiOf(form);
        } else {
            HDC screen = GetDC(nullptr);
            dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
            ReleaseDC(nullptr, screen);
        }
        if (dpi == 0)
            dpi = kBaseDpi;
        MakeFonts();
        subTitle = Control(L"STATIC", SS_LEFT | SS_NOPREFIX);
        header = Control(L"STATIC", SS_LEFT | SS_NOPREFIX);
        edit = Control(L"EDIT", WS_BORDER | ES_LEFT | ES_AUTOHSCROLL | ES_READONLY);
        prompt = Control(L"STATIC", SS_LEFT | SS_NOPREFIX);
        help = Control(L"STATIC", SS_LEFT | SS_NOPREFIX);
        message = Control(L"STATIC", SS_LEFT | SS_NOPREFIX);
        keys = Control(L"STATIC", SS_LEFT | SS_NOPREFIX | SS_SUNKEN | SS_CENTERIMAGE);
        ApplyFonts();
        return true;
    }
};

Win32FrontEnd::Win32FrontEnd() = default;

Win32FrontEnd::~Win32FrontEnd() {
    Close();
}

bool Win32FrontEnd::Usable() {
    HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags{};
    DWORD needed = 0;
    if (station == nullptr ||
        !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &needed))
        return true; // nothing says otherwise
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

void Win32FrontEnd::Open(const sesmark::FormView& view) {
    Close();
    auto window = std::make_unique<Window>();
    if (!window->Create())
        return;
    m_Window = std::move(window);
    Window& w = *m_Window;
    w.Show(view);
    if (w.owner != nullptr)
        EnableWindow(w.owner, FALSE);
    ShowWindow(w.form, SW_SHOW);
    SetForegroundWindow(w.form);
    SetActiveWindow(w.form);
    SetFocus(view.m_HasEdit ? w.edit : w.form);
    UpdateWindow(w.form);
}

void Win32FrontEnd::Paint(const sesmark::FormView& view) {
    if (m_Window)
        m_Window->Show(view);
}

bool Win32FrontEnd::NextEvent(sesmark::FormEvent& event) {
    if (!m_Window)
        return false;
    Window& w = *m_Window;
    for (;;) {
        if (w.closeAsked) {
            w.closeAsked = false;
            event = sesmark::FormEvent::MakeKey(sesmark::kFormKeyEscape);
            return true;
        }
        if (!IsWindow(w.form))
            return false;
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(msg.wParam)); // for the host's own loop
            return false;
        }
        if (got == -1)
            return false;
        const bool ours = msg.hwnd == w.form || IsChild(w.form, msg.hwnd);
        const bool altDown = (msg.lParam & (1 << 29)) != 0;
        if (ours && (msg.message == WM_KEYDOWN || (msg.message == WM_SYSKEYDOWN && !altDown))) {
            const int key = KeyOf(msg.wParam);
            if (key != 0) {
                event = sesmark::FormEvent::MakeKey(key);
                return true;
            }
            // Other keys only make characters: the edit itself never sees
            // them, so that what it shows is always the form's text.
            TranslateMessage(&msg);
            continue;
        }
        if (ours && msg.message == WM_CHAR) {
            const auto c = static_cast<wchar_t>(msg.wParam);
            if (c < 0x20 || c == 0x7f)
                continue; // Ctrl with a letter; Enter, Tab, Escape and Backspace came as keys
            char byte = 0;
            if (!ByteOf(c, byte)) {
                Refused(); // no Windows-1252 character: no form can take it
                continue;
            }
            event = sesmark::FormEvent::MakeChar(byte);
            return true;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Win32FrontEnd::Refused() {
    if (m_Window)
        MessageBeep(MB_ICONWARNING);
}

void Win32FrontEnd::Close() {
    m_Window.reset();
}

#endif // _WIN32
