// video_pipe.cpp - raw frames in order into an ffmpeg child's stdin or onto stdout.
#include "panel/windows/video_pipe.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "panel/drawing/file_io.h"

namespace {

// The ffmpeg started last, for the crash report (which may take no lock).
std::atomic<HANDLE> running_process{nullptr};
// A fixed array, so the crash path needs no allocation. It is filled before running_process is set
// and read only after a handle was taken from there.
wchar_t running_temp[MAX_PATH * 4];

// Small codes read best in decimal (1 gives "1"), Windows status codes in hex (0xC0000005 stays
// recognisable); the border is 0x10000.
std::string exit_code_text(DWORD code) {
    char b[32];
    std::snprintf(b, sizeof b, code < 0x10000 ? "%lu" : "0x%08lX", static_cast<unsigned long>(code));
    return b;
}

bool file_exists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(file_path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Adds the lowest bit: 641 becomes 642, 640 stays.
int even(int n) { return n + (n & 1); }

}  // namespace

std::string ffmpeg_input_options(const VideoFormat& f) {
    return "-f rawvideo -pix_fmt bgr0 -s " + std::to_string(f.width) + "x" + std::to_string(f.height) + " -r " +
           std::to_string(f.fps) + " -i -";
}

// For 641 x 480 the filter is pad=642:480. The picture stays at the top left, so the added column
// is on the right. The trailing space parts the filter from the codec options and is absent when
// both sides are even.
std::string ffmpeg_output_options(const VideoFormat& f) {
    std::string pad;
    if (even(f.width) != f.width || even(f.height) != f.height)
        pad = "-vf pad=" + std::to_string(even(f.width)) + ":" + std::to_string(even(f.height)) + " ";
    return pad + "-c:v libx264 -pix_fmt yuv420p -movflags +faststart";
}

std::string find_on_path(const std::string& program) {
    // Asked without a buffer, Windows returns the length including the final null, which is what
    // the vector must hold.
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0) return std::string();
    std::vector<wchar_t> value(size);
    GetEnvironmentVariableW(L"PATH", value.data(), size);
    const std::string path = utf8_text(value.data());
    size_t start = 0;
    // The last entry sets start to size + 1, which ends the loop; start == size still occurs,
    // after a trailing semicolon, and gives an empty entry.
    while (start <= path.size()) {
        size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        start = end + 1;
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
        // An empty entry would make back() invalid below.
        if (dir.empty()) continue;
        const char last = dir.back();
        const std::string candidate = dir + (last == '\\' || last == '/' ? "" : "\\") + program;
        if (file_exists(candidate)) return candidate;
    }
    return std::string();
}

std::string video_temp_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // The dot must belong to the file name and not begin it: out.d/clip and out/.mp4 have no
    // ending here, out/a.mp4 has. With process number 42 the last becomes out/a.panel-42.part.mp4.
    const bool has_ending = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    // Unique to the run, and ending as the video does, so that ffmpeg knows the container.
    const std::string mark = ".panel-" + std::to_string(GetCurrentProcessId()) + ".part";
    return has_ending ? path.substr(0, dot) + mark + path.substr(dot) : path + mark;
}

void VideoPipe::start_stdout(const VideoFormat& format) {
    format_ = format;
    // Text already buffered must leave before the mode changes, while line ends are still
    // translated.
    std::fflush(stdout);
    // In text mode each byte 10 among the pixels would go out as 13 10 and shift all that follows.
    _setmode(_fileno(stdout), _O_BINARY);
    to_stdout_ = true;
}

