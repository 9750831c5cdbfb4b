// window_message.cpp - another program acting on panel fly's window, as a
// Windows program can: window_message.exe close|destroy|quit [DESKTOP]
// (DESKTOP: the desktop the window is on, when not this program's).
//   close    posts WM_CLOSE to the window
//   destroy  calls DestroyWindow on it (Windows refuses this for a window of
//            another thread: exit 3 and the error, or 0 if it was destroyed)
//   quit     posts WM_QUIT to the window's thread
// Exit 1 when no panel fly window is found.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: window_message close|destroy|quit [DESKTOP]\n");
        return 2;
    }
    if (argc == 3) {
        HDESK desktop = OpenDesktopA(argv[2], 0, FALSE, GENERIC_ALL);
        if (!desktop || !SetThreadDesktop(desktop)) {
            std::fprintf(stderr, "window_message: no desktop %s\n", argv[2]);
            return 1;
        }
    }
    HWND window = FindWindowA("PanelFlyWindow", nullptr);
    if (!window) {
        std::fprintf(stderr, "window_message: no panel fly window\n");
        return 1;
    }
    const char* what = argv[1];
    if (std::strcmp(what, "close") == 0) return PostMessageA(window, WM_CLOSE, 0, 0) ? 0 : 3;
    if (std::strcmp(what, "quit") == 0)
        return PostThreadMessageA(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0) ? 0 : 3;
    if (std::strcmp(what, "destroy") == 0) {
        if (DestroyWindow(window)) return 0;
        std::printf("DestroyWindow refused (Windows error %lu)\n", GetLastError());
        return 3;
    }
    std::fprintf(stderr, "window_message: unknown action %s\n", what);
    return 2;
}
