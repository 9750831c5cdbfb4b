// watchdog.h - the module's calls run under a watchdog.
//
// Each call into the module (its entry routine while loading, module_init,
// a standard routine, the gauge callback, an element's callback, a mouse
// handler) is marked for its duration: WindowsGauge marks the driver's calls
// (DriverHooks::before_call and after_call), WatchedCall the others. A
// thread checks ten times a second; a call that has used more processor
// time than the limit (--timeout, default 5 seconds; loading the library,
// which under Wine can take a while before the module's code runs, gets
// kLoadLimitFactor times as long), or that has been blocked for twelve times
// the limit, ends the run: the call is named on stderr, unfinished output
// files are removed, and the exit code is 3 (the module misbehaved). The
// watchdog runs on the thread that calls start_watchdog: the module's.
//
//   start_watchdog(5.0);
//   watch_begin("standard routine", 5, -1, frame, nullptr);  r.routine5(frame);  watch_end();
//   { WatchedCall call("entry routine (DllMain, while loading)"); LoadLibraryW(...); }
#pragma once

#include "panel/options/command_options.h"  // kDefaultCallTimeout

constexpr int kLoadLimitFactor = 12;

// The milliseconds from a call's start to `now`, 0 when `now` reads earlier:
// a start is marked odd (0 means no call), so it may lie a millisecond after
// the tick the watching thread reads next.
constexpr unsigned long long elapsed_ms(unsigned long long now, unsigned long long started) {
    return now > started ? now - started : 0;
}

// Starts the watching thread (once); `seconds` <= 0 turns the watchdog off.
void start_watchdog(double seconds);

// A call begins: `what` names it (a literal: the watching thread reads it
// later), `number` the routine, slot or callback (-1: none), `element` and
// its `kind` the element (-1 and null: none), `frame` the frame (-1: none).
// The limit is `factor` times the call limit.
void watch_begin(const char* what, int number, int element, int frame, const char* kind, int factor = 1);
// The call returned.
void watch_end();

// watch_begin and watch_end for a scope.
class WatchedCall {
public:
    explicit WatchedCall(const char* what, int factor = 1) { watch_begin(what, -1, -1, -1, nullptr, factor); }
    ~WatchedCall() { watch_end(); }
    WatchedCall(const WatchedCall&) = delete;
    WatchedCall& operator=(const WatchedCall&) = delete;
};
