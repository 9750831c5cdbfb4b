// watchdog.cpp - a thread that ends the run when a module call does not return.
#include "panel/windows/watchdog.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "panel/core/output_files.h"
#include "panel/windows/video_pipe.h"

namespace {

constexpr int kExitModuleFault = 3;

std::atomic<ULONGLONG> g_started{0};  // GetTickCount64 when the call began, 0 when none runs
std::atomic<const char*> g_what{nullptr}, g_kind{nullptr};
std::atomic<int> g_number{-1}, g_element{-1}, g_frame{-1}, g_factor{1};
std::atomic<ULONGLONG> g_limit_ms{0};

std::string described() {
    std::string text;
    const int frame = g_frame.load(), element = g_element.load(), number = g_number.load();
    if (frame >= 0) text += "frame " + std::to_string(frame) + ": ";
    if (element >= 0) {
        text += "element " + std::to_string(element);
        if (const char* kind = g_kind.load()) text += std::string(" (") + kind + ")";
        text += ": its ";
    }
    const char* what = g_what.load();
    text += what ? what : "module call";
    if (number >= 0) text += " " + std::to_string(number);
    return text;
}

[[noreturn]] void expire(ULONGLONG limit_ms) {
    std::fprintf(stderr, "panel: fault: %s did not return within %.1f seconds (--timeout); no frames written\n",
                 described().c_str(), limit_ms / 1000.0);
    std::fflush(stderr);
    VideoPipe::abandon_running();
    remove_unfinished_outputs();
    // Not ExitProcess: a module hung in its entry routine holds the loader lock.
    TerminateProcess(GetCurrentProcess(), kExitModuleFault);
    std::_Exit(kExitModuleFault);
}

void watch() {
    while (true) {
        Sleep(100);
        const ULONGLONG started = g_started.load(), limit = g_limit_ms.load() * g_factor.load();
        if (started != 0 && limit != 0 && GetTickCount64() - started > limit) expire(limit);
    }
}

}  // namespace

void start_watchdog(double seconds) {
    g_limit_ms = seconds > 0 ? static_cast<ULONGLONG>(seconds * 1000.0 + 0.5) : 0;
    static bool started = false;
    if (started || seconds <= 0) return;
    started = true;
    std::thread(watch).detach();
}

void watch_begin(const char* what, int number, int element, int frame, const char* kind, int factor) {
    g_factor = factor;
    g_what = what;
    g_number = number;
    g_element = element;
    g_frame = frame;
    g_kind = kind;
    g_started = GetTickCount64() | 1;  // never 0 while a call runs
}

void watch_end() { g_started = 0; }
