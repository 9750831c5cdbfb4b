// dib_file.h - encodes a canvas as a Windows device-independent bitmap file:
// BITMAPFILEHEADER, 40-byte BITMAPINFOHEADER, no compression, rows bottom-up
// and padded to 4 bytes. 8-bit files carry a 256-entry palette of the colours
// the picture uses in ascending RGB order (black, when used, is entry 0);
// 24-bit files store blue, green, red per pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace bitmaps {

// The encoded file. An 8-bit picture with more than 256 colours cannot be
// encoded: the result is empty and `error` says why.
std::vector<uint8_t> encode_dib(const Canvas& picture, int bits_per_pixel, std::string* error);

}  // namespace bitmaps
