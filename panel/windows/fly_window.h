// fly_window.h - the window of panel fly: shows a picture, a help strip
// below it and a title, and passes keys, clicks and the mouse's position on
// to its owner.
//
// The window may take any size (its frame, maximising, F11 full screen):
// the picture shown is the gauges at the largest scale that fits the room
// above the help strip, centred on black, and the owner draws it at that
// scale itself (on_scale), so that what the window shows is drawn as the
// panel scales a gauge, not stretched. Points handed to the owner are
// points of that picture. It opens at the scale asked for, or smaller where
// the screen it opens on has no room for it.
//
// Everything runs on the thread that made the window, the module's thread:
// a gauge's mouse handler runs inside on_click, as the simulator calls it.
// The picture is shown pixel for pixel (SetDIBitsToDevice), so what the
// window shows is exactly the picture handed to show().
//
//   FlyWindow window(&events);
//   if (!window.open("panel fly", width, height, scale, help, &error)) ...;
//   while (window.pump()) { ... window.show(picture); window.wait_until(next); }
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "panel/drawing/picture.h"

// Under Wine, with DISPLAY naming an X display: puts the calling thread on a
// desktop of its own for that display, and makes its desktop window there.
// Wine starts the desktop of a prefix once, with the display of the first
// program that needs it: after a display-less run in the same prefix, the
// shared desktop has no display and no window can be opened on it, while a
// desktop of our own is started with ours. Call on the window's thread
// before any other window or GDI call of the process, which would settle the
// process's display driver on the shared desktop. Does nothing on Windows.
void use_desktop_of_display();

class FlyWindowEvents {
public:
    virtual ~FlyWindowEvents() = default;
    // A key went down (repeat: held down, the keyboard's auto-repeat) or up;
    // `key` is the Windows virtual-key code.
    virtual void on_key(unsigned key, bool down, bool repeat) = 0;
    // A click of the left or right button at a point of the picture.
    virtual void on_click(int x, int y, bool right_button) = 0;
    // Whether the hand cursor shows at a point of the picture.
    virtual bool hand_cursor_at(int x, int y) = 0;
    // The mouse moved to a point of the picture, or left it (inside false).
    virtual void on_hover(int x, int y, bool inside) = 0;
    // The window took another size: the picture is now shown `scale` times
    // the gauges' own size; the owner draws it so and shows it.
    virtual void on_scale(double scale) = 0;
};

// A mouse area outlined over the picture, with its name.
struct WindowOutline {
    int x = 0, y = 0, width = 0, height = 0;  // a rectangle of the picture
    std::string label;
};

class FlyWindow {
public:
    explicit FlyWindow(FlyWindowEvents* events) : events_(events) {}
    ~FlyWindow();
    FlyWindow(const FlyWindow&) = delete;
    FlyWindow& operator=(const FlyWindow&) = delete;

    // Opens the window for gauges of width x height (at scale 1), shown
    // `scale` times that, or at the largest scale at which it fits the
    // screen's work area when that is smaller, with the help text in a
    // strip below; false with *error when Windows refuses.
    bool open(const std::string& title, int width, int height, double scale, const std::string& help,
              std::string* error);
    // The scale the picture is shown at, and its size there.
    double scale() const { return scale_; }
    PictureSize picture_size() const { return PictureSize{shown_width_, shown_height_}; }
    // Handles every waiting message; false once the window was closed.
    bool pump();
    // Waits for a message or until `milliseconds` have passed.
    void wait(int milliseconds);
    // Shows a picture of picture_size() (others are not shown).
    void show(const Picture& picture);
    void set_title(const std::string& title);
    void toggle_help();
    // Between a window and the whole screen it is on (F11).
    void toggle_full_screen();
    bool full_screen() const { return full_screen_; }
    // The mouse areas drawn over the picture while outlines are shown.
    void set_outlines(std::vector<WindowOutline> outlines);
    void toggle_outlines();
    bool outlines_shown() const { return outlines_shown_; }
    void close();
    bool is_open() const { return window_ != nullptr; }
    // Why the window closed when not by close() or its close box (another
    // program's WM_CLOSE or WM_QUIT, its X window destroyed by another X
    // client): "another program closed the window (WM_CLOSE)"; else empty.
    const std::string& ended_from_outside() const { return ended_from_outside_; }

    // Called by the window procedure.
    LRESULT handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

private:
    int help_height(int client_width) const;
    // Fits the picture to the client area; tells the owner when its scale changed.
    void fit_to_client();
    void paint();
    void draw_picture(HDC dc);
    void draw_outlines(HDC dc);
    bool picture_point(int cx, int cy, int* x, int* y) const;
    void end_from_outside(const std::string& why);
    bool x_window_gone() const;
    void read_x_events();

    FlyWindowEvents* events_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HFONT label_font_ = nullptr;
    int width_ = 0, height_ = 0;                // the gauges at scale 1
    double scale_ = 1;
    int shown_width_ = 0, shown_height_ = 0;    // the picture at scale_
    int picture_x_ = 0, picture_y_ = 0;         // its top-left in the client area
    int client_width_ = 0, client_height_ = 0;
    int help_height_ = 0;
    bool help_shown_ = true;
    std::string help_;
    Picture picture_;
    std::vector<WindowOutline> outlines_;
    bool outlines_shown_ = false;
    bool full_screen_ = false;
    WINDOWPLACEMENT placement_{};  // before full screen
    DWORD windowed_style_ = 0;
    bool tracking_mouse_ = false;
    bool has_x_window_ = false;  // under Wine's X driver
    std::string ended_from_outside_;
};
