// output_files.cpp - PNG through stb_image_write, temp names, atomic renames.
#include "panel/output_files.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace {

// The PNG encoder makes tens of thousands of small allocations per frame;
// on the process heap, encoders on several threads queue for its lock. Each
// encode allocates from an arena of its own instead, released as a whole
// when the encode ends (nothing the encoder allocates outlives it).
class EncoderArena {
public:
    // Moves an offset through the last chunk. Sizes are rounded up to a multiple of 16, and so the
    // offset stays one too: a request for 20 bytes takes 32.
    void* allocate(size_t size) {
        size = (size + 15) & ~size_t{15};
        if (chunks_.empty() || used_ + size > chunks_.back().size) {
            // A request above kChunk gets a chunk of exactly its own size. Whatever was left of
            // the previous chunk is not used again.
            const size_t bytes = size > kChunk ? size : kChunk;
            chunks_.push_back(Chunk{std::unique_ptr<unsigned char[]>(new unsigned char[bytes]), bytes});
            used_ = 0;
        }
        void* p = chunks_.back().bytes.get() + used_;
        used_ += size;
        return p;
    }
    // Blocks carry no record of their size, so the caller must pass the old one. The old block
    // stays in its chunk until the arena goes; shrinking copies only new_size bytes.
    void* reallocate(void* old, size_t old_size, size_t new_size) {
        void* p = allocate(new_size);
        if (old) std::memcpy(p, old, old_size < new_size ? old_size : new_size);
        return p;
    }

private:
    static constexpr size_t kChunk = size_t{8} << 20;
    struct Chunk {
        std::unique_ptr<unsigned char[]> bytes;
        size_t size;
    };
    // Growing this vector moves the owning pointers, not the bytes they own, so blocks handed out
    // earlier stay valid.
    std::vector<Chunk> chunks_;
    size_t used_ = 0;  // in the last chunk
};

// The arena of the encode running on this thread.
thread_local EncoderArena* encoder_arena = nullptr;

}  // namespace

// These must be defined before the header, whose implementation picks them up. They dereference
// encoder_arena, so the PNG writer may run only while encode_png has it set on the same thread.
#define STBIW_MALLOC(size) encoder_arena->allocate(size)
#define STBIW_REALLOC_SIZED(p, old_size, new_size) encoder_arena->reallocate(p, old_size, new_size)
#define STBIW_FREE(p) ((void)(p))
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

std::mutex unfinished_mutex;
std::set<std::string>& unfinished() {
    static std::set<std::string> names;
    return names;
}

// Fast compression and one fixed row filter (Paeth): frames are many and
// large, and trying every filter on every row costs more than it saves.
const bool kFastCompression = (stbi_write_png_compression_level = 1, stbi_write_force_png_filter = 4, true);

std::string temp_name(const std::string& path) { return path + ".part"; }

void forget(const std::string& temp) {
    std::lock_guard<std::mutex> lock(unfinished_mutex);
    unfinished().erase(temp);
}

// Ends the life of a temporary file either way: renamed over `path`, replacing a file already
// there, or removed. The name is forgotten only afterwards, so a stop in between still finds it
// listed.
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
        // Listed before the file exists, so it is never on disk and unknown to the cleanup.
        // Removing a listed name that was not created yet is no error for fs::remove.
        std::lock_guard<std::mutex> lock(unfinished_mutex);
        unfinished().insert(temp);
    }
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        forget(temp);
        *error = "cannot write " + path + ": cannot create the file";
        return std::string();
    }
    const bool written = std::fwrite(data, 1, size, f) == size;
    // Buffered bytes may go out only here, so a full disk can show up in fclose after fwrite
    // succeeded. Both results are taken before the test, so the file is closed even after a short
    // write.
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

void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Adds to *png rather than replacing it, so callers pass an empty vector. No file is touched here;
// `path` only names the output in the error.
bool encode_png(const std::string& path, const Picture& picture, std::vector<unsigned char>* png, std::string* error) {
    // The cast makes the whole product size_t arithmetic instead of int. Rows are packed without
    // padding, matching the stride of width * 3 given to the encoder.
    std::vector<unsigned char> rgb_bytes(static_cast<size_t>(picture.width) * picture.height * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint32_t c = picture.pixels[i];
        rgb_bytes[i * 3] = static_cast<unsigned char>(red_of(c));
        rgb_bytes[i * 3 + 1] = static_cast<unsigned char>(green_of(c));
        rgb_bytes[i * 3 + 2] = static_cast<unsigned char>(blue_of(c));
    }
    EncoderArena arena;
    encoder_arena = &arena;
    const bool encoded =
        stbi_write_png_to_func(append, png, picture.width, picture.height, 3, rgb_bytes.data(), picture.width * 3);
    encoder_arena = nullptr;
    if (!encoded) {
        *error = "cannot write " + path + ": PNG encoding failed";
        return false;
    }
    return true;
}

}  // namespace

bool write_png(const std::string& path, const Picture& picture, std::string* error) {
    std::vector<unsigned char> png;
    return encode_png(path, picture, &png, error) && write_bytes(path, png.data(), png.size(), error);
}

// Encoding and writing run outside the lock, so threads can add pictures at the same time; mutex_
// covers only the list. The final name is not touched until commit.
bool OutputBatch::add_png(const std::string& path, const Picture& picture, std::string* error) {
    std::vector<unsigned char> png;
    if (!encode_png(path, picture, &png, error)) return false;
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

// Failures to remove are ignored, and with the list cleared a second call finds nothing to do.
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
    // Asking for 3 channels makes the decoder convert grey or alpha pictures to packed RGB, so the
    // i * 3 indexing below holds whatever `channels` reports.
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
    // create_directories accepts an existing folder without showing whether it can be written to,
    // so a probe file is created and removed again.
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
    std::lock_guard<std::mutex> lock(unfinished_mutex);
    std::error_code ec;
    for (const std::string& temp : unfinished()) fs::remove(temp, ec);
    unfinished().clear();
}