// Reserves the temporary name, makes the pipe, starts the child and only then publishes it for the
// crash report. If a step after the reservation fails, temp_ stays set, so abandon() still removes
// the reserved file.
bool VideoPipe::start_ffmpeg(const std::string& ffmpeg, const std::string& path, const VideoFormat& format,
                             std::string* error) {
    format_ = format;
    path_ = path;
    temp_ = video_temp_name(path);
    {
        // Made here, exclusively, so that ffmpeg's -y overwrites the run's own
        // file and never one planted under the name (a link included).
        NewFile reserved;
        bool exists = false;
        if (!reserved.create(temp_, &exists)) {
            *error = "cannot write " + path + ": " +
                     (exists ? "its temporary name " + temp_ + " is taken" : "cannot create the file");
            // The file was not created by this run, so abandon() must not delete it.
            temp_.clear();
            return false;
        }
    }
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inheritable, 1 << 20)) {
        *error = "cannot make a pipe to ffmpeg";
        return false;
    }
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);  // ffmpeg sees EOF when we close it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read_end;
    // ffmpeg prints nothing we need on stdout, and ours may carry other output.
    startup.hStdOutput = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string command = "\"" + ffmpeg + "\" -hide_banner -loglevel error -y " + ffmpeg_input_options(format) + " " +
                          ffmpeg_output_options(format) + " \"" + temp_ + "\"";
    // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
    // changed.
    std::wstring line = wide_text(command);
    PROCESS_INFORMATION info{};
    const BOOL started =
        CreateProcessW(file_path(ffmpeg).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &info);
    // ffmpeg has its own copy. Were ours left open, the pipe would still have a reader after
    // ffmpeg died, and a write could block instead of failing.
    CloseHandle(read_end);
    if (!started) {
        CloseHandle(write_end);
        *error = "cannot start " + ffmpeg + " (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pipe_ = write_end;
    const std::wstring temp = file_path(temp_).native();
    running_temp[temp.copy(running_temp, MAX_PATH * 4 - 1)] = L'\0';
    // Stored last: whoever sees the handle also finds the complete file name.
    running_process.store(process_);
    return true;
}

// WriteFile may take less than offered, so the loop goes on from where it stopped. Chunks are at
// most 16 MiB: a 3840 x 2160 frame of 33177600 bytes goes as 16777216 and then 16400384, if each
// is taken whole.
bool VideoPipe::write_bytes(const void* data, size_t size) {
    if (to_stdout_) return std::fwrite(data, 1, size, stdout) == size;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > (1u << 24) ? (1u << 24) : static_cast<DWORD>(size);
        if (!WriteFile(pipe_, p, chunk, &written, nullptr) || written == 0) return false;
        p += written;
        size -= written;
    }
    return true;
}

// The slot count must equal the limit: the indices from next_index_ to next_index_ + limit - 1
// then fall on different slots. At least 1, because slot() divides by the count.
void VideoPipe::set_waiting_limit(int frames) {
    waiting_limit_ = std::max(frames, 1);
    waiting_.resize(static_cast<size_t>(waiting_limit_));
}

bool VideoPipe::write(int index, Picture* picture, std::string* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    // With a limit of 4 and frame 3 due, frames 3 to 6 enter at once and frame 7 waits.
    if (index >= next_index_ + waiting_limit_ && write_failure_.empty() && !stopped_) {
        // Woken alone, when the frame before comes within the limit.
        std::condition_variable room;
        waiting_for_room_[index] = &room;
        room.wait(lock, [&] { return index < next_index_ + waiting_limit_ || !write_failure_.empty() || stopped_; });
        // The map points at a condition variable on this thread's stack, so the entry must go,
        // under the lock, before the block ends.
        waiting_for_room_.erase(index);
    }
    // Raw video carries no sizes between frames, so one of another size would shift every frame
    // after it. The failure is kept and refuses later frames too.
    if (write_failure_.empty() && (picture->width != format_.width || picture->height != format_.height))
        write_failure_ = "frame " + std::to_string(index) + " of the video has another size";
    if (write_failure_.empty() && stopped_) {
        *error = "the video stopped before its frame " + std::to_string(index);
        return false;
    }
    if (!write_failure_.empty()) {
        *error = write_failure_;
        return false;
    }
    // Take the frame, give back a written one's pixels to draw the next into.
    Slot& mine = slot(index);
    // The slot was emptied when its last frame was written, so *picture is left empty unless a
    // spare follows.
    std::swap(mine.frame, *picture);
    mine.handed_over = true;
    if (!spare_.empty()) {
        std::swap(*picture, spare_.back());
        spare_.pop_back();
    }
    // If another thread is writing, it finds this frame itself: it looks at the slots and clears
    // writing_ under the same lock, so no due frame is left behind.
    if (!writing_ && index == next_index_) write_due(lock);
    if (write_failure_.empty()) return true;
    *error = write_failure_;
    return false;
}

