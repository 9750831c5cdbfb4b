// The bounded text writer and the whole-value rule shared by both modules.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "module_support/text_format.h"

namespace {

// Checks the conversion of doubles to whole numbers and the writer that builds text in a caller's
// buffer. The helpers fixed1 and whole each run one call on a fresh writer and return the
// resulting string, while write_pieces makes several calls on one writer, whose position carries
// over from piece to piece. Expected texts are literals, snprintf output where glibc is the
// reference, or prefixes of an uncut run. Capacity counts characters without the terminating zero,
// so a buffer needs at least capacity + 1 bytes.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(WholeValue, TruncatesTowardZeroAndMarksTheUnrepresentable) {
    struct Case {
        double in;
        int32_t out;
    };
    // The fraction is dropped before the range is judged: 2147483647.9 still fits, while
    // 2147483648.0 does not. INT32_MIN is therefore both the marker and the true result for
    // -2147483648.9, and a caller cannot tell the two apart.
    const Case cases[] = {
        {2.9, 2}, {-2.9, -2}, {0.0, 0}, {-0.0, 0}, {2147483647.9, 2147483647},
        {2147483648.0, INT32_MIN}, {-2147483648.9, INT32_MIN}, {-2147483649.0, INT32_MIN},
        {1e300, INT32_MIN}, {-1e300, INT32_MIN}, {kInf, INT32_MIN}, {-kInf, INT32_MIN},
        {std::nan(""), INT32_MIN}, {DBL_TRUE_MIN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(to_whole_i32(c.in), c.out) << c.in;
}

// The default capacity holds the longest finite value: -DBL_MAX takes 312 characters, made up of a
// sign, 309 digits and ".0".
std::string fixed1(double v, int width, int capacity = 400) {
    char buf[512];
    TextWriter w(buf, capacity);
    w.fixed1(v, width);
    return buf;
}

std::string whole(int32_t v, int width, bool zero_pad, int capacity = 40) {
    char buf[64];
    TextWriter w(buf, capacity);
    w.whole(v, width, zero_pad);
    return buf;
}

// Width is a minimum for the whole text, sign and decimals included, and never cuts: 1234 at width
// 3 keeps four digits. Zero padding goes between the sign and the digits, so -5 becomes "-05".
TEST(TextWriter, FormatsLikeTheCLibrary) {
    EXPECT_EQ(whole(5, 3, true), "005");
    EXPECT_EQ(whole(-5, 3, true), "-05");
    EXPECT_EQ(whole(-5, 3, false), " -5");
    EXPECT_EQ(whole(1234, 3, false), "1234");
    EXPECT_EQ(whole(INT32_MIN, 3, false), "-2147483648");
    EXPECT_EQ(fixed1(99.94, 3), "99.9");
    EXPECT_EQ(fixed1(99.96, 3), "100.0");
    EXPECT_EQ(fixed1(-2.5, 3), "-2.5");
    EXPECT_EQ(fixed1(0.0, 1), "0.0");
    EXPECT_EQ(fixed1(-0.0, 1), "-0.0");
    EXPECT_EQ(fixed1(0.25, 1), "0.2");  // ties to even on the exact value
    EXPECT_EQ(fixed1(0.35, 1), "0.3");  // 0.35 is just below .35 in binary
    EXPECT_EQ(fixed1(1e20, 1), "100000000000000000000.0");
    EXPECT_EQ(fixed1(kInf, 3), "inf");
    EXPECT_EQ(fixed1(-kInf, 5), " -inf");
    EXPECT_EQ(fixed1(std::nan(""), 4), " nan");
}

#ifndef _WIN32
// glibc's formatter is exact; the writer must agree with it everywhere.
TEST(TextWriter, AgreesWithSnprintfOverTheWholeRange) {
    // Picked for rounding ties, carries into a new digit, subnormals and very long numbers. 1.25
    // is an exact tie, while 9007199254740993.0 is not representable and is already ...992 as a
    // double.
    const double samples[] = {0.05, 0.15, 9.95, 9.949, 99.95, 1.25, 2.675, 1e-310, 123456.789,
                              4503599627370495.5, 9007199254740993.0, 1e300, -1e300, DBL_MAX,
                              -DBL_MAX, 1.0 / 3.0, 1234567.85};
    for (double v : samples) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%3.1f", v);
        EXPECT_EQ(fixed1(v, 3), expected) << v;
    }
    // The fixed seed makes every run test the same bit patterns. The unsigned multiplication
    // wraps, which is well defined, and the patterns spread over all exponents, infinities
    // included.
    uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        double v;
        uint64_t bits = state;
        std::memcpy(&v, &bits, sizeof v);
        // glibc prints a NaN with its sign bit set as "-nan"; the NaN text expected of the writer
        // is covered in FormatsLikeTheCLibrary.
        if (std::isnan(v)) continue;
        char expected[512];
        std::snprintf(expected, sizeof expected, "%2.1f", v);
        ASSERT_EQ(fixed1(v, 2), expected) << v;
    }
}
#endif

