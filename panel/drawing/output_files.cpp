// output_files.cpp - PNG files (png_encoder.h; read back with stb_image), run-unique
// temporary names, all-or-nothing renames, the output folder's lock.
#include "panel/drawing/output_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "panel/drawing/png_encoder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

const char kLockName[] = ".panel-lock";
// A lock holds "panel run PID\n", the process that holds it.
constexpr FileKind kLockFile{"a folder lock", 1u << 10};

// What the run created and has not handed over, for remove_unfinished_outputs.
struct Unfinished {
    std::set<std::string> temps;   // being written
    std::set<std::string> placed;  // renamed into place by a batch not yet kept
    std::vector<std::pair<intptr_t, std::string>> locks;
    std::vector<std::string> made;  // folders, outermost first
};
std::timed_mutex unfinished_mutex;  // timed: the fatal stop waits for it only so long
Unfinished& unfinished() {
    static Unfinished u;
    return u;
}

void forget_temp(const std::string& temp) {
    std::lock_guard<std::timed_mutex> lock(unfinished_mutex);
    unfinished().temps.erase(temp);
}

void drop_temp(const std::string& temp) {
    remove_file(temp);
    forget_temp(temp);
}

// Writes the bytes under the temporary name of `path` and returns that name,
// or an empty string with *error set.
std::string write_temp(const std::string& path, const void* data, size_t size, std::string* error) {
    const std::string temp = temp_name(path);
    NewFile f;
    {
        // Registered before it exists, so that a fatal stop removes it.
        std::lock_guard<std::timed_mutex> lock(unfinished_mutex);
        unfinished().temps.insert(temp);
    }
    bool exists = false;
    if (!f.create(temp, &exists)) {
        forget_temp(temp);
        *error = "cannot write " + path + ": " + (exists ? "its temporary name " + temp + " is taken" : "cannot create the file");
        return std::string();
    }
    const bool written = f.write(data, size);
    if (!f.close() || !written) {
        drop_temp(temp);
        *error = "cannot write " + path + ": write failed (disk full?)";
        return std::string();
    }
    return temp;
}

bool is_digits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string count_of(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// NAME.panel-PID.part: a temporary file of the run of process PID.
bool is_temp_name(const std::string& name, unsigned long* run) {
    const std::string ending = ".part";
    if (name.size() <= ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - ending.size());
    const size_t mark = stem.rfind(".panel-");
    if (mark == std::string::npos) return false;
    const std::string digits = stem.substr(mark + 7);
    if (!is_digits(digits)) return false;
    *run = digits.size() <= 9 ? std::stoul(digits) : 0;  // 0: no process has that number
    return true;
}

// This run writes nothing into a folder before it holds it: a temporary
// file named with its own number is of an earlier process that had it.
bool run_ended(unsigned long run) { return run == process_number() || !process_running(run); }

}  // namespace

std::string temp_name(const std::string& path) { return path + ".panel-" + std::to_string(process_number()) + ".part"; }


bool write_png(const std::string& path, const Picture& picture, std::string* error) {
    const PooledPng png(picture);
    const std::string temp = write_temp(path, png.bytes().data(), png.bytes().size(), error);
    if (temp.empty()) return false;
    if (!rename_file(temp, path, true)) {
        drop_temp(temp);
        *error = "cannot write " + path + ": rename failed";
        return false;
    }
    forget_temp(temp);
    return true;
}

bool OutputBatch::add_png(const std::string& path, const Picture& picture, std::string* error) {
    const PooledPng png(picture);
    const std::string temp = write_temp(path, png.bytes().data(), png.bytes().size(), error);
    if (temp.empty()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.emplace_back(temp, path);
    return true;
}

bool OutputBatch::add_text(const std::string& path, const std::string& text, std::string* error) {
    const std::string temp = write_temp(path, text.data(), text.size(), error);
    if (temp.empty()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.emplace_back(temp, path);
    return true;
}

bool OutputBatch::commit(std::string* error) {
    if (!place_all(true, error)) return false;
    keep();
    return true;
}

bool OutputBatch::place(std::string* error) { return place_all(false, error); }

bool OutputBatch::place_all(bool replace, std::string* error) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t done = 0;
        for (; done < pending_.size(); ++done) {
            const auto& [temp, path] = pending_[done];
            // Renamed and recorded at once: a fatal stop finds every placed file.
            std::lock_guard<std::timed_mutex> registry(unfinished_mutex);
            if (!rename_file(temp, path, replace)) {
                *error = "cannot write " + path + ": " +
                         (name_taken(path) ? "something of that name is in the way" : "rename failed") +
                         "; no file of the run is kept";
                break;
            }
            unfinished().temps.erase(temp);
            unfinished().placed.insert(path);
            placed_.push_back(path);
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(done));
        if (pending_.empty()) return true;
    }
    abort();
    return false;
}

