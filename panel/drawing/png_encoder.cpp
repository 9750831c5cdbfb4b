// png_encoder.cpp - Sub-filtered rows in one fixed-Huffman deflate block.
#include "panel/drawing/png_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// --- checksums --------------------------------------------------------

// CRC-32 eight bytes at a step: table k gives the CRC of a byte followed by k zero bytes.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables make_crc_tables() {
    CrcTables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (int k = 1; k < 8; ++k) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
    return t;
}
constexpr CrcTables kCrc = make_crc_tables();

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t crc32(const uint8_t* data, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint32_t low = c ^ le32(data + i), high = le32(data + i + 4);
        c = kCrc[7][low & 0xFF] ^ kCrc[6][(low >> 8) & 0xFF] ^ kCrc[5][(low >> 16) & 0xFF] ^ kCrc[4][low >> 24] ^
            kCrc[3][high & 0xFF] ^ kCrc[2][(high >> 8) & 0xFF] ^ kCrc[1][(high >> 16) & 0xFF] ^ kCrc[0][high >> 24];
    }
    for (; i < n; ++i) c = kCrc[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

constexpr uint64_t kAdlerModulus = 65521;

// --- the fixed Huffman codes (RFC 1951, 3.2.6), bits in writing order --

struct Code {
    uint32_t bits;
    int length;
};

constexpr uint32_t reversed(uint32_t code, int length) {
    uint32_t r = 0;
    for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
    return r;
}

constexpr Code literal_length_code(int symbol) {
    if (symbol < 144) return Code{reversed(0x30 + symbol, 8), 8};
    if (symbol < 256) return Code{reversed(0x190 + symbol - 144, 9), 9};
    if (symbol < 280) return Code{reversed(symbol - 256, 7), 7};
    return Code{reversed(0xC0 + symbol - 280, 8), 8};
}

constexpr std::array<Code, 256> make_literals() {
    std::array<Code, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = literal_length_code(b);
    return t;
}
constexpr std::array<Code, 256> kLiterals = make_literals();

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;

// A match of each length 3..258: its length symbol and the symbol's extra
// bits as one code. The distance that follows is kDistanceOne.
constexpr std::array<Code, kMaxMatch + 1> make_matches() {
    constexpr int kBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr int kExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<Code, kMaxMatch + 1> t{};
    for (int length = kMinMatch; length <= kMaxMatch; ++length) {
        int i = 28;
        while (kBase[i] > length) --i;
        const Code symbol = literal_length_code(257 + i);
        const uint32_t extra = static_cast<uint32_t>(length - kBase[i]);
        t[length] = Code{symbol.bits | extra << symbol.length, symbol.length + kExtra[i]};
    }
    return t;
}
constexpr std::array<Code, kMaxMatch + 1> kMatches = make_matches();

constexpr Code kDistanceOne = {0, 5};  // distance code 0, no extra bits
constexpr Code kEndOfBlock = literal_length_code(256);

// --- the deflate stream -------------------------------------------------

// Writes bits least significant first into a buffer sized beforehand, a
// 32-bit word at a time, in 32-bit arithmetic (the 32-bit builds make a
// 64-bit shift a branch and three instructions). A put is at most 27 bits
// (three literals), so 4 bytes of room beyond the last code always suffice.
class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : start_(out), out_(out) {}
    void put(uint32_t bits, int length) {
        acc_ |= bits << count_;  // count_ < 32: the bits that fit
        count_ += length;
        if (count_ >= 32) {
            out_[0] = static_cast<uint8_t>(acc_);
            out_[1] = static_cast<uint8_t>(acc_ >> 8);
            out_[2] = static_cast<uint8_t>(acc_ >> 16);
            out_[3] = static_cast<uint8_t>(acc_ >> 24);
            out_ += 4;
            count_ -= 32;
            // The bits that did not fit; count_ was at least 5 before, so the shift is below 32.
            acc_ = count_ > 0 ? bits >> (length - count_) : 0;
        }
    }
    void put(Code c) { put(c.bits, c.length); }
    // Pads the last byte with zero bits.
    void finish() {
        for (; count_ > 0; count_ -= 8, acc_ >>= 8) *out_++ = static_cast<uint8_t>(acc_);
        count_ = 0;
    }
    size_t written() const { return static_cast<size_t>(out_ - start_); }
    // Moves the whole bytes written so far to the end of `to`.
    void drain(std::vector<uint8_t>* to) {
        to->insert(to->end(), start_, out_);
        out_ = start_;
    }

private:
    uint8_t* start_;
    uint8_t* out_;
    uint32_t acc_ = 0;
    int count_ = 0;
};

