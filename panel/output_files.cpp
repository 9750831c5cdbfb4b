// output_files.cpp - PNG through stb_image_write, temp names, atomic renames.
#include "panel/output_files.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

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

std::string temp_name(const std::string& path) { return path + ".part"; }

void forget(const std::string& temp) {
    std::lock_guard<std::mutex> lock(unfinished_mutex);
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

bool write_bytes(const std::string& path, const void* data, size_t size, std::string* error) {
    const std::string temp = temp_name(path);
    {
        std::lock_guard<std::mutex> lock(unfinished_mutex);
        unfinished().insert(temp);
    }
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        forget(temp);
        *error = "cannot write " + path + ": cannot create the file";
        return false;
    }
    const bool written = std::fwrite(data, 1, size, f) == size;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::error_code ec;
        fs::remove(temp, ec);
        forget(temp);
        *error = "cannot write " + path + ": write failed (disk full?)";
        return false;
    }
    return finish(temp, path, error);
}

void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool write_png(const std::string& path, const Picture& picture, std::string* error) {
    std::vector<unsigned char> rgb_bytes(static_cast<size_t>(picture.width) * picture.height * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint32_t c = picture.pixels[i];
        rgb_bytes[i * 3] = static_cast<unsigned char>(red_of(c));
        rgb_bytes[i * 3 + 1] = static_cast<unsigned char>(green_of(c));
        rgb_bytes[i * 3 + 2] = static_cast<unsigned char>(blue_of(c));
    }
    std::vector<unsigned char> png;
    stbi_write_png_compression_level = 1;
    if (!stbi_write_png_to_func(append, &png, picture.width, picture.height, 3, rgb_bytes.data(), picture.width * 3)) {
        *error = "cannot write " + path + ": PNG encoding failed";
        return false;
    }
    return write_bytes(path, png.data(), png.size(), error);
}

bool write_text_file(const std::string& path, const std::string& text, std::string* error) {
    return write_bytes(path, text.data(), text.size(), error);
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
    std::lock_guard<std::mutex> lock(unfinished_mutex);
    std::error_code ec;
    for (const std::string& temp : unfinished()) fs::remove(temp, ec);
    unfinished().clear();
}
