// command_line.h - what every panel command shares: exit codes, error
// messages, number and click parsing, reading a file, the crash report.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panel/flights/text_format.h"

class WindowsGauge;

// Exit codes: 0 done, 1 bad input or output (files, module, flight),
// 2 wrong command line, 3 the module misbehaved (kExitModuleFault).
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

struct Click {
    int frame;
    int x, y;
    bool right;
    std::string text;
};

// Prints "panel: TEXT" and where to read more; returns kExitUsage.
int usage_error(const std::string& text, const char* help_command);
// usage_error for an option the command does not know, naming the option of
// its help text it most likely means.
int unknown_option(const std::string& option, std::string_view help, const char* help_command);
// Prints "panel: error: TEXT"; returns kExitError.
int error_exit(const std::string& text);
// Prints that memory ran out and what it was for (the innermost
// MemoryUse); returns kExitError.
int out_of_memory(const std::string& otherwise);
// Names what the memory of the run goes to while it lives, for the message
// when memory runs out: MemoryUse use("the flight " + path);
class MemoryUse {
public:
    explicit MemoryUse(std::string what);
    ~MemoryUse();
    MemoryUse(const MemoryUse&) = delete;
    MemoryUse& operator=(const MemoryUse&) = delete;

private:
    std::string previous_;
    int exceptions_;
};
// A whole number, optionally negative, within the 32-bit range.
bool parse_int(const std::string& s, int* v);
// A whole number from `low` to `high`.
bool parse_int_in(const std::string& s, int low, int high, int* v);
// --timeout's seconds: from 0 (no limit) to a day.
bool parse_timeout(const std::string& s, double* seconds);
extern const char kTimeoutError[];
// FRAME:X,Y[:right|:left]
bool parse_click(const std::string& s, Click* c);
bool is_help(const std::string& a);
// The whole file; false with "PATH: no such file", "cannot be read" or a
// device name (file_io.h).
bool read_text(const std::string& path, std::string* text, std::string* error);
// Options that may be given once: say_repeat(seen, "--out") is true (and
// prints the usage error) the second time.
bool repeated_option(std::vector<std::string>* seen, const std::string& option);
// Installed for the whole run: an exception the module raises ends the run
// with a fault report, removing unfinished output files.
LONG WINAPI report_crash(EXCEPTION_POINTERS* info);
// Prints the module's faults; kExitModuleFault when there are any, else 0.
int report_module_faults(const WindowsGauge& host);
// A note on standard error naming the variables `who` ("the module") read
// that the flight does not give (nothing when it read none that an element uses).
void note_unknown_variables(const std::string& who, const WindowsGauge& host);
// `name` inside folder `dir` as the user writes paths: joined with the
// separator `dir` already uses ('/' under Wine's Unix paths); `dir` itself
// for an empty name.
std::string path_below(const std::string& dir, const std::string& name);
// "frame-NNNNN.png", the number padded to `digits` (at least 5).
std::string frame_name(int frame, int digits = 5);
// The digits frame numbers up to `last` need, at least 5: names sort in frame order.
int frame_digits(int last);
// The arguments of the process (GetCommandLineW) as UTF-8.
std::vector<std::string> utf8_arguments();