// Enters and leaves with the lock held. While the lock is released for the output, writing_ keeps
// other threads from starting a second writer, which would mix the bytes of two frames.
void VideoPipe::write_due(std::unique_lock<std::mutex>& lock) {
    writing_ = true;
    while (slot(next_index_).handed_over && write_failure_.empty() && !stopped_) {
        Slot& due = slot(next_index_);
        Picture frame = std::move(due.frame);
        due = Slot();
        // The bytes go out unlocked: the other threads hand over frames meanwhile.
        lock.unlock();
        static_assert(sizeof frame.pixels[0] == kBytesPerVideoPixel, "a raw pixel is one 32-bit word");
        const bool written = write_bytes(frame.pixels.data(), frame.pixels.size() * kBytesPerVideoPixel);
        lock.lock();
        if (!written) {
            write_failure_ = to_stdout_ ? "cannot write the video to standard output (the reading program stopped?)"
                                        : "ffmpeg stopped reading the video at its frame " + std::to_string(next_index_);
            for (Slot& s : waiting_) s = Slot();
            break;
        }
        // Advanced only after the bytes are out, so the frame being written still counts towards
        // the limit.
        ++next_index_;
        spare_.push_back(std::move(frame));
        // One more frame fits: the one at the end of the limit.
        const auto now_in = waiting_for_room_.find(next_index_ + waiting_limit_ - 1);
        // One wake-up is enough, as the limit moves by one frame: with a limit of 4, going from 3
        // to 4 lets in frame 7.
        if (now_in != waiting_for_room_.end()) now_in->second->notify_one();
    }
    writing_ = false;
    if (!write_failure_.empty()) wake_all_waiting();
}

// Needs the lock held, since waiting threads add and erase their entries under it.
void VideoPipe::wake_all_waiting() {
    for (const auto& w : waiting_for_room_) w.second->notify_one();
}

void VideoPipe::stop_waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    wake_all_waiting();
}

void VideoPipe::close_pipe() {
    if (pipe_) CloseHandle(pipe_);
    pipe_ = nullptr;
}

// Ends the stream once; a second call returns true without looking again. On failure the temporary
// file is removed here, so a later commit() has nothing to rename.
bool VideoPipe::finish(std::string* error) {
    if (finished_) return true;
    finished_ = true;
    if (to_stdout_) {
        const bool flushed = std::fflush(stdout) == 0;
        if (!write_failure_.empty()) *error = write_failure_;
        else if (!flushed) *error = "cannot write the video to standard output (the reading program stopped?)";
        return write_failure_.empty() && flushed;
    }
    if (!process_) return true;
    // Must come before the wait: ffmpeg reads until the pipe ends, and both sides would otherwise
    // wait forever.
    close_pipe();
    WaitForSingleObject(process_, INFINITE);
    // Starts as 1, so an exit code that cannot be read counts as a failure.
    DWORD code = 1;
    GetExitCodeProcess(process_, &code);
    // Withdrawn before the handle is closed, so that the crash report does not pick up a closed
    // one.
    running_process.store(nullptr);
    CloseHandle(process_);
    process_ = nullptr;
    if (code != 0)
        *error = "ffmpeg exited with code " + exit_code_text(code) + "; no video written (its messages, if any, are above)";
    else if (!write_failure_.empty())
        *error = write_failure_ + "; no video written";
    else if (!file_exists(temp_))
        *error = "ffmpeg exited with code 0 but wrote no " + temp_;
    else
        return true;
    remove_file(temp_);
    temp_.clear();
    return false;
}

bool VideoPipe::commit(std::string* error) {
    if (temp_.empty()) return true;
    const std::string temp = temp_;
    // Cleared before the rename, so that abandon(), run by the destructor, has no file left to
    // remove.
    temp_.clear();
    if (rename_file(temp, path_, true)) return true;
    remove_file(temp);
    *error = "cannot write " + path_ + ": rename failed";
    return false;
}

void VideoPipe::abandon() {
    if (process_) {
        running_process.store(nullptr);
        // Killed before the pipe closes, as the end of input would let ffmpeg complete the file.
        // The wait below matters too: Windows may refuse to delete a file the process still holds
        // open.
        TerminateProcess(process_, 1);
        close_pipe();
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
        process_ = nullptr;
    }
    close_pipe();
    finished_ = true;
    if (!temp_.empty()) remove_file(temp_);
    temp_.clear();
}

void VideoPipe::abandon_running() {
    // The exchange hands the process to one caller only; a second call finds null and returns.
    const HANDLE process = running_process.exchange(nullptr);
    if (!process) return;
    TerminateProcess(process, 1);
    // Two seconds at most, so a process slow to die cannot hold up the crash report.
    WaitForSingleObject(process, 2000);
    DeleteFileW(running_temp);  // the crash report: no allocation, and a name this run made
}
