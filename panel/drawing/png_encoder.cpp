// png_encoder.cpp - Sub-filtered rows in fixed-Huffman deflate blocks, a strip of rows each.
#include "panel/drawing/png_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>


#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if (defined(__i386__) || defined(__x86_64__)) && defined(__SSE2__)
#include <wmmintrin.h>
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

// The CRC register after `data`, from `c`, eight bytes at a step.
uint32_t crc32_by_tables(uint32_t c, const uint8_t* data, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint32_t low = c ^ le32(data + i), high = le32(data + i + 4);
        c = kCrc[7][low & 0xFF] ^ kCrc[6][(low >> 8) & 0xFF] ^ kCrc[5][(low >> 16) & 0xFF] ^ kCrc[4][low >> 24] ^
            kCrc[3][high & 0xFF] ^ kCrc[2][(high >> 8) & 0xFF] ^ kCrc[1][(high >> 16) & 0xFF] ^ kCrc[0][high >> 24];
    }
    for (; i < n; ++i) c = kCrc[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c;
}

#if (defined(__i386__) || defined(__x86_64__)) && defined(__SSE2__)
#define CRC_BY_MULTIPLICATION 1

// x^power modulo the CRC's polynomial, its 32 bits reversed (as the CRC's
// bits run) and shifted up by one: a fold of the data by `power` bits.
constexpr long long fold_constant(int power) {
    uint64_t v = 1;
    for (int i = 0; i < power; ++i) {
        v <<= 1;
        if (v >> 32 & 1) v ^= 0x104C11DB7u;
    }
    uint64_t reversed = 0;
    for (int i = 0; i < 32; ++i) reversed |= (v >> i & 1) << (31 - i);
    return static_cast<long long>(reversed << 1);
}

// a folded forward by the distance its constants stand for, onto b.
__attribute__((target("pclmul"))) inline __m128i fold(__m128i a, __m128i constants, __m128i b) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, constants, 0x00), _mm_clmulepi64_si128(a, constants, 0x11)),
                         b);
}

// The same by carry-less multiplication, on processors that have it: the
// data is folded 16 bytes at a time into 128 bits whose CRC is the data's,
// in four strands at once while 64 bytes are left; the last 128 bits and
// any bytes after them go by the tables.
__attribute__((target("pclmul"))) uint32_t crc32_by_multiplication(uint32_t c, const uint8_t* data, size_t n) {
    const auto load = [data](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)); };
    // For the low and the high 64 bits of a strand, 16 bytes or 64 bytes on.
    constexpr long long kBy16Low = fold_constant(128 + 32), kBy16High = fold_constant(128 - 32);
    constexpr long long kBy64Low = fold_constant(512 + 32), kBy64High = fold_constant(512 - 32);
    const __m128i by_16 = _mm_set_epi64x(kBy16High, kBy16Low);
    const __m128i by_64 = _mm_set_epi64x(kBy64High, kBy64Low);
    __m128i x = _mm_xor_si128(load(0), _mm_cvtsi32_si128(static_cast<int>(c)));
    size_t i = 16;
    if (n >= 128) {
        __m128i strand[4] = {x, load(16), load(32), load(48)};
        for (i = 64; i + 64 <= n; i += 64)
            for (int s = 0; s < 4; ++s) strand[s] = fold(strand[s], by_64, load(i + 16 * s));
        x = strand[0];
        for (int s = 1; s < 4; ++s) x = fold(x, by_16, strand[s]);
    }
    for (; i + 16 <= n; i += 16) x = fold(x, by_16, load(i));
    uint8_t last[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(last), x);
    return crc32_by_tables(crc32_by_tables(0, last, sizeof last), data + i, n - i);
}

bool has_multiplication() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("pclmul"));
    return has;
}
#endif

// The CRC register after `data`, from `c` (0xFFFFFFFF at the start; the
// CRC is the register inverted at the end).
uint32_t crc32_update(uint32_t c, const uint8_t* data, size_t n) {
#if defined(CRC_BY_MULTIPLICATION)
    if (n >= 32 && has_multiplication()) return crc32_by_multiplication(c, data, n);
#endif
    return crc32_by_tables(c, data, n);
}