// Writes one text made of several pieces, as the readouts do.
void write_pieces(TextWriter& w, int piece) {
    // The mix puts cuts inside a label, inside padding, after a sign and deep in a long number:
    // case 5 alone is 304 characters.
    switch (piece) {
    case 0: w.text("HDG "); w.whole(-123, 3); break;
    case 1: w.text("H "); w.whole(5, 3, true); break;
    case 2: w.whole(INT32_MIN, 4); w.text(" NM"); break;
    case 3: w.text("."); w.whole(1000, 3); break;
    case 4: w.fixed1(99.96, 2); w.text(" NM"); break;
    case 5: w.fixed1(-1e300, 3); break;
    case 6: w.fixed1(-kInf, 2); w.text(" NM"); break;
    case 7: w.whole(-1220, 4); w.text(" VS"); break;
    }
}

// At every capacity the text is the first `capacity` characters of the
// whole text, zero-terminated, and nothing after the zero is touched.
TEST(TextWriter, ACutTextIsThePrefixOfTheWholeText) {
    // The bound matches the cases in write_pieces; a case added there is not run until this is
    // raised.
    for (int piece = 0; piece < 8; ++piece) {
        char whole_text[512];
        TextWriter full(whole_text, 400);
        write_pieces(full, piece);
        const std::string expected = whole_text;
        ASSERT_EQ(full.length(), int(expected.size()));
        // Runs from no room at all through the exact fit to two characters to spare.
        for (int capacity = 0; capacity <= int(expected.size()) + 2; ++capacity) {
            char buf[520];
            // None of the pieces contains an x, so any byte that no longer holds one was written.
            std::memset(buf, 'x', sizeof buf);
            TextWriter w(buf, capacity);
            write_pieces(w, piece);
            const size_t kept = std::min(size_t(capacity), expected.size());
            EXPECT_EQ(std::string(buf), expected.substr(0, kept)) << piece << " at " << capacity;
            EXPECT_EQ(w.length(), int(kept));
            // The zero sits at index kept, so the untouched part starts one later.
            for (size_t i = kept + 1; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 'x') << piece << " at " << capacity;
        }
    }
}

TEST(WholeValue, IsReturnedAsItsPatternReadUnsigned) {
    struct Case {
        int32_t whole;
        double returned;
    };
    // Negative values come back with 2^32 added: -12 becomes 4294967296 - 12 = 4294967284. The
    // INT32_MIN marker thus arrives as 2147483648.
    const Case cases[] = {{0, 0.0}, {1, 1.0}, {-12, 4294967284.0}, {-1, 4294967295.0},
                          {INT32_MAX, 2147483647.0}, {INT32_MIN, 2147483648.0}};
    for (const Case& c : cases) EXPECT_EQ(whole_as_returned(c.whole), c.returned) << c.whole;
}

TEST(TextWriter, NeverPassesTheCapacity) {
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    TextWriter w(buf, 4);
    w.text("HDG ");
    // The label has used up all four characters, so the number adds nothing and the length stays
    // at 4.
    w.whole(123, 3);
    EXPECT_STREQ(buf, "HDG ");
    EXPECT_EQ(w.length(), 4);
    for (int i = 5; i < 8; ++i) EXPECT_EQ(buf[i], 'x');

    std::memset(buf, 'x', sizeof buf);
    TextWriter f(buf, 4);
    f.fixed1(-DBL_MAX, 3);
    // The sign counts towards the capacity, leaving room for three of the 309 digits.
    EXPECT_STREQ(buf, "-179");
    for (int i = 5; i < 8; ++i) EXPECT_EQ(buf[i], 'x');

    TextWriter empty(buf, 0);
    empty.text("GS");
    // The buffer held "-179" until now, so this shows that even a capacity of 0 gets its
    // terminating zero.
    EXPECT_STREQ(buf, "");
}

}  // namespace
