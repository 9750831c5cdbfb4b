// picture_pack.h - a module's bitmaps in one file, as the web page fetches them.
//
// The file starts with kMagic, then for every bitmap: its id (32 bits), the
// size of its data (32 bits), its name (kNameBytes, zero-padded: the bitmap
// file's name without its number, "speed_tape") and the data: the bitmap as
// a bitmap resource holds it (a bitmap file without its file header).
// Numbers are little-endian. tools/make_pictures writes it; the page reads
// it and hands each bitmap to its host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace picture_pack {
constexpr uint32_t kMagic = 0x4B504750;  // "PGPK"
constexpr int kNameBytes = 40;
constexpr size_t kFileHeaderBytes = 14;  // of a .bmp file
}  // namespace picture_pack