uint32_t crc32(const uint8_t* data, size_t n) { return crc32_update(0xFFFFFFFFu, data, n) ^ 0xFFFFFFFFu; }

constexpr uint32_t kAdlerModulus = 65521;
// Bytes the Adler sums may take in 32 bits between two reductions (for
// 255s from reduced sums; fewer keeps them below 2^32).
constexpr int kAdlerBytesPerReduction = 5552;

// The Adler-32 of A followed by B, from each one's and B's length.
uint32_t adler32_combine(uint32_t a, uint32_t b, uint64_t length_b) {
    const uint64_t a1 = a & 0xFFFF, a2 = a >> 16, b1 = b & 0xFFFF, b2 = b >> 16;
    const uint64_t s1 = (a1 + b1 + kAdlerModulus - 1) % kAdlerModulus;
    const uint64_t s2 = (a2 + b2 + (length_b % kAdlerModulus) * ((a1 + kAdlerModulus - 1) % kAdlerModulus)) % kAdlerModulus;
    return static_cast<uint32_t>(s2 << 16 | s1);
}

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
    // Bytes after finish(), on a byte boundary.
    void put_bytes(const uint8_t* bytes, size_t n) {
        std::memcpy(out_, bytes, n);
        out_ += n;
    }
    size_t written() const { return static_cast<size_t>(out_ - start_); }

private:
    uint8_t* start_;
    uint8_t* out_;
    uint32_t acc_ = 0;
    int count_ = 0;
};

// The uncompressed stream goes in byte by byte or as runs of one byte; a
// repeat of the byte before becomes part of a match at distance 1. Keeps
// the stream's Adler-32 in 32-bit sums, which the caller reduces at least
// every kAdlerBytesPerReduction bytes.
class Deflater {
public:
    // Starts a block with the fixed codes, the stream's last block or not.
    Deflater(uint8_t* out, bool last) : bits_(out) { bits_.put(Code{last ? 0x3u : 0x2u, 3}); }

    void put(uint8_t b) {
        s1_ += b;
        s2_ += s1_;
        step(b);
    }

    // Three bytes; when none repeats the byte before it, as three literals
    // in one put, without the run bookkeeping.
    void put3(uint8_t a, uint8_t b, uint8_t c) {
        s2_ += 3 * s1_ + 3u * a + 2u * b + c;
        s1_ += 0u + a + b + c;
        if (run_ != 0 || !started_ || a == last_ || b == a || c == b) {
            step(a);
            step(b);
            step(c);
            return;
        }
        const Code& first = kLiterals[a];
        const Code& second = kLiterals[b];
        const Code& third = kLiterals[c];
        bits_.put(first.bits | second.bits << first.length | third.bits << (first.length + second.length),
                  first.length + second.length + third.length);
        last_ = c;
    }

    // n zero bytes.
    void put_zeros(uint32_t n) {
        if (n == 0) return;
        s2_ += n * s1_;
        if (last_ != 0 || !started_) {
            flush_run();
            bits_.put(kLiterals[0]);
            last_ = 0;
            started_ = true;
            --n;
        }
        run_ += n;
        while (run_ >= kMaxMatch) {
            match(kMaxMatch);
            run_ -= kMaxMatch;
        }
    }

    void reduce() {
        s1_ %= kAdlerModulus;
        s2_ %= kAdlerModulus;
    }

    // The Adler-32 of the bytes put so far, from the start of this deflater.
    uint32_t adler32() {
        reduce();
        return s2_ << 16 | s1_;
    }

    // Ends the block: the stream's last one padded to a whole byte, or
    // followed by an empty stored block, which leaves the next block to
    // start on a byte of its own (so that blocks made apart join as bytes).
    void finish(bool last) {
        flush_run();
        bits_.put(kEndOfBlock);
        if (!last) bits_.put(0, 3);  // a stored block, not the last
        bits_.finish();
        if (!last) {
            static const uint8_t kEmptyStored[4] = {0x00, 0x00, 0xFF, 0xFF};  // length 0 and its complement
            bits_.put_bytes(kEmptyStored, sizeof kEmptyStored);
        }
    }

