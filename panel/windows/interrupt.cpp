// interrupt.cpp - the console control handler.
#include "panel/windows/interrupt.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "panel/drawing/output_files.h"
#include "panel/windows/video_pipe.h"

namespace {

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            break;
        default:
            return FALSE;
    }
    // Runs on a thread of its own while the run goes on: the clean-up keeps
    // any new file from being started, then the process ends.
    // Straight to the handle: a thread stopped in stdio may hold its lock.
    static const char kSaid[] = "\npanel: interrupted\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kSaid, sizeof kSaid - 1, &written, nullptr);
    VideoPipe::abandon_running();
    remove_unfinished_outputs();
    // Not ExitProcess: a thread stopped in the middle of the run may hold a
    // lock that ending the process the usual way waits for.
    TerminateProcess(GetCurrentProcess(), kExitInterrupted);
    std::_Exit(kExitInterrupted);
}

}  // namespace

void install_interrupt_handler() { SetConsoleCtrlHandler(on_console_event, TRUE); }