// The uncompressed stream goes in byte by byte or as runs of one byte; a
// repeat of the byte before becomes part of a match at distance 1. Keeps
// the stream's Adler-32.
class Deflater {
public:
    explicit Deflater(uint8_t* out) : bits_(out) { bits_.put(Code{0x3, 3}); }  // the last block, fixed codes

    void put(uint8_t b) {
        s1_ += b;
        s2_ += s1_;
        if (b == last_ && started_) {
            if (++run_ == kMaxMatch) {
                match(kMaxMatch);
                run_ = 0;
            }
            return;
        }
        flush_run();
        bits_.put(kLiterals[b]);
        last_ = b;
        started_ = true;
    }

    // Three bytes; when none repeats the byte before it, as three literals
    // without the run bookkeeping.
    void put3(uint8_t a, uint8_t b, uint8_t c) {
        if (run_ != 0 || !started_ || a == last_ || b == a || c == b) {
            put(a);
            put(b);
            put(c);
            return;
        }
        s2_ += 3 * s1_ + 3u * a + 2u * b + c;
        s1_ += 0u + a + b + c;
        const Code& first = kLiterals[a];
        const Code& second = kLiterals[b];
        const Code& third = kLiterals[c];
        bits_.put(first.bits | second.bits << first.length | third.bits << (first.length + second.length),
                  first.length + second.length + third.length);
        last_ = c;
    }

    // n copies of b.
    void put_repeated(uint8_t b, uint64_t n) {
        if (n == 0) return;
        s2_ += n * s1_ + b * n * (n + 1) / 2;
        s1_ += b * n;
        if (b != last_ || !started_) {
            flush_run();
            bits_.put(kLiterals[b]);
            last_ = b;
            started_ = true;
            --n;
        }
        run_ += static_cast<uint32_t>(n);
        while (run_ >= kMaxMatch) {
            match(kMaxMatch);
            run_ -= kMaxMatch;
        }
    }

    // Keeps the Adler sums small; call at least once per few megabytes.
    void reduce() {
        s1_ %= kAdlerModulus;
        s2_ %= kAdlerModulus;
    }

    uint32_t adler32() {
        reduce();
        return static_cast<uint32_t>(s2_ << 16 | s1_);
    }

    void finish() {
        flush_run();
        bits_.put(kEndOfBlock);
        bits_.finish();
    }

    BitWriter& bits() { return bits_; }

private:
    void match(int length) {
        // The distance code follows the length's bits; it is all zero bits.
        static_assert(kDistanceOne.bits == 0, "distance 1 is written as zero bits");
        bits_.put(kMatches[length].bits, kMatches[length].length + kDistanceOne.length);
    }

    void flush_run() {
        while (run_ >= kMinMatch) {
            const uint32_t n = run_ < kMaxMatch ? run_ : kMaxMatch;
            match(static_cast<int>(n));
            run_ -= n;
        }
        for (; run_ > 0; --run_) bits_.put(kLiterals[last_]);
    }

    BitWriter bits_;
    uint8_t last_ = 0;
    bool started_ = false;
    uint32_t run_ = 0;  // repeats of last_ not yet written (within one row: a row starts with its filter byte)
    uint64_t s1_ = 1, s2_ = 0;
};

// --- the file -------------------------------------------------------------

void put_u32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Appends a chunk whose data the caller then writes at the returned offset.
size_t open_chunk(std::vector<uint8_t>* png, const char* type) {
    const size_t at = png->size();
    png->resize(at + 8);
    std::memcpy(png->data() + at + 4, type, 4);
    return at;
}

