// run_program.h - starts a program from a test (win32), feeds it nothing new
// on standard input (or the given input), collects what it writes and waits
// for its exit code.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

struct ProgramOptions {
    bool merge_stderr = false;           // stderr into the same pipe as stdout; err stays empty
    bool out_is_text = true;             // remove '\r' from out (err always loses its '\r')
    DWORD timeout_ms = INFINITE;         // then the program is killed and finished is false
    std::size_t keep_at_most = static_cast<std::size_t>(-1);  // appending stops past this; the rest is drained
    std::optional<std::string> input;    // written to the program's standard input, which then ends
};

struct ProgramRun {
    int code = -1;
    std::string out;
    std::string err;  // with merge_stderr, its text (a start failure too) is in out
    bool finished = false;
};

// Runs the whole command line (UTF-8), e.g. "\"C:/x/panel.exe\" render ...".
ProgramRun run_program(const std::string& command_line, const ProgramOptions& options = {});

// panel.exe run as a user runs it: its exit code and what it wrote on
// stdout and stderr together, lines ended by \n.
struct PanelRun {
    int code;
    std::string output;
    bool finished = true;  // false: stopped at its time limit
};
// A run is stopped after timeout_ms (by default 4 minutes, far more than
// any good run takes: a run that hangs fails its test rather than
// outliving it), and only the first keep_at_most bytes of its output are
// kept (the rest is drained); hostile input sets tighter limits.
struct PanelLimits {
    DWORD timeout_ms = 240000;
    std::size_t keep_at_most = static_cast<std::size_t>(-1);
};
PanelRun run_panel_exe(const std::string& panel_exe, const std::string& arguments, const PanelLimits& limits = {});
// The same for the test's own PANEL_EXE (its compile definition).
#ifdef PANEL_EXE
inline PanelRun run_panel(const std::string& arguments, const PanelLimits& limits = {}) {
    return run_panel_exe(PANEL_EXE, arguments, limits);
}
#endif
