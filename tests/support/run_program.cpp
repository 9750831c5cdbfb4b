// run_program.cpp - CreateProcess with stdout and stderr on pipes, each read to
// its end on its own thread so that neither pipe fills and stalls the program.
#include "support/run_program.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Starts a program with its standard handles on pipes, moves the data on three threads and returns
// the exit code with the collected text. The main thread waits for the process, kills it at the
// time limit, and joins the threads before it touches the text they filled. The pipe ends given to
// the program must be closed here after the start, or the reads would not end.
void read_to_end(HANDLE h, std::string& text, std::size_t keep_at_most) {
    char buffer[1 << 16];
    DWORD n = 0;
    // The size is tested before a whole chunk is added, so with a limit of 100 a first read of
    // 4096 bytes is kept whole. Reading goes on past the limit to keep the pipe from filling.
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0)
        if (text.size() < keep_at_most) text.append(buffer, n);
}

void remove_carriage_returns(std::string& text) { text.erase(std::remove(text.begin(), text.end(), '\r'), text.end()); }

}  // namespace

ProgramRun run_program(const std::string& command_line, const ProgramOptions& options) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
    CreatePipe(&out_read, &out_write, &sa, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    if (!options.merge_stderr) {
        CreatePipe(&err_read, &err_write, &sa, 0);
        SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    }
    HANDLE in_read = nullptr, in_write = nullptr;
    if (options.input) {
        CreatePipe(&in_read, &in_write, &sa, 0);
        // If the program inherited the write end of its own input, it would hold that pipe open
        // and wait for an end that cannot come.
        SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = options.input ? in_read : GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out_write;
    si.hStdError = options.merge_stderr ? out_write : err_write;
    PROCESS_INFORMATION pi{};
    // UTF-8 to UTF-16: any name reaches the program as it is.
    const int n = MultiByteToWideChar(CP_UTF8, 0, command_line.c_str(), -1, nullptr, 0);
    // The length includes the ending zero, because -1 was passed as the source length.
    // CreateProcessW may write into its command line, so it needs a buffer of its own.
    std::vector<wchar_t> line(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, command_line.c_str(), -1, line.data(), n);
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // Only the child keeps the write ends, so the reads end when it does.
    CloseHandle(out_write);
    if (err_write) CloseHandle(err_write);
    if (in_read) CloseHandle(in_read);

    ProgramRun r;
    // No thread runs yet, so the handles can be closed directly; code stays -1 and finished stays
    // false.
    if (!started) {
        CloseHandle(out_read);
        if (err_read) CloseHandle(err_read);
        if (in_write) CloseHandle(in_write);
        (options.merge_stderr ? r.out : r.err) = "CreateProcess failed";
        return r;
    }
    std::thread out_reader([&] { read_to_end(out_read, r.out, options.keep_at_most); });
    std::thread err_reader([&] {
        if (err_read) read_to_end(err_read, r.err, options.keep_at_most);
    });
    // Written on its own thread too, and closed at the end: the program sees its input end.
    std::thread in_writer([&] {
        if (!in_write) return;
        const std::string& text = *options.input;
        size_t done = 0;
        DWORD n = 0;
        // Input of 100000 bytes goes out as 65536 and then 34464. A failed write, as when the
        // program has ended without reading, stops the loop.
        while (done < text.size() &&
               WriteFile(in_write, text.data() + done, static_cast<DWORD>(std::min<size_t>(text.size() - done, 1 << 16)),
                         &n, nullptr))
            done += n;
        CloseHandle(in_write);
    });
    r.finished = WaitForSingleObject(pi.hProcess, options.timeout_ms) == WAIT_OBJECT_0;
    if (!r.finished) TerminateProcess(pi.hProcess, 99);
    // TerminateProcess can return before the process is gone, and the exit code is final only
    // after this wait.
    WaitForSingleObject(pi.hProcess, INFINITE);
    out_reader.join();
    err_reader.join();
    in_writer.join();
    CloseHandle(out_read);
    if (err_read) CloseHandle(err_read);

    if (options.out_is_text) remove_carriage_returns(r.out);
    remove_carriage_returns(r.err);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    r.code = static_cast<int>(code);
    return r;
}

PanelRun run_panel_exe(const std::string& panel_exe, const std::string& arguments, const PanelLimits& limits) {
    ProgramOptions options;
    options.merge_stderr = true;
    options.timeout_ms = limits.timeout_ms;
    options.keep_at_most = limits.keep_at_most;
    // Only the program's path is quoted here; the caller quotes paths inside arguments.
    const ProgramRun r = run_program("\"" + panel_exe + "\" " + arguments, options);
    return PanelRun{r.code, r.out, r.finished};
}