// Sets the chunk's length and appends its CRC, once its data is in place.
void close_chunk(std::vector<uint8_t>* png, size_t at) {
    const size_t data = png->size() - at - 8;
    put_u32(png->data() + at, static_cast<uint32_t>(data));
    const uint32_t crc = crc32(png->data() + at + 4, data + 4);
    png->resize(png->size() + 4);
    put_u32(png->data() + png->size() - 4, crc);
}

// How many pixels from row[x] on, before `end`, equal `value`.
int count_equal(const uint32_t* row, int x, int end, uint32_t value) {
    int n = x;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    for (; n + 4 <= end; n += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + n));
        const int equal = _mm_movemask_epi8(_mm_cmpeq_epi32(four, v));
        if (equal != 0xFFFF) {
            while (row[n] == value) ++n;  // stops within these four
            return n - x;
        }
    }
#endif
    while (n < end && row[n] == value) ++n;
    return n - x;
}

uint8_t red(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
uint8_t green(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
uint8_t blue(uint32_t p) { return static_cast<uint8_t>(p); }

}  // namespace

std::vector<uint8_t> encode_png(const Picture& picture) {
    std::vector<uint8_t> png;
    encode_png(picture, &png);
    return png;
}

void encode_png(const Picture& picture, std::vector<uint8_t>* out) {
    const int width = picture.width, height = picture.height;
    std::vector<uint8_t>& png = *out;
    png.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});

    const size_t header = open_chunk(&png, "IHDR");
    png.resize(png.size() + 13);
    put_u32(png.data() + header + 8, static_cast<uint32_t>(width));
    put_u32(png.data() + header + 12, static_cast<uint32_t>(height));
    const uint8_t format[5] = {8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, adaptive filters, no interlace
    std::memcpy(png.data() + header + 16, format, sizeof format);
    close_chunk(&png, header);

    const size_t data = open_chunk(&png, "IDAT");
    png.push_back(0x78);  // deflate, 32K window
    png.push_back(0x01);
    // The compressed bytes gather here and move to the file every so often;
    // one row adds at most one 9-bit literal per byte and a few codes.
    const size_t row_bytes = 1 + 3 * static_cast<size_t>(width);
    const size_t room = 2 * (row_bytes + row_bytes / 8 + 16);
    std::vector<uint8_t> staging(std::max<size_t>(room, 1 << 16));
    Deflater deflater(staging.data());
    for (int y = 0; y < height; ++y) {
        if (staging.size() - deflater.bits().written() < room / 2) deflater.bits().drain(&png);
        const uint32_t* row = &picture.pixels[static_cast<size_t>(y) * width];
        deflater.put(1);  // Sub: each byte less the same byte of the pixel to its left
        uint32_t left = 0;
        for (int x = 0; x < width;) {
            if (row[x] == left) {
                const int same = count_equal(row, x, width, left);
                deflater.put_repeated(0, 3 * static_cast<uint64_t>(same));
                x += same;
                continue;
            }
            const uint32_t p = row[x];
            deflater.put3(static_cast<uint8_t>(red(p) - red(left)), static_cast<uint8_t>(green(p) - green(left)),
                          static_cast<uint8_t>(blue(p) - blue(left)));
            left = p;
            ++x;
        }
        deflater.reduce();
    }
    const uint32_t adler = deflater.adler32();
    deflater.finish();
    deflater.bits().drain(&png);
    png.resize(png.size() + 4);
    put_u32(png.data() + png.size() - 4, adler);
    close_chunk(&png, data);

    close_chunk(&png, open_chunk(&png, "IEND"));
}

namespace {

// Buffers of PNG bytes given back by PooledPng, for the next frame.
struct PngPool {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> free;
};

PngPool& png_pool() {
    static PngPool pool;
    return pool;
}

}  // namespace

PooledPng::PooledPng(const Picture& picture) {
    {
        PngPool& pool = png_pool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.free.empty()) {
            bytes_ = std::move(pool.free.back());
            pool.free.pop_back();
        }
    }
    encode_png(picture, &bytes_);
}

PooledPng::~PooledPng() {
    PngPool& pool = png_pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.free.push_back(std::move(bytes_));
}