    size_t written() const { return bits_.written(); }

private:
    // The byte's code, its Adler sums already counted: a repeat extends the run.
    void step(uint8_t b) {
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
        // One or two repeats are cheaper as literals, both in one put.
        if (run_ > 0) {
            const Code& c = kLiterals[last_];
            bits_.put(run_ == 2 ? c.bits | c.bits << c.length : c.bits, static_cast<int>(run_) * c.length);
            run_ = 0;
        }
    }

    BitWriter bits_;
    uint8_t last_ = 0;
    bool started_ = false;
    uint32_t run_ = 0;  // repeats of last_ not yet written
    uint32_t s1_ = 1, s2_ = 0;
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
    // Four at a step (most runs end within a few pixels), the first
    // unequal one found from the mask; then sixteen at a step while all are
    // equal, as along a row of sky or ground.
    for (int steps = 0; n + 4 <= end; n += 4, ++steps) {
        if (steps == 2) {
            for (; n + 16 <= end; n += 16) {
                const __m128i* p = reinterpret_cast<const __m128i*>(row + n);
                const __m128i equal = _mm_and_si128(
                    _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(p), v), _mm_cmpeq_epi32(_mm_loadu_si128(p + 1), v)),
                    _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(p + 2), v), _mm_cmpeq_epi32(_mm_loadu_si128(p + 3), v)));
                if (_mm_movemask_epi8(equal) != 0xFFFF) break;
            }
            if (n + 4 > end) break;
        }
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + n));
        const unsigned unequal = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(four, v))) & 0xFFFF;
        if (unequal != 0) return n + __builtin_ctz(unequal) / 4 - x;
    }
#endif
    while (n < end && row[n] == value) ++n;
    return n - x;
}

