// command_line.cpp - what every panel command shares.
#include "panel/windows/command_line.h"

#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "panel/drawing/file_io.h"
#include "panel/drawing/output_files.h"
#include "panel/flights/spelling.h"
#include "panel/flights/var_names.h"
#include "panel/windows/windows_gauge.h"
#include "panel/windows/video_pipe.h"

int usage_error(const std::string& text, const char* help_command) {
    std::fprintf(stderr, "panel: %s\n(panel %s --help tells more)\n", text.c_str(), help_command);
    return kExitUsage;
}

int read_command_line(const std::vector<std::string>& args, std::initializer_list<Opt> takes, const char* command,
                      const std::string& about, CommandLine* line, const std::string& after) {
    std::string problem;
    if (!parse_command_line(args, takes, line, &problem)) return usage_error(problem, command);
    if (!line->help) return -1;
    std::fputs((about + options_help(takes) + after).c_str(), stdout);
    return 0;
}

int error_exit(const std::string& text) {
    std::fprintf(stderr, "panel: error: %s\n", text.c_str());
    return kExitError;
}

namespace {
std::string memory_use;  // the command's thread only
}  // namespace

MemoryUse::MemoryUse(std::string what) : previous_(std::move(memory_use)), exceptions_(std::uncaught_exceptions()) {
    memory_use = std::move(what);
}
// While an exception passes, what ran out of memory stays named for the message.
MemoryUse::~MemoryUse() {
    if (std::uncaught_exceptions() == exceptions_) memory_use = std::move(previous_);
}

int out_of_memory(const std::string& otherwise) {
    // Said without making new strings: there may be no memory for them.
    std::fprintf(stderr, "panel: error: out of memory: %s is too large for the memory a 32-bit program can have\n",
                 memory_use.empty() ? otherwise.c_str() : memory_use.c_str());
    return kExitError;
}

bool read_text(const std::string& path, const FileKind& kind, std::string* text, std::string* error) {
    return read_file(path, kind, text, error);
}

// Exceptions the module raises end the run with a fault report.
LONG WINAPI report_crash(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "panel: fault: the run crashed (exception 0x%08lX at address %p)\n",
                 info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    VideoPipe::abandon_running();
    remove_unfinished_outputs();
    // Not ExitProcess, which may wait for a lock the crashed thread holds.
    TerminateProcess(GetCurrentProcess(), kExitModuleFault);
    std::_Exit(kExitModuleFault);
}

int report_module_faults(const WindowsGauge& host) {
    if (host.faults().empty()) return 0;
    for (const std::string& f : host.faults()) std::fprintf(stderr, "panel: fault: %s\n", f.c_str());
    return kExitModuleFault;
}

void note_unknown_variables(const std::string& who, const WindowsGauge& host) {
    // Variables no element uses (a record carries them all the same) are left out.
    std::vector<uint32_t> missing;
    for (uint32_t t : host.unknown_tokens())
        if (!value_unused(t)) missing.push_back(t);
    if (missing.empty()) return;
    // One variable after the other, on lines of at most 79 characters.
    std::string list, line = " ";
    for (size_t i = 0; i < missing.size(); ++i) {
        const std::string item = " " + describe_token(missing[i]) + (i + 1 < missing.size() ? "," : "");
        if (line.size() > 1 && line.size() + item.size() > 79) {
            list += line + "\n";
            line = " ";
        }
        line += item;
    }
    std::fprintf(stderr,
                 "panel: note: %s read %zu variable%s the flight does not give, read as 0 (panel vars NAME tells "
                 "more):\n%s\n",
                 who.c_str(), missing.size(), missing.size() == 1 ? "" : "s", (list + line).c_str());
}

std::string frame_name(int frame, int digits) {
    char b[32];
    std::snprintf(b, sizeof b, "frame-%0*d.png", digits, frame);
    return b;
}

int frame_digits(int last) {
    int digits = 1;
    for (int64_t v = 10; v <= last; v *= 10) ++digits;
    return std::max(digits, 5);
}

std::vector<std::string> utf8_arguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; wide && i < count; ++i) args.push_back(utf8_text(wide[i]));
    LocalFree(wide);
    return args;
}

