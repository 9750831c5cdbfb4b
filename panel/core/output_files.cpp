// output_files.cpp - PNG files (png_encoder.h; read back with stb_image), temp names, atomic renames.
#include "panel/core/output_files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "panel/core/png_encoder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

std::timed_mutex unfinished_mutex;  // timed: the crash report waits for it only so long
std::set<std::string>& unfinished() {
    static std::set<std::string> names;
    return names;
}

std::string temp_name(const std::string& path) { return path + ".part"; }

void forget(const std::string& temp) {
    std::lock_guard<std::timed_mutex> lock(unfinished_mutex);
    unfinished().erase(temp);
}

bool finish(const std::string& temp, const std::string& path, std::string* error) {
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        forget(temp);
        *error = "cannot write " + path + ": rename failed";
        return false;
    }
    forget(temp);
    return true;
}

// Writes the bytes under the temporary name of `path` and returns that name,
// or an empty string with *error set.
std::string write_temp(const std::string& path, const void* data, size_t size, std::string* error) {
    const std::string temp = temp_name(path);
    {
        std::lock_guard<std::timed_mutex> lock(unfinished_mutex);
        unfinished().insert(temp);
    }
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        forget(temp);
        *error = "cannot write " + path + ": cannot create the file";
        return std::string();
    }
    const bool written = std::fwrite(data, 1, size, f) == size;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::error_code ec;
        fs::remove(temp, ec);
        forget(temp);
        *error = "cannot write " + path + ": write failed (disk full?)";
        return std::string();
    }
    return temp;
}

bool write_bytes(const std::string& path, const void* data, size_t size, std::string* error) {
    const std::string temp = write_temp(path, data, size, error);
    return !temp.empty() && finish(temp, path, error);
}

}  // namespace

bool write_png(const std::string& path, const Picture& picture, std::string* error) {
    const std::vector<uint8_t> png = encode_png(picture);
    return write_bytes(path, png.data(), png.size(), error);
}

bool OutputBatch::add_png(const std::string& path, const Picture& picture, std::string* error) {
    const std::vector<uint8_t> png = encode_png(picture);
    const std::string temp = write_temp(path, png.data(), png.size(), error);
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
    std::lock_guard<std::mutex> lock(mutex_);
    bool ok = true;
    for (const auto& [temp, path] : pending_)
        if (ok) ok = finish(temp, path, error);
    pending_.erase(pending_.begin(), pending_.end());
    return ok;
}

void OutputBatch::abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::error_code ec;
    for (const auto& entry : pending_) {
        fs::remove(entry.first, ec);
        forget(entry.first);
    }
    pending_.clear();
}

bool read_png(const std::string& path, Picture* picture, std::string* error) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (!data) {
        *error = "cannot read " + path + ": " + (fs::exists(path) ? "not a PNG picture" : "no such file");
        return false;
    }
    Picture p(w, h);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = rgb(data[i * 3], data[i * 3 + 1], data[i * 3 + 2]);
    stbi_image_free(data);
    *picture = std::move(p);
    return true;
}

bool prepare_output_dir(const std::string& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        *error = "cannot write to " + dir + ": not a folder that can be made";
        return false;
    }
    const std::string probe = (fs::path(dir) / ".panel-write-test").string();
    FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) {
        *error = "cannot write to " + dir + ": the folder is not writable";
        return false;
    }
    std::fclose(f);
    fs::remove(probe, ec);
    return true;
}

void remove_unfinished_outputs() {
    // Called from the crash report while writer threads may still be writing:
    // it must not wait long for the lock (a writer holds it only for a moment;
    // the faulting thread might hold it for ever), nor throw. Holding the
    // lock keeps any new file from being started (a name
    // is registered before its file is opened); a file still open in a writer
    // cannot be removed yet, so the removal is tried again for a second. A
    // name whose file does not exist may belong to a file about to be opened:
    // it is dropped only after the first tenth of a second. Anything left
    // keeps its ".part" ending, which no reader takes as done.
    std::unique_lock<std::timed_mutex> lock(unfinished_mutex, std::chrono::seconds(1));
    if (!lock.owns_lock()) return;
    std::set<std::string>& names = unfinished();
    for (int round = 0; round < 50 && !names.empty(); ++round) {
        for (auto it = names.begin(); it != names.end();) {
            errno = 0;
            const bool gone = std::remove(it->c_str()) == 0 || (errno == ENOENT && round >= 5);
            it = gone ? names.erase(it) : std::next(it);
        }
        if (!names.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The process ends next: the lock stays held, so that no writer starts a
    // file in the moment before it does.
    lock.release();
}
