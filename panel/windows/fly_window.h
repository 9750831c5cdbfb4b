// fly_window.h - the window of panel fly: shows a picture, a help strip
// below it and a title, and passes keys, clicks and the mouse's position on
// to its owner.
//
// Everything runs on the thread that made the window, the module's thread:
// a gauge's mouse handler runs inside on_click, as the simulator calls it.
// The picture is shown pixel for pixel (SetDIBitsToDevice), so what the
// window shows is exactly the picture handed to show().
//
//   FlyWindow window(&events);
//   if (!window.open("panel fly", width, height, help, &error)) ...;
//   while (window.pump()) { ... window.show(picture); window.wait_until(next); }
#pragma once

#include <windows.h>

#include <string>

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
};

class FlyWindow {
public:
    explicit FlyWindow(FlyWindowEvents* events) : events_(events) {}
    ~FlyWindow();
    FlyWindow(const FlyWindow&) = delete;
    FlyWindow& operator=(const FlyWindow&) = delete;

    // Opens the window with a picture area of width x height and the help
    // text in a strip below it; false with *error when Windows refuses.
    bool open(const std::string& title, int width, int height, const std::string& help, std::string* error);
    // Handles every waiting message; false once the window was closed.
    bool pump();
    // Waits for a message or until `milliseconds` have passed.
    void wait(int milliseconds);
    void show(const Picture& picture);
    void set_title(const std::string& title);
    void toggle_help();
    void close();
    bool is_open() const { return window_ != nullptr; }

    // Called by the window procedure.
    LRESULT handle(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

private:
    void resize_to_content();
    void paint();

    FlyWindowEvents* events_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    int width_ = 0, height_ = 0, help_height_ = 0;
    bool help_shown_ = true;
    std::string help_;
    Picture picture_;
};
