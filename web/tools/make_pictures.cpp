// make_pictures.cpp - a module's bitmaps in one file for the web page, made
// once at build time.
//
//   make_pictures RESOURCE_SCRIPT OUT_FILE
//
// Reads the module's resource script (lines `0x2030 BITMAP "2030_speed_tape.bmp"`,
// file names relative to the script's folder), checks that the panel's
// bitmap decoder reads each one, and writes them one after another as a
// picture pack (picture_pack.h), which the build then compresses with gzip
// for the page to fetch. The pictures stay bitmaps (8 bits a pixel, mostly
// black, so they compress well), so that the page's host decodes them with
// the same decoder as the panel.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "panel/drawing/dib.h"
#include "web/wasm/picture_pack.h"

namespace {

bool read_file(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// "2030_speed_tape.bmp" or "bitmaps/dial_face.bmp" -> "speed_tape", "dial_face".
std::string picture_name(const std::string& file) {
    std::string name = file.substr(file.find_last_of('/') + 1);
    name = name.substr(0, name.rfind('.'));
    return std::regex_replace(name, std::regex("^[0-9]+_"), "");
}

void put_u32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_pictures RESOURCE_SCRIPT OUT_FILE\n");
        return 2;
    }
    const std::string script = argv[1], out_path = argv[2];
    const std::string folder = script.substr(0, script.find_last_of('/') + 1);
    std::ifstream in(script);
    if (!in) {
        std::fprintf(stderr, "make_pictures: %s: cannot be read\n", script.c_str());
        return 1;
    }
    const std::regex line_form("^\\s*(0x[0-9A-Fa-f]+)\\s+BITMAP\\s+\"([^\"]+)\"");
    std::vector<uint8_t> pack;
    std::string line;
    put_u32(&pack, picture_pack::kMagic);
    int count = 0;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, line_form)) continue;
        const uint32_t id = static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16));
        const std::string file = m[2].str(), name = picture_name(file);
        std::vector<uint8_t> bytes;
        if (!read_file(folder + file, &bytes) || bytes.size() < picture_pack::kFileHeaderBytes) {
            std::fprintf(stderr, "make_pictures: %s:%d: %s cannot be read\n", script.c_str(), number, file.c_str());
            return 1;
        }
        // A bitmap file is its file header, then what a bitmap resource holds.
        bytes.erase(bytes.begin(), bytes.begin() + picture_pack::kFileHeaderBytes);
        Picture picture;
        std::string why;
        if (!decode_dib(bytes.data(), bytes.size(), &picture, &why)) {
            std::fprintf(stderr, "make_pictures: %s: %s\n", file.c_str(), why.c_str());
            return 1;
        }
        if (name.size() >= picture_pack::kNameBytes) {
            std::fprintf(stderr, "make_pictures: %s: the name is longer than %d characters\n", file.c_str(),
                         picture_pack::kNameBytes - 1);
            return 1;
        }
        put_u32(&pack, id);
        put_u32(&pack, static_cast<uint32_t>(bytes.size()));
        std::string padded = name;
        padded.resize(picture_pack::kNameBytes, '\0');
        pack.insert(pack.end(), padded.begin(), padded.end());
        pack.insert(pack.end(), bytes.begin(), bytes.end());
        ++count;
    }
    if (count == 0) {
        std::fprintf(stderr, "make_pictures: %s: no bitmaps\n", script.c_str());
        return 1;
    }
    std::ofstream out(out_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    if (!out) {
        std::fprintf(stderr, "make_pictures: %s cannot be written\n", out_path.c_str());
        return 1;
    }
    std::printf("make_pictures: %d bitmaps of %s in %s\n", count, script.c_str(), out_path.c_str());
    return 0;
}