void OutputBatch::keep() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::lock_guard<std::timed_mutex> registry(unfinished_mutex);
    for (const std::string& path : placed_) unfinished().placed.erase(path);
    placed_.clear();
}

void OutputBatch::abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : pending_) drop_temp(entry.first);
    pending_.clear();
    std::lock_guard<std::timed_mutex> registry(unfinished_mutex);
    for (const std::string& path : placed_) {
        remove_file(path);
        unfinished().placed.erase(path);
    }
    placed_.clear();
}

bool read_png_size(const std::string& path, PictureSize* size, std::string* error) {
    std::string bytes;
    if (!read_file(path, kPictureFile, &bytes, error)) {
        *error = "cannot read " + *error;
        return false;
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        *error = "cannot read " + path + ": not a PNG picture";
        return false;
    }
    auto be32 = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
    };
    const int64_t w = be32(16), h = be32(20);
    std::string why;
    if (w == 0 || h == 0 || !picture_size_ok(w, h, &why)) {
        *error = "cannot read " + path + ": " + (why.empty() ? "a PNG picture of no pixels" : why);
        return false;
    }
    *size = PictureSize{static_cast<int>(w), static_cast<int>(h)};
    return true;
}

bool read_png(const std::string& path, Picture* picture, std::string* error) {
    PictureSize size;
    if (!read_png_size(path, &size, error)) return false;
    std::string bytes;
    if (!read_file(path, kPictureFile, &bytes, error)) {
        *error = "cannot read " + *error;
        return false;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &channels, 3);
    if (!data) {
        *error = "cannot read " + path + ": a damaged PNG picture (" + stbi_failure_reason() + ")";
        return false;
    }
    std::unique_ptr<unsigned char, void (*)(void*)> owned(data, stbi_image_free);
    Picture p(w, h);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = rgb(data[i * 3], data[i * 3 + 1], data[i * 3 + 2]);
    *picture = std::move(p);
    return true;
}

namespace {

// Makes `dir` and its missing parents; the ones made go to *made, outermost first.
bool make_folders(const std::string& dir, std::vector<std::string>* made) {
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = file_path(dir); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // Another run may make the same folder between the look and here: it is then its, not ours.
        if (!fs::create_directory(*it, ec)) {
            if (ec || !fs::is_directory(*it, ec)) return false;
            continue;
        }
        made->push_back(utf8_name(*it));
        std::lock_guard<std::timed_mutex> lock(unfinished_mutex);
        unfinished().made.push_back(made->back());
    }
    return fs::is_directory(file_path(dir), ec);
}

// Removes the folders, innermost first, that are empty.
void remove_empty_folders(const std::vector<std::string>& made) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) remove_empty_folder(*it);
}

void forget_folders(const std::vector<std::string>& made) {
    std::lock_guard<std::timed_mutex> lock(unfinished_mutex);
    auto& list = unfinished().made;
    for (const std::string& m : made) list.erase(std::remove(list.begin(), list.end(), m), list.end());
}

}  // namespace

bool prepare_output_dir(const std::string& dir, std::string* error) {
    if (!check_not_device(dir, error)) return false;
    std::vector<std::string> made;
    if (!make_folders(dir, &made)) {
        *error = "cannot write to " + dir + ": not a folder that can be made";
        return false;
    }
    forget_folders(made);
    // A probe of our own: a file of that name already there is someone else's and stays.
    const std::string base = path_below(dir, ".panel-probe-") + std::to_string(process_number());
    for (int n = 0; n < 100; ++n) {
        const std::string probe = base + (n ? "-" + std::to_string(n) : "");
        NewFile f;
        bool exists = false;
        if (f.create(probe, &exists)) {
            f.close();
            remove_file(probe);
            return true;
        }
        if (!exists) break;
    }
    *error = "cannot write to " + dir + ": the folder is not writable";
    return false;
}

bool is_render_output_name(const std::string& name) {
    if (name == "events.log") return true;
    const std::string head = "frame-", tail = ".png";
    return name.size() > head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0 &&
           is_digits(name.substr(head.size(), name.size() - head.size() - tail.size()));
}

