// command_line.h - what every panel command shares: exit codes, error
// messages, reading a file, the crash report. The options themselves are
// read through the table of panel/options/command_options.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panel/drawing/file_io.h"
#include "panel/flights/text_format.h"
#include "panel/options/command_options.h"

class WindowsGauge;

// Exit codes: 0 done, 1 bad input or output (files, module, flight),
// 2 wrong command line, 3 the module misbehaved (kExitModuleFault).
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

// Prints "panel: TEXT" and where to read more; returns kExitUsage.
int usage_error(const std::string& text, const char* help_command);
// Reads the arguments of command `command` ("render", "render --panel")
// through the option table (panel/options/command_options.h), for the options
// `takes`. -1 when the command goes on with *line; else the exit code: 0
// after printing its help (`about`, the options' lines, then `after`), or
// kExitUsage after the usage error.
int read_command_line(const std::vector<std::string>& args, std::initializer_list<Opt> takes, const char* command,
                      const std::string& about, CommandLine* line, const std::string& after = "");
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
// The whole file; false with "PATH: no such file", "cannot be read" or a
// device name (file_io.h).
bool read_text(const std::string& path, const FileKind& kind, std::string* text, std::string* error);
// Installed for the whole run: an exception the module raises ends the run
// with a fault report, removing unfinished output files.
LONG WINAPI report_crash(EXCEPTION_POINTERS* info);
// Prints the module's faults; kExitModuleFault when there are any, else 0.
int report_module_faults(const WindowsGauge& host);
// A note on standard error naming the variables `who` ("the module") read
// that the flight does not give (nothing when it read none that an element uses).
void note_unknown_variables(const std::string& who, const WindowsGauge& host);
// "frame-NNNNN.png", the number padded to `digits` (at least 5).
std::string frame_name(int frame, int digits = 5);
// The digits frame numbers up to `last` need, at least 5: names sort in frame order.
int frame_digits(int last);
// The arguments of the process (GetCommandLineW) as UTF-8.
std::vector<std::string> utf8_arguments();
