// png_encoder.h - frames as PNG files, quickly.
//
// A rendered frame is large (1024 x 768) and mostly made of runs: sky and
// ground shades along each row, black around the symbols. The encoder
// writes an 8-bit RGB PNG whose rows use the Sub filter, which turns a run
// of equal pixels into a run of zero bytes, in deflate blocks with the
// fixed Huffman codes, in which every run of a repeated byte is one match
// at distance 1 and everything else a literal. There is no search for
// longer matches: the files are larger than a full compressor makes, and
// encoding costs about one pass over the pixels.
//
// Each strip of 32 rows is a block and an IDAT chunk of its own, made
// apart and joined in order into one zlib stream (its Adler-32 combined
// from the strips'). The strips are fixed, so that a picture's bytes
// would stay the same if its strips were ever encoded on several threads;
// today the render's workers each encode frames of their own, which keeps
// every core busy already.
//
//   std::vector<uint8_t> png = encode_png(frame);
//   encode_png(frame, &png);  // into png, reusing its memory
//   PooledPng png(frame);     // png.bytes(), in memory kept from frame to frame
#pragma once

#include <cstdint>
#include <vector>

#include "panel/drawing/picture.h"

std::vector<uint8_t> encode_png(const Picture& picture);
void encode_png(const Picture& picture, std::vector<uint8_t>* png);

// A frame's PNG bytes in a buffer lent from a pool and given back when it
// ends: frames encoded one after the other, on any threads, reuse memory
// where new buffers would touch every page afresh.
class PooledPng {
public:
    explicit PooledPng(const Picture& picture);
    ~PooledPng();
    PooledPng(const PooledPng&) = delete;
    PooledPng& operator=(const PooledPng&) = delete;
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};