uint8_t red(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
uint8_t green(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
uint8_t blue(uint32_t p) { return static_cast<uint8_t>(p); }

// Rows in a strip: each strip of the picture is one deflate block and one
// IDAT chunk, made on its own (on any thread) and joined in order. The
// count is fixed, so that the file's bytes do not depend on the threads.
constexpr int kStripRows = 32;
constexpr size_t kZlibHeader = 2, kChunkHead = 8, kAdlerBytes = 4;

// One strip: its chunk without the CRC (the last one's length and CRC wait
// for the stream's Adler-32), the CRC register over its type and data, and
// the Adler-32 and length of its uncompressed rows.
struct Strip {
    std::vector<uint8_t> chunk;
    uint32_t crc = 0;
    uint32_t adler = 1;
    size_t raw_bytes = 0;
};

// The rows first_row .. first_row + rows - 1, each a Sub filter byte and
// the bytes less the same bytes of the pixel to the left.
void encode_strip(const Picture& picture, int first_row, int rows, bool first, bool last, Strip* strip) {
    const int width = picture.width;
    const size_t row_bytes = 1 + 3 * static_cast<size_t>(width);
    strip->raw_bytes = row_bytes * rows;
    // At most a 9-bit literal a byte (a match is fewer bits than its bytes as literals), the block's
    // codes, the empty stored block, and the 4 bytes of room BitWriter needs.
    const size_t room = kChunkHead + kZlibHeader + strip->raw_bytes + strip->raw_bytes / 8 + 32;
    std::vector<uint8_t>& chunk = strip->chunk;
    if (chunk.size() < room) chunk.resize(room);
    std::memcpy(chunk.data() + 4, "IDAT", 4);
    size_t at = kChunkHead;
    if (first) {
        chunk[at++] = 0x78;  // deflate, 32K window
        chunk[at++] = 0x01;
    }
    Deflater deflater(chunk.data() + at, last);
    // A row longer than this is reduced part way, so that the Adler sums stay within 32 bits.
    const int pixels_per_reduction = (kAdlerBytesPerReduction - 1) / 3;
    for (int y = first_row; y < first_row + rows; ++y) {
        const uint32_t* row = &picture.pixels[static_cast<size_t>(y) * width];
        deflater.put(1);  // Sub
        uint32_t left = 0;
        for (int part = 0; part < width; part += pixels_per_reduction) {
            const int end = std::min(width, part + pixels_per_reduction);
            for (int x = part; x < end;) {
                if (row[x] == left) {
                    const int same = count_equal(row, x, end, left);
                    deflater.put_zeros(3 * static_cast<uint32_t>(same));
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
    }
    strip->adler = deflater.adler32();
    deflater.finish(last);
    chunk.resize(at + deflater.written());
    put_u32(chunk.data(), static_cast<uint32_t>(chunk.size() - kChunkHead));
    strip->crc = crc32_update(0xFFFFFFFFu, chunk.data() + 4, chunk.size() - 4);
}

// What an encoding uses and gives back for the next one (from any thread),
// so that its memory is touched once rather than afresh every frame.
template <typename T>
class Kept {
public:
    T take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (free_.empty()) return T();
        T t = std::move(free_.back());
        free_.pop_back();
        return t;
    }
    void give_back(T t) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(t));
    }

private:
    std::mutex mutex_;
    std::vector<T> free_;
};

Kept<std::vector<Strip>>& kept_strips() {
    static Kept<std::vector<Strip>> kept;
    return kept;
}

Kept<std::vector<uint8_t>>& kept_pngs() {
    static Kept<std::vector<uint8_t>> kept;
    return kept;
}

}  // namespace

std::vector<uint8_t> encode_png(const Picture& picture) {
    std::vector<uint8_t> png;
    encode_png(picture, &png);
    return png;
}

void encode_png(const Picture& picture, std::vector<uint8_t>* out) {
    const int width = picture.width, height = picture.height;
    std::vector<Strip> strips = kept_strips().take();
    const int count = std::max(1, (height + kStripRows - 1) / kStripRows);
    if (static_cast<int>(strips.size()) < count) strips.resize(count);
    for (int i = 0; i < count; ++i) {
        const int first_row = i * kStripRows;
        encode_strip(picture, first_row, std::min(kStripRows, height - first_row), i == 0, i == count - 1, &strips[i]);
    }

    std::vector<uint8_t>& png = *out;
    size_t total = 8 + 25 + 12 + kAdlerBytes;
    for (int i = 0; i < count; ++i) total += strips[i].chunk.size() + 4;
    png.reserve(total);
    png.assign({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});

    const size_t header = open_chunk(&png, "IHDR");
    png.resize(png.size() + 13);
    put_u32(png.data() + header + 8, static_cast<uint32_t>(width));
    put_u32(png.data() + header + 12, static_cast<uint32_t>(height));
    const uint8_t format[5] = {8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, adaptive filters, no interlace
    std::memcpy(png.data() + header + 16, format, sizeof format);
    close_chunk(&png, header);

    // The strips' chunks in order; the zlib stream's Adler-32 ends the last one.
    uint32_t adler = 1;
    for (int i = 0; i < count; ++i) {
        const Strip& s = strips[i];
        adler = adler32_combine(adler, s.adler, s.raw_bytes);
        const size_t at = png.size();
        png.insert(png.end(), s.chunk.begin(), s.chunk.end());
        uint32_t crc = s.crc;
        if (i == count - 1) {
            uint8_t trailer[kAdlerBytes];
            put_u32(trailer, adler);
            png.insert(png.end(), trailer, trailer + kAdlerBytes);
            crc = crc32_update(crc, trailer, kAdlerBytes);
            put_u32(png.data() + at, static_cast<uint32_t>(png.size() - at - kChunkHead));
        }
        png.resize(png.size() + 4);
        put_u32(png.data() + png.size() - 4, crc ^ 0xFFFFFFFFu);
    }
    kept_strips().give_back(std::move(strips));

    close_chunk(&png, open_chunk(&png, "IEND"));
}

PooledPng::PooledPng(const Picture& picture) : bytes_(kept_pngs().take()) { encode_png(picture, &bytes_); }

PooledPng::~PooledPng() { kept_pngs().give_back(std::move(bytes_)); }