bool OutputFolder::claim(const std::string& dir, bool force, std::string* error, std::string* note) {
    release();
    keep_ = false;
    if (!check_not_device(dir, error)) return false;
    if (!make_folders(dir, &made_)) {
        *error = "cannot write to " + dir + ": not a folder that can be made";
        return false;
    }
    std::string taken_over;
    lock_path_ = path_below(dir, kLockName);
    bool exists = false;
    if (!lock_.create_lock(lock_path_, &exists)) {
        // A name that exists but opens as nothing is a link to nothing (as Wine shows one).
        if (exists && (is_link(lock_path_) || !name_taken(lock_path_))) {
            *error = lock_path_ + " is a link, which the panel neither removes nor follows; remove it yourself";
            lock_path_.clear();
            release();
            return false;
        }
        // A lock no run holds open can be removed: the run that made it has
        // ended (a held one cannot be opened, to read or to remove).
        std::string left, unread;
        const bool read = exists && read_file(lock_path_, kLockFile, &left, &unread);
        if (exists && remove_unheld_lock(lock_path_)) {
            lock_.create_lock(lock_path_, &exists);
            const std::string run = left.size() > 11 && left.rfind("panel run ", 0) == 0 && left.back() == '\n'
                                        ? left.substr(10, left.size() - 11)
                                        : "";
            if (read) taken_over = "took over " + lock_path_ + ", left by " +
                                   (is_digits(run) ? "panel run " + run : std::string("a run")) +
                                   ", which ended without removing it";
        }
        if (!lock_.is_open()) {
            *error = exists ? dir + " is in use by another panel run (it holds " + lock_path_ +
                                  "; if no run is using the folder, remove that file)"
                            : "cannot write to " + dir + ": the folder is not writable";
            lock_path_.clear();
            release();
            return false;
        }
    }
    {
        std::lock_guard<std::timed_mutex> lock(unfinished_mutex);
        unfinished().locks.emplace_back(lock_.native(), lock_path_);
    }
    const std::string holder = "panel run " + std::to_string(process_number()) + "\n";
    lock_.write(holder.data(), holder.size());

    std::vector<std::string> frames, temps;
    std::map<unsigned long, size_t> ended_runs;  // runs that ended, and how many temporary files each left
    size_t ended = 0;
    bool events = false;
    std::error_code ec;
    for (fs::directory_iterator it(file_path(dir), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = utf8_name(it->path().filename());
        unsigned long run = 0;
        if (name == "events.log") {
            events = true;
        } else if (is_render_output_name(name)) {
            frames.push_back(name);
        } else if (is_temp_name(name, &run)) {
            temps.push_back(name);
            // A link is never removed, whoever named it: it goes the way of another run's files.
            if (run_ended(run) && !is_link(path_below(dir, name))) {
                ++ended_runs[run];
                ++ended;
            }
        }
    }
    if (frames.empty() && !events && !temps.empty() && temps.size() == ended) {
        // Only the temporary files of runs that died without a word (killed,
        // or their window's X connection killed): removed, and said.
        for (const std::string& name : temps)
            if (!remove_file(path_below(dir, name))) {
                *error = "cannot remove " + path_below(dir, name) + ", a temporary file of a run that ended";
                release();
                return false;
            }
        std::string said = taken_over;
        for (const auto& [run, n] : ended_runs)
            said += std::string(said.empty() ? "" : "; ") + "removed " +
                    count_of(n, "temporary file", "temporary files") + " from " + dir + " left by panel run " +
                    std::to_string(run) + ", which ended without finishing";
        if (note) *note = said;
        return true;
    }
    if (note) *note = taken_over;
    if (frames.empty() && temps.empty() && !events) return true;
    std::sort(frames.begin(), frames.end());
    std::sort(temps.begin(), temps.end());
    std::vector<std::string> parts;
    if (!frames.empty())
        parts.push_back(count_of(frames.size(), "frame", "frames") + " (" + frames.front() +
                        (frames.size() > 1 ? " to " + frames.back() : "") + ")");
    if (events) parts.push_back("events.log");
    if (!temps.empty())
        parts.push_back(count_of(temps.size(), "temporary file", "temporary files") + " of a run that was stopped (" +
                        temps.front() + (temps.size() > 1 ? ", ..." : "") + ")");
    std::string what;
    for (const std::string& p : parts) what += (what.empty() ? "" : ", ") + p;
    if (events) frames.push_back("events.log");
    if (!force) {
        *error = dir + " holds the output of another run: " + what +
                 "; give --force to remove " + (frames.size() + temps.size() > 1 ? "them" : "it") +
                 " first, or choose another folder";
        release();
        return false;
    }
    for (const auto* list : {&frames, &temps})
        for (const std::string& name : *list) {
            const std::string path = path_below(dir, name);
            if (is_link(path)) {
                *error = path + " is a link, which --force does not follow; remove it yourself";
                release();
                return false;
            }
        }
    for (const auto* list : {&frames, &temps})
        for (const std::string& name : *list)
            if (!remove_file(path_below(dir, name))) {
                *error = "cannot remove " + path_below(dir, name) + " (--force)";
                release();
                return false;
            }
    if (note) *note += (note->empty() ? "" : "; ") + std::string("removed the output of an earlier run from ") + dir + ": " + what;
    return true;
}

void OutputFolder::release() {
    if (lock_.is_open()) {
        {
            std::lock_guard<std::timed_mutex> lock(unfinished_mutex);
            auto& locks = unfinished().locks;
            locks.erase(std::remove_if(locks.begin(), locks.end(),
                                       [&](const auto& l) { return l.second == lock_path_; }),
                        locks.end());
        }
        lock_.close();
        remove_file(lock_path_);  // on Windows already gone with its handle
    }
    lock_path_.clear();
    if (!keep_) remove_empty_folders(made_);
    forget_folders(made_);
    made_.clear();
}

void remove_unfinished_outputs() {
    // Called on a fatal stop while writer threads may still be writing: it
    // must not wait long for the lock (a writer holds it only for a moment;
    // the faulting thread might hold it for ever), nor block in a timed wait
    // (which under Wine hangs while a module's entry routine holds the
    // loader lock), nor throw. Holding the
    // lock keeps any new file from being started or placed (a name is
    // registered before its file is opened). Temporary files are open for
    // deletion, so they go at once on Windows; a removal that fails is tried
    // again for a second. A name whose file does not exist may belong to a
    // file about to be opened: it is dropped only after the first tenth of a
    // second. Anything left keeps its ".part" ending, which no reader takes
    // as done.
    std::unique_lock<std::timed_mutex> lock(unfinished_mutex, std::try_to_lock);
    for (int tries = 0; tries < 50 && !lock.owns_lock(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.try_lock();
    }
    if (!lock.owns_lock()) return;
    Unfinished& u = unfinished();
    for (const std::string& path : u.placed) remove_file(path);
    for (int round = 0; round < 50 && !u.temps.empty(); ++round) {
        for (auto it = u.temps.begin(); it != u.temps.end();) {
            const bool gone = remove_file(*it) || (!name_taken(*it) && round >= 5);
            it = gone ? u.temps.erase(it) : std::next(it);
        }
        if (!u.temps.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const auto& [handle, path] : u.locks) {
        close_native(handle);
        remove_file(path);
    }
    u.locks.clear();
    // A removed file that a writer still has open goes when it closes it: until then its folder is not empty.
    for (auto it = u.made.rbegin(); it != u.made.rend(); ++it)
        for (int round = 0; round < 50 && !remove_empty_folder(*it) && name_taken(*it); ++round)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The process ends next: the lock stays held, so that no writer starts a
    // file in the moment before it does.
    lock.release();
}

bool OutputFolders::claim(const std::string& dir, const std::vector<std::string>& below, bool force,
                          std::vector<std::string>* notes, std::string* error) {
    release();
    std::vector<std::string> folders{dir};
    for (const std::string& b : below)
        if (!b.empty()) folders.push_back(path_below(dir, b));
    // The folders the run names inside `dir` are its own: one that is a link
    // would take its frames, and a --force's removals, elsewhere.
    for (size_t i = 1; i < folders.size(); ++i)
        if (is_link(folders[i])) {
            *error = folders[i] + " is a link, which the panel does not write through; remove it or choose another folder";
            return false;
        }
    for (const std::string& f : folders) {
        folders_.push_back(std::make_unique<OutputFolder>());
        std::string note;
        if (!folders_.back()->claim(f, force, error, &note)) {
            release();
            return false;
        }
        if (!note.empty()) notes->push_back(note);
    }
    return true;
}

void OutputFolders::keep() {
    for (auto& f : folders_) f->keep();
}

void OutputFolders::release() {
    while (!folders_.empty()) folders_.pop_back();
}
