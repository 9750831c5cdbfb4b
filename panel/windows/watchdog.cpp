// watchdog.cpp - a thread that ends the run when a module call does not return.
//
// A call counts against its limit by the processor time its thread spends
// in it, measured ten times a second: a module that spins uses it up, while
// a thread that merely waits for the processor on a busy machine does not.
// A call that is blocked, using no time at all, ends the run once its wall
// time passes kBlockedLimitFactor times the limit.
#include "panel/windows/watchdog.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "panel/drawing/output_files.h"
#include "panel/windows/video_pipe.h"

namespace {

constexpr int kExitModuleFault = 3;
constexpr int kBlockedLimitFactor = 12;

std::atomic<unsigned> g_sequence{0};  // counts the calls begun
std::atomic<ULONGLONG> g_started{0};  // GetTickCount64 when the call began, 0 when none runs
std::atomic<const char*> g_what{nullptr}, g_kind{nullptr};
std::atomic<int> g_number{-1}, g_element{-1}, g_frame{-1}, g_factor{1};
std::atomic<ULONGLONG> g_limit_ms{0};
std::atomic<HANDLE> g_thread{nullptr};  // the thread that calls the module
std::atomic<bool> g_watching{false};     // the watching thread runs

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

// "6.0": seconds to a tenth, without the C library's formatting.
std::string seconds_text(ULONGLONG ms) {
    const ULONGLONG tenths = (ms + 50) / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

[[noreturn]] void expire(ULONGLONG limit_ms, bool blocked) {
    // Written straight to the handle: the C library's stdio can wait on its
    // first use for the loader lock, which a module hung in its DllMain holds.
    const std::string text = "panel: fault: " + described() + " did not return within " + seconds_text(limit_ms) +
                             " seconds" + (blocked ? " (blocked)" : "") + " (--timeout); no frames written\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    VideoPipe::abandon_running();
    remove_unfinished_outputs();
    // Not ExitProcess: a module hung in its entry routine holds the loader lock.
    TerminateProcess(GetCurrentProcess(), kExitModuleFault);
    std::_Exit(kExitModuleFault);
}

// The processor time (user and kernel) the thread has used, in milliseconds.
ULONGLONG cpu_ms(HANDLE thread) {
    FILETIME created, ended, kernel, user;
    if (!thread || !GetThreadTimes(thread, &created, &ended, &kernel, &user)) return 0;
    auto ms = [](const FILETIME& t) { return (ULONGLONG{t.dwHighDateTime} << 32 | t.dwLowDateTime) / 10000; };
    return ms(kernel) + ms(user);
}

void watch() {
    g_watching = true;
    unsigned seen = 0;
    ULONGLONG spent = 0, last_cpu = 0;
    while (true) {
        Sleep(100);
        const ULONGLONG started = g_started.load(), limit = g_limit_ms.load() * g_factor.load();
        const unsigned sequence = g_sequence.load();
        const ULONGLONG cpu = cpu_ms(g_thread.load());
        if (started == 0 || limit == 0 || sequence != seen) {
            // Another call (or none): its time starts now.
            seen = sequence;
            spent = 0;
        } else {
            spent += cpu - last_cpu;
        }
        last_cpu = cpu;
        if (started != 0 && limit != 0 && sequence == seen) {
            if (spent > limit) expire(limit, false);
            if (elapsed_ms(GetTickCount64(), started) > limit * kBlockedLimitFactor)
                expire(limit * kBlockedLimitFactor, true);
        }
    }
}

}  // namespace

void start_watchdog(double seconds) {
    g_limit_ms = seconds > 0 ? static_cast<ULONGLONG>(seconds * 1000.0 + 0.5) : 0;
    static bool started = false;
    if (started || seconds <= 0) return;
    started = true;
    HANDLE self = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, THREAD_QUERY_INFORMATION,
                    FALSE, 0);
    g_thread = self;
    std::thread(watch).detach();
    // A new thread runs only once it has the loader lock, which a module
    // loading (its DllMain) holds: the watchdog must run before any module loads.
    while (!g_watching) Sleep(1);
}

void watch_begin(const char* what, int number, int element, int frame, const char* kind, int factor) {
    g_factor = factor;
    g_what = what;
    g_number = number;
    g_element = element;
    g_frame = frame;
    g_kind = kind;
    g_started = GetTickCount64() | 1;  // never 0 while a call runs
    g_sequence.fetch_add(1);
}

void watch_end() { g_started = 0; }
