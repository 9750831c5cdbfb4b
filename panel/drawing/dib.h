// dib.h - decoding of device-independent bitmaps as bitmap resources hold them.
//
// A bitmap resource is a BITMAPINFOHEADER (40 bytes, or the longer V4/V5
// headers), the palette for 8-bit pictures, then the rows, bottom-up unless
// the height is negative, each padded to a multiple of 4 bytes. 8-bit
// palette and 24-bit pictures without compression are decoded; anything
// else, and any header that disagrees with the data, is refused with a
// reason.
//
//   Picture p;
//   std::string why;
//   if (!decode_dib(bytes, size, &p, &why)) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "panel/drawing/picture.h"

// `rows_at`, when not 0, is where the rows start from `data` (a BMP file
// header's offset may leave a gap after the palette); it must lie past the
// header and palette.
bool decode_dib(const uint8_t* data, size_t size, Picture* out, std::string* why, size_t rows_at = 0);
// A .bmp file: the 14-byte file header ("BM", the file size, the offset of
// the rows), then the bitmap as above, its rows where the offset says.
bool decode_bmp_file(const uint8_t* data, size_t size, Picture* out, std::string* why);
