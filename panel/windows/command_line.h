// command_line.h - what every panel command shares: exit codes, error
// messages, number and click parsing, reading a file, the crash report.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class ModuleHost;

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
// Prints "panel: error: TEXT"; returns kExitError.
int error_exit(const std::string& text);
// A whole number of at most 9 characters, optionally negative.
bool parse_int(const std::string& s, int* v);
// FRAME:X,Y[:right|:left]
bool parse_click(const std::string& s, Click* c);
bool is_help(const std::string& a);
// The whole file; false with "PATH: no such file" or "cannot be read".
bool read_text(const std::string& path, std::string* text, std::string* error);
std::string hex(uint32_t v);
// Installed for the whole run: an exception the module raises ends the run
// with a fault report, removing unfinished output files.
LONG WINAPI report_crash(EXCEPTION_POINTERS* info);
// Prints the module's faults; kExitModuleFault when there are any, else 0.
int report_module_faults(const ModuleHost& host);
// "frame-NNNNN.png"
std::string frame_name(int frame);
