// png_encoder_test.cpp - every picture comes back pixel for pixel from the
// PNG the encoder writes, and every checksum in the file is right.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "panel/drawing/png_encoder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// Bit by bit, as the PNG format's reference code computes it.
uint32_t plain_crc32(const uint8_t* data, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

uint32_t plain_adler32(const uint8_t* data, size_t n) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < n; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

struct Chunks {
    std::vector<std::string> types;
    std::vector<uint8_t> idat;
    bool crcs_right = true;
};

Chunks chunks_of(const std::vector<uint8_t>& png) {
    Chunks c;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = be32(&png[at]);
        const uint8_t* type = &png[at + 4];
        c.types.emplace_back(reinterpret_cast<const char*>(type), 4);
        if (plain_crc32(type, length + 4) != be32(type + 4 + length)) c.crcs_right = false;
        if (c.types.back() == "IDAT") c.idat.insert(c.idat.end(), type + 4, type + 4 + length);
        at += 12 + length;
    }
    return c;
}

Picture decoded(const std::vector<uint8_t>& png) {
    int w = 0, h = 0, channels = 0;
    unsigned char* bytes = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 3);
    Picture p;
    if (!bytes) return p;
    p = Picture(w, h);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = rgb(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
    stbi_image_free(bytes);
    return p;
}

Picture noise(int w, int h, unsigned seed) {
    Picture p(w, h);
    std::mt19937 random(seed);
    for (uint32_t& v : p.pixels) v = random() & 0xFFFFFF;
    return p;
}

// Runs of every length around the match limits, of black and of colours.
Picture runs(int w, int h) {
    Picture p(w, h);
    int length = 1, i = 0;
    uint32_t colour = 0;
    while (i < w * h) {
        for (int k = 0; k < length && i < w * h; ++k) p.pixels[i++] = colour;
        colour = colour == 0 ? 0x010101 * (length % 250 + 1) : 0;
        length = length % 300 + 1;
    }
    return p;
}

// Every byte after the Sub filter 255 (each pixel one less in every colour
// than the one to its left), the worst case for the Adler-32 sums.
Picture all_255(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = 0x010101u * static_cast<uint32_t>((255 - x) & 0xFF);
    return p;
}

// A frame like the panel's: a shaded sky and ground, a few lines of green.
Picture frame_like(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.at(x, y) = y < h / 2 ? rgb(58 + y / 4, 104 + x / 16, 178) : rgb(132 - y / 8, 92, 52);
    for (int x = w / 4; x < 3 * w / 4; ++x) p.at(x, h / 2) = p.at(x, h / 2 + 1) = rgb(70, 253, 99);
    return p;
}

TEST(PngEncoder, EveryPictureComesBackPixelForPixelWithRightChecksums) {
    struct Case {
        const char* what;
        Picture picture;
    } cases[] = {
        {"one pixel", Picture(1, 1, 0x123456)},
        {"one black pixel", Picture(1, 1, 0)},
        {"a column", noise(1, 40, 1)},
        {"noise, width 2", noise(2, 9, 2)},
        {"noise", noise(97, 31, 3)},
        {"one colour, rows longer than a match", Picture(1000, 7, 0x336699)},
        {"black", Picture(640, 12, 0)},
        {"runs of every length", runs(301, 50)},
        {"a frame-like picture", frame_like(1024, 96)},
        {"white", Picture(333, 3, 0xFFFFFF)},
        {"every byte 255, rows longer than the Adler sums may add up", all_255(5000, 40)},
        {"a frame's size", frame_like(1024, 768)},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> png = encode_png(c.picture);
        ASSERT_GE(png.size(), 8u) << c.what;
        EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0) << c.what;
        const Chunks chunks = chunks_of(png);
        // An IDAT chunk for each strip of 32 rows.
        std::vector<std::string> types{"IHDR"};
        types.insert(types.end(), (c.picture.height + 31) / 32, "IDAT");
        types.push_back("IEND");
        EXPECT_EQ(chunks.types, types) << c.what;
        EXPECT_TRUE(chunks.crcs_right) << c.what;

        // The zlib stream: its header, then deflate data whose Adler-32 ends it.
        ASSERT_GE(chunks.idat.size(), 6u) << c.what;
        EXPECT_EQ((chunks.idat[0] * 256 + chunks.idat[1]) % 31, 0) << c.what;
        int raw_size = 0;
        char* raw = stbi_zlib_decode_malloc(reinterpret_cast<const char*>(chunks.idat.data()),
                                            static_cast<int>(chunks.idat.size()), &raw_size);
        ASSERT_NE(raw, nullptr) << c.what;
        EXPECT_EQ(raw_size, c.picture.height * (1 + 3 * c.picture.width)) << c.what;
        EXPECT_EQ(plain_adler32(reinterpret_cast<const uint8_t*>(raw), raw_size),
                  be32(&chunks.idat[chunks.idat.size() - 4]))
            << c.what;
        std::free(raw);

        const Picture back = decoded(png);
        EXPECT_EQ(back.width, c.picture.width) << c.what;
        EXPECT_EQ(back.height, c.picture.height) << c.what;
        EXPECT_TRUE(back.pixels == c.picture.pixels) << c.what;
    }
}

TEST(PngEncoder, TheBytesDoNotDependOnTheThreads) {
    const Picture pictures[] = {frame_like(1024, 768), noise(300, 200, 4), runs(640, 97)};
    for (const Picture& p : pictures) {
        const std::vector<uint8_t> alone = encode_png(p);
        for (int again = 0; again < 5; ++again) EXPECT_TRUE(encode_png(p) == alone) << p.width << "x" << p.height;
        // Frames encoded at once on several threads, each with strips kept from its own earlier frames.
        std::vector<std::vector<uint8_t>> each(4);
        std::vector<std::thread> threads;
        for (auto& png : each) threads.emplace_back([&p, &png] { png = encode_png(p); });
        for (std::thread& t : threads) t.join();
        for (const auto& png : each) EXPECT_TRUE(png == alone) << p.width << "x" << p.height;
    }
}

TEST(PngEncoder, RunsMakeSmallFiles) {
    // A run of equal pixels costs a few bits per 258 bytes.
    EXPECT_LT(encode_png(Picture(1024, 768, 0x336699)).size(), 30000u);
    EXPECT_GT(encode_png(noise(256, 256, 9)).size(), 256u * 256u * 3u);
}

}  // namespace
