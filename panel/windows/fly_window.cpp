// fly_window.cpp - the Win32 window of panel fly.
#include "panel/windows/fly_window.h"

#include <algorithm>
#include <cstring>

namespace {

const char kClassName[] = "PanelFlyWindow";
constexpr int kHelpMargin = 4;
constexpr COLORREF kHelpBackground = RGB(32, 32, 32);
constexpr COLORREF kHelpText = RGB(200, 200, 200);

LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* window = reinterpret_cast<FlyWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (window) return window->handle(hwnd, message, wparam, lparam);
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

bool register_class(std::string* error) {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = window_procedure;
    c.hInstance = GetModuleHandleA(nullptr);
    c.hCursor = LoadCursor(nullptr, IDC_ARROW);
    c.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    c.lpszClassName = kClassName;
    if (!RegisterClassExA(&c)) {
        *error = "cannot register the window class (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    registered = true;
    return true;
}

// Whether the program runs under Wine, whose ntdll carries its version.
bool under_wine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::string display_variable() {
    char display[256] = "";
    const DWORD n = GetEnvironmentVariableA("DISPLAY", display, sizeof display);
    return n > 0 && n < sizeof display ? display : "";
}

// Why no window opens, as far as the program can tell.
std::string no_window_reason(DWORD code) {
    const std::string what = "cannot open a window (Windows error " + std::to_string(code) + ")";
    if (code != ERROR_INVALID_WINDOW_HANDLE || !under_wine()) return what;
    const std::string display = display_variable();
    if (display.empty())
        return what + ": no X display; under Wine, set DISPLAY to one (an X server or Xvfb, such as DISPLAY=:0)";
    return what + ": the X display " + display + " cannot be opened; is an X server running there and may this user "
           "use it (xdpyinfo -display " + display + " tells)?";
}

}  // namespace

void use_desktop_of_display() {
    if (!under_wine()) return;
    const std::string display = display_variable();
    if (display.empty()) return;
    // One desktop per display: a run on another display gets its own.
    const std::string name = "panel fly on " + display;
    HDESK desktop = CreateDesktopA(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (!desktop || !SetThreadDesktop(desktop)) return;  // the shared desktop, as before
    GetDesktopWindow();  // starts the desktop with this display and settles the driver on it
}

FlyWindow::~FlyWindow() {
    close();
    if (font_) DeleteObject(font_);
}

bool FlyWindow::open(const std::string& title, int width, int height, const std::string& help, std::string* error) {
    if (!register_class(error)) return false;
    width_ = width;
    height_ = height;
    help_ = help;
    picture_ = Picture(width, height);
    font_ = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    window_ = CreateWindowExA(0, kClassName, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
                              nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (!window_) {
        *error = no_window_reason(GetLastError());
        return false;
    }
    resize_to_content();
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    SetForegroundWindow(window_);
    SetFocus(window_);
    return true;
}

void FlyWindow::resize_to_content() {
    // The help text wraps to the picture's width.
    help_height_ = 0;
    if (help_shown_ && !help_.empty()) {
        HDC dc = GetDC(window_);
        HGDIOBJ old = SelectObject(dc, font_);
        RECT r{0, 0, std::max(1, width_ - 2 * kHelpMargin), 0};
        DrawTextA(dc, help_.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(window_, dc);
        help_height_ = r.bottom - r.top + 2 * kHelpMargin;
    }
    RECT want{0, 0, width_, height_ + help_height_};
    const DWORD style = static_cast<DWORD>(GetWindowLongA(window_, GWL_STYLE));
    AdjustWindowRectEx(&want, style, FALSE, 0);
    SetWindowPos(window_, nullptr, 0, 0, want.right - want.left, want.bottom - want.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, FALSE);
}

bool FlyWindow::pump() {
    MSG message;
    if (window_ && !IsWindow(window_)) window_ = nullptr;  // gone without a message
    while (window_ && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return window_ != nullptr;
}

void FlyWindow::wait(int milliseconds) {
    if (milliseconds > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(milliseconds), QS_ALLINPUT);
}

void FlyWindow::show(const Picture& picture) {
    if (!window_ || picture.width != width_ || picture.height != height_) return;
    picture_.pixels = picture.pixels;
    HDC dc = GetDC(window_);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, width_, height_, 0, 0, 0, height_, picture_.pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(window_, dc);
}

void FlyWindow::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, width_, height_, 0, 0, 0, height_, picture_.pixels.data(), &info, DIB_RGB_COLORS);
    if (help_height_ > 0) {
        RECT strip{0, height_, width_, height_ + help_height_};
        HBRUSH brush = CreateSolidBrush(kHelpBackground);
        FillRect(dc, &strip, brush);
        DeleteObject(brush);
        HGDIOBJ old = SelectObject(dc, font_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kHelpText);
        RECT text{kHelpMargin, height_ + kHelpMargin, width_ - kHelpMargin, height_ + help_height_};
        DrawTextA(dc, help_.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    EndPaint(window_, &ps);
}

void FlyWindow::set_title(const std::string& title) {
    if (window_) SetWindowTextA(window_, title.c_str());
}

void FlyWindow::toggle_help() {
    help_shown_ = !help_shown_;
    if (window_) resize_to_content();
}

void FlyWindow::close() {
    if (!window_) return;
    HWND w = window_;
    window_ = nullptr;
    SetWindowLongPtrA(w, GWLP_USERDATA, 0);
    DestroyWindow(w);
}

LRESULT FlyWindow::handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    const int x = static_cast<short>(LOWORD(lparam));
    const int y = static_cast<short>(HIWORD(lparam));
    switch (message) {
        case WM_PAINT:
            if (!window_) break;  // still being made
            paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // paint() covers the whole client area
        case WM_KEYDOWN:
            events_->on_key(static_cast<unsigned>(wparam), true, (lparam & (1 << 30)) != 0);
            return 0;
        case WM_KEYUP:
            events_->on_key(static_cast<unsigned>(wparam), false, false);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (x < width_ && y < height_) events_->on_click(x, y, message == WM_RBUTTONDOWN);
            return 0;
        case WM_SETCURSOR:
            if (window_ && LOWORD(lparam) == HTCLIENT) {
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(window_, &p);
                const bool hand = p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_ && events_->hand_cursor_at(p.x, p.y);
                SetCursor(LoadCursor(nullptr, hand ? IDC_HAND : IDC_ARROW));
                return TRUE;
            }
            break;
        case WM_CLOSE:
            close();
            return 0;
        case WM_DESTROY:
            // Destroyed from outside, not by close(): the run ends as if closed.
            if (hwnd == window_) window_ = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}
