// expected_bitmaps.cpp - reads each committed HUD bitmap once per program.
#include "expected_bitmaps.h"

#include <map>

const DibFile& hud_bitmap(uint32_t id) {
    static std::map<uint32_t, DibFile> read;
    auto found = read.find(id);
    if (found != read.end()) return found->second;
    std::string file = "(no such id)";
    for (const ExpectedBitmap& e : kHudBitmaps)
        if (e.id == id) file = e.file;
    return read.emplace(id, read_dib(hud_bitmap_path(file))).first->second;
}
