// fly_window.cpp - the Win32 window of panel fly.
#include "panel/windows/fly_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "panel/drawing/file_io.h"

namespace {

const char kClassName[] = "PanelFlyWindow";
constexpr int kHelpMargin = 4;
constexpr COLORREF kHelpBackground = RGB(32, 32, 32);
constexpr COLORREF kHelpText = RGB(200, 200, 200);
constexpr COLORREF kOutline = RGB(255, 210, 60);
constexpr COLORREF kLabelBackground = RGB(0, 0, 0);
// The smallest client area the window may be given.
constexpr int kMinimumWidth = 160, kMinimumHeight = 120;
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
// Under Wine, the X window's id, kept by Wine's X driver on the window
// while an X window stands for it: it goes when an X client destroys that
// window, which Wine does not tell the program otherwise.
const char kXWindowProperty[] = "__wine_x11_whole_window";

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
    c.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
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

// The screen of `window` and its work area. Wine keeps the screen's metrics
// of the first program that ran in its prefix: after runs without a display
// (the nominal 1024 x 768) they stay smaller than the display's current
// mode until another program sets them. The current mode is the screen's
// real size, so a larger one grows both rectangles to it.
bool screen_of(HWND window, RECT* monitor_rect, RECT* work) {
    MONITORINFOEXA monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) return false;
    *monitor_rect = monitor.rcMonitor;
    *work = monitor.rcWork;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(monitor.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return true;
    const LONG grow_x = static_cast<LONG>(mode.dmPelsWidth) - (monitor_rect->right - monitor_rect->left);
    const LONG grow_y = static_cast<LONG>(mode.dmPelsHeight) - (monitor_rect->bottom - monitor_rect->top);
    if (grow_x > 0 && grow_y >= 0) {
        monitor_rect->right += grow_x;
        work->right += grow_x;
    }
    if (grow_y > 0 && grow_x >= 0) {
        monitor_rect->bottom += grow_y;
        work->bottom += grow_y;
    }
    return true;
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
    if (label_font_) DeleteObject(label_font_);
}

bool FlyWindow::open(const std::string& title, int width, int height, double scale, const std::string& help,
                     std::string* error) {
    if (!register_class(error)) return false;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    help_ = help;
    font_ = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    label_font_ = CreateFontA(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    window_ = CreateWindowExA(0, kClassName, title.c_str(), kWindowedStyle, CW_USEDEFAULT, CW_USEDEFAULT, 320, 240,
                              nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (!window_) {
        *error = no_window_reason(GetLastError());
        return false;
    }
    // The largest client area the work area of the window's screen holds.
    RECT screen{0, 0, 1024, 768}, work = screen;
    screen_of(window_, &screen, &work);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, kWindowedStyle, FALSE, 0);
    const int room_width = (work.right - work.left) - (frame.right - frame.left);
    const int room_height = (work.bottom - work.top) - (frame.bottom - frame.top);
    double fit = std::min(scale, static_cast<double>(room_width) / width_);
    fit = std::min(fit, static_cast<double>(room_height - help_height(static_cast<int>(width_ * fit))) / height_);
    if (fit < scale) scale = std::max(fit, 0.05);
    const int client_width = std::max(kMinimumWidth, static_cast<int>(std::lround(width_ * scale)));
    RECT want{0, 0, client_width, static_cast<int>(std::lround(height_ * scale)) + help_height(client_width)};
    AdjustWindowRectEx(&want, kWindowedStyle, FALSE, 0);
    SetWindowPos(window_, nullptr, work.left, work.top, want.right - want.left, want.bottom - want.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    fit_to_client();
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    SetForegroundWindow(window_);
    SetFocus(window_);
    has_x_window_ = GetPropA(window_, kXWindowProperty) != nullptr;
    return true;
}

// The height of the help strip, its text wrapped to the client's width.
int FlyWindow::help_height(int client_width) const {
    if (!help_shown_ || help_.empty()) return 0;
    HDC dc = GetDC(window_);
    HGDIOBJ old = SelectObject(dc, font_);
    RECT r{0, 0, std::max(1, client_width - 2 * kHelpMargin), 0};
    DrawTextA(dc, help_.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    return r.bottom - r.top + 2 * kHelpMargin;
}

void FlyWindow::fit_to_client() {
    if (!window_) return;
    RECT client;
    GetClientRect(window_, &client);
    client_width_ = client.right - client.left;
    client_height_ = client.bottom - client.top;
    help_height_ = help_height(client_width_);
    const int room = std::max(1, client_height_ - help_height_);
    const double scale =
        std::max(0.01, std::min(static_cast<double>(client_width_) / width_, static_cast<double>(room) / height_));
    const int shown_width = std::max(1, static_cast<int>(std::lround(width_ * scale)));
    const int shown_height = std::max(1, static_cast<int>(std::lround(height_ * scale)));
    picture_x_ = std::max(0, (client_width_ - shown_width) / 2);
    picture_y_ = std::max(0, (room - shown_height) / 2);
    InvalidateRect(window_, nullptr, FALSE);
    if (scale == scale_ && shown_width == shown_width_ && shown_height == shown_height_) return;
    scale_ = scale;
    shown_width_ = shown_width;
    shown_height_ = shown_height;
    picture_ = Picture(shown_width_, shown_height_);
    events_->on_scale(scale_);
}

bool FlyWindow::pump() {
    MSG message;
    if (window_ && !IsWindow(window_)) end_from_outside("the window was destroyed");  // gone without a message
    while (window_ && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            end_from_outside("another program asked the window to quit (WM_QUIT)");
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (window_ && x_window_gone()) end_from_outside("its X window was destroyed from outside (by another X client)");
    return window_ != nullptr;
}

bool FlyWindow::x_window_gone() const { return has_x_window_ && !GetPropA(window_, kXWindowProperty); }

void FlyWindow::end_from_outside(const std::string& why) {
    if (ended_from_outside_.empty()) ended_from_outside_ = why;
    close();
}

// Under Wine, a title sent to an X window another client has destroyed ends
// the process (Xlib's error handler exits); Wine's X driver leaves the
// window alone once it has read the news. So the X events that came are
// read just before the title (the driver reads them on a wait), and the
// title is sent at once after it, leaving only a moment in which a
// destruction can pass unread (the next run removes what such a run left).
void FlyWindow::read_x_events() {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT);
}

void FlyWindow::wait(int milliseconds) {
    if (milliseconds > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(milliseconds), QS_ALLINPUT);
}

void FlyWindow::show(const Picture& picture) {
    if (!window_ || picture.width != shown_width_ || picture.height != shown_height_) return;
    picture_.pixels = picture.pixels;
    HDC dc = GetDC(window_);
    draw_picture(dc);
    if (outlines_shown_) draw_outlines(dc);
    ReleaseDC(window_, dc);
}

void FlyWindow::draw_picture(HDC dc) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shown_width_;
    info.bmiHeader.biHeight = -shown_height_;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, picture_x_, picture_y_, shown_width_, shown_height_, 0, 0, 0, shown_height_,
                      picture_.pixels.data(), &info, DIB_RGB_COLORS);
}

// Each area a dashed outline, its name in a box below it (above it at the bottom edge).
void FlyWindow::draw_outlines(HDC dc) {
    HPEN pen = CreatePen(PS_DASH, 1, kOutline);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ old_font = SelectObject(dc, label_font_);
    SetBkMode(dc, TRANSPARENT);  // the dashes' gaps show the picture; ETO_OPAQUE fills the label's box
    SetBkColor(dc, kLabelBackground);
    SetTextColor(dc, kOutline);
    for (const WindowOutline& o : outlines_) {
        const int x = picture_x_ + o.x, y = picture_y_ + o.y;
        Rectangle(dc, x, y, x + o.width, y + o.height);
        SIZE text{};
        GetTextExtentPoint32A(dc, o.label.c_str(), static_cast<int>(o.label.size()), &text);
        const int text_width = static_cast<int>(text.cx), text_height = static_cast<int>(text.cy);
        int ty = y + o.height + 2;
        if (ty + text_height > picture_y_ + shown_height_) ty = std::max(picture_y_, y - text_height - 2);
        const int tx = std::max(picture_x_, std::min(x, picture_x_ + shown_width_ - text_width - 4));
        RECT box{tx, ty, tx + text_width + 4, ty + text_height};
        ExtTextOutA(dc, tx + 2, ty, ETO_OPAQUE, &box, o.label.c_str(), static_cast<UINT>(o.label.size()), nullptr);
    }
    SelectObject(dc, old_font);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
}

void FlyWindow::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    // Black around the picture, where the window's proportions are not the gauges'.
    const int room = client_height_ - help_height_;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT around[] = {{0, 0, client_width_, picture_y_},
                           {0, picture_y_ + shown_height_, client_width_, room},
                           {0, picture_y_, picture_x_, picture_y_ + shown_height_},
                           {picture_x_ + shown_width_, picture_y_, client_width_, picture_y_ + shown_height_}};
    for (const RECT& r : around)
        if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, black);
    draw_picture(dc);
    if (outlines_shown_) draw_outlines(dc);
    if (help_height_ > 0) {
        RECT strip{0, room, client_width_, client_height_};
        HBRUSH brush = CreateSolidBrush(kHelpBackground);
        FillRect(dc, &strip, brush);
        DeleteObject(brush);
        HGDIOBJ old = SelectObject(dc, font_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kHelpText);
        RECT text{kHelpMargin, room + kHelpMargin, client_width_ - kHelpMargin, client_height_};
        DrawTextA(dc, help_.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    EndPaint(window_, &ps);
}

void FlyWindow::set_title(const std::string& title) {
    if (!window_) return;
    // A title is an X request on the window (see read_x_events).
    read_x_events();
    if (x_window_gone()) return;  // the next pump() ends the run
    // The title names files and modules, in UTF-8 like every name.
    SetWindowTextW(window_, wide_text(title).c_str());
    read_x_events();
}

void FlyWindow::toggle_help() {
    help_shown_ = !help_shown_;
    fit_to_client();
}

void FlyWindow::toggle_full_screen() {
    if (!window_) return;
    if (!full_screen_) {
        placement_.length = sizeof placement_;
        GetWindowPlacement(window_, &placement_);
        RECT r, work;
        if (!screen_of(window_, &r, &work)) return;
        SetWindowLongA(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(window_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        full_screen_ = true;
    } else {
        SetWindowLongA(window_, GWL_STYLE, kWindowedStyle | WS_VISIBLE);
        SetWindowPlacement(window_, &placement_);
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        full_screen_ = false;
    }
    fit_to_client();
}

void FlyWindow::set_outlines(std::vector<WindowOutline> outlines) {
    outlines_ = std::move(outlines);
    if (outlines_shown_ && window_) InvalidateRect(window_, nullptr, FALSE);
}

void FlyWindow::toggle_outlines() {
    outlines_shown_ = !outlines_shown_;
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void FlyWindow::close() {
    if (!window_) return;
    HWND w = window_;
    window_ = nullptr;
    SetWindowLongPtrA(w, GWLP_USERDATA, 0);
    DestroyWindow(w);
}

bool FlyWindow::picture_point(int cx, int cy, int* x, int* y) const {
    *x = cx - picture_x_;
    *y = cy - picture_y_;
    return *x >= 0 && *y >= 0 && *x < shown_width_ && *y < shown_height_;
}

LRESULT FlyWindow::handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    const int cx = static_cast<short>(LOWORD(lparam));
    const int cy = static_cast<short>(HIWORD(lparam));
    int x = 0, y = 0;
    switch (message) {
        case WM_PAINT:
            if (!window_) break;  // still being made
            paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // paint() covers the whole client area
        case WM_SIZE:
            if (window_ && wparam != SIZE_MINIMIZED) fit_to_client();
            return 0;
        case WM_GETMINMAXINFO: {
            RECT least{0, 0, kMinimumWidth, kMinimumHeight};
            AdjustWindowRectEx(&least, kWindowedStyle, FALSE, 0);
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            info->ptMinTrackSize.x = least.right - least.left;
            info->ptMinTrackSize.y = least.bottom - least.top;
            // The largest and the maximised size follow the screen's real size, as above.
            RECT screen, work;
            if (screen_of(hwnd, &screen, &work)) {
                RECT frame{0, 0, 0, 0};
                AdjustWindowRectEx(&frame, kWindowedStyle, FALSE, 0);
                info->ptMaxTrackSize.x = std::max<LONG>(info->ptMaxTrackSize.x, screen.right - screen.left + (frame.right - frame.left));
                info->ptMaxTrackSize.y = std::max<LONG>(info->ptMaxTrackSize.y, screen.bottom - screen.top + (frame.bottom - frame.top));
                info->ptMaxSize.x = std::max<LONG>(info->ptMaxSize.x, work.right - work.left + (frame.right - frame.left));
                info->ptMaxSize.y = std::max<LONG>(info->ptMaxSize.y, work.bottom - work.top + (frame.bottom - frame.top));
            }
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:  // F10 and Alt come as system keys
            if (message == WM_SYSKEYDOWN && wparam != VK_F10) break;
            events_->on_key(static_cast<unsigned>(wparam), true, (lparam & (1 << 30)) != 0);
            return 0;
        case WM_KEYUP:
            events_->on_key(static_cast<unsigned>(wparam), false, false);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:  // a quick second click is a click too
        case WM_RBUTTONDBLCLK:
            if (picture_point(cx, cy, &x, &y))
                events_->on_click(x, y, message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK);
            return 0;
        case WM_MOUSEMOVE:
            if (!tracking_mouse_) {
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
                tracking_mouse_ = TrackMouseEvent(&track) != FALSE;
            }
            {
                const bool inside = picture_point(cx, cy, &x, &y);
                events_->on_hover(x, y, inside);
            }
            return 0;
        case WM_MOUSELEAVE:
            tracking_mouse_ = false;
            events_->on_hover(0, 0, false);
            return 0;
        case WM_SETCURSOR:
            if (window_ && LOWORD(lparam) == HTCLIENT) {
                POINT p;
                GetCursorPos(&p);
                ScreenToClient(window_, &p);
                const bool hand = picture_point(p.x, p.y, &x, &y) && events_->hand_cursor_at(x, y);
                SetCursor(LoadCursor(nullptr, hand ? IDC_HAND : IDC_ARROW));
                return TRUE;
            }
            break;
        case WM_SYSCOMMAND:
            // The close box, the window manager's close and Alt+F4 come so; a
            // bare WM_CLOSE comes from another program.
            if ((wparam & 0xFFF0) == SC_CLOSE) {
                close();
                return 0;
            }
            break;
        case WM_CLOSE:
            end_from_outside("another program closed the window (WM_CLOSE)");
            return 0;
        case WM_DESTROY:
            // Destroyed from outside, not by close(): the run ends as if closed.
            if (hwnd == window_) {
                if (ended_from_outside_.empty()) ended_from_outside_ = "the window was destroyed";
                window_ = nullptr;
            }
            break;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}
