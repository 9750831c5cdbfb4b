// format_test.cpp - every bitmap file of both modules: format, size, depth,
// the set of files, the plain mask windows and the colours each may use.
#include <dirent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "expected_bitmaps.h"
#include "picture_checks.h"

namespace {

// A folder that can't be opened gives an empty set, which then differs from any non-empty list of
// expected names. The suffix match is case-sensitive, and a file called just ".bmp" is left out.
std::set<std::string> bmp_files_in(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0) names.insert(name);
        }
        closedir(d);
    }
    return names;
}

// The ASSERT leaves only this helper, so the caller's loop goes on and one unreadable file doesn't
// hide the results of the others.
void expect_format(const ExpectedBitmap& e, const DibFile& f) {
    ASSERT_TRUE(f.error.empty()) << e.file << ": " << f.error;
    EXPECT_EQ(f.width, e.width) << e.file;
    EXPECT_EQ(f.height, e.height) << e.file;
    EXPECT_EQ(f.bits, e.bits) << e.file;
}

TEST(BitmapFiles, EveryFileIsAnUncompressedBottomUpDibOfItsSizeAndDepth) {
    for (const ExpectedBitmap& e : kHudBitmaps) expect_format(e, hud_bitmap(e.id));
    for (const ExpectedBitmap& e : kGpsBitmaps) expect_format(e, read_dib(gps_bitmap_path(e.file)));
}

TEST(BitmapFiles, FoldersHoldExactlyTheModulesBitmaps) {
    std::set<std::string> hud, gps;
    for (const ExpectedBitmap& e : kHudBitmaps) hud.insert(e.file);
    for (const ExpectedBitmap& e : kGpsBitmaps) gps.insert(e.file);
    // Comparing whole sets catches both a listed file that is absent and a stray .bmp that no
    // table lists.
    EXPECT_EQ(bmp_files_in(std::string(SOURCE_ROOT) + "/hud/bitmaps"), hud);
    EXPECT_EQ(bmp_files_in(std::string(SOURCE_ROOT) + "/gps/bitmaps"), gps);
}

TEST(BitmapFiles, PlainMaskWindowsAreAllWindowColour) {
    const uint32_t plain[] = {0x2013, 0x2019, 0x2022, 0x2025, 0x2028, 0x2037, 0x2041, 0x2046, 0x2049, 0x2052, 0x2055,
                              0x2058, 0x2061, 0x2064, 0x2074, 0x2083, 0x2086, 0x2089, 0x2092, 0x2095, 0x2098};
    for (uint32_t id : plain) {
        const DibFile& f = hud_bitmap(id);
        // Here the ASSERT sits in the test body, so the first unreadable file ends the whole test.
        ASSERT_TRUE(f.error.empty()) << std::hex << id << ": " << f.error;
        EXPECT_EQ(count_other(f, {0, 0, f.width - 1, f.height - 1}, colour::window), 0) << std::hex << id;
    }
}

// Which colours a picture may use besides black.
enum Allowed : unsigned {
    // Each value is a separate bit, so a picture's colours can be joined with | and tested one by
    // one with &.
    kGreen = 1,
    kWindow = 2,       // masks, and the track pointer's backing box
    kDimGreen = 4,     // heading bug, track and bearing pointers
    kFiveDegree = 8,   // heading scales
    kLabelGreen = 16,  // speed tape labels
    kSmoothGreens = 32,
};

// An id without a case of its own may use plain green only, so a new bitmap with a mask or a
// special tint needs an entry here.
unsigned allowed_colours(uint32_t id) {
    switch (id) {
        case 0x2004: case 0x2008: return kSmoothGreens;
        case 0x2015: case 0x2027: case 0x2054: case 0x2057: return kDimGreen;
        case 0x2018: return kDimGreen | kWindow;
        case 0x2030: return kGreen | kLabelGreen;
        case 0x2048: case 0x2088: return kGreen | kFiveDegree;
        case 0x2013: case 0x2016: case 0x2019: case 0x2022: case 0x2025: case 0x2028: case 0x2031: case 0x2034:
        case 0x2037: case 0x2041: case 0x2046: case 0x2049: case 0x2051: case 0x2052: case 0x2055: case 0x2058:
        case 0x2061: case 0x2064: case 0x2067: case 0x2071: case 0x2074: case 0x2083: case 0x2086: case 0x2089:
        case 0x2092: case 0x2095: case 0x2098:
            return kGreen | kWindow;
        default: return kGreen;
    }
}

// Accepts a range where the other colours need an exact match, because blended edges give many
// shades. Green leads clearly: its least value is 155, while red stops at 109 and blue at 143.
bool is_smooth_green(Rgb c) {
    return c.r >= 23 && c.r <= 109 && c.g >= 155 && c.b >= 55 && c.b <= 143 && c.g > c.r && c.g > c.b;
}

bool colour_allowed(Rgb c, unsigned allowed) {
    return c == colour::black || (allowed & kGreen && c == colour::green) ||
           (allowed & kWindow && c == colour::window) || (allowed & kDimGreen && c == colour::dim_green) ||
           (allowed & kFiveDegree && c == colour::five_degree_green) ||
           (allowed & kLabelGreen && c == colour::label_green) || (allowed & kSmoothGreens && is_smooth_green(c));
}

TEST(BitmapFiles, SymbolsUseOnlyTheirInstrumentColours) {
    for (const ExpectedBitmap& e : kHudBitmaps) {
        // Its greys fit none of the colour sets, and the default case would allow it green only.
        if (e.id == 0x2000) continue;  // the combiner frame, below
        const DibFile& f = hud_bitmap(e.id);
        ASSERT_TRUE(f.error.empty()) << e.file << ": " << f.error;
        const unsigned allowed = allowed_colours(e.id);
        // Gathers the distinct wrong colours first, so a bad file gives one failure rather than
        // one per pixel. The message shows the first in text order, not the first in the picture.
        std::set<std::string> wrong;
        for (Rgb p : f.pixels)
            if (!colour_allowed(p, allowed)) wrong.insert(describe(p));
        EXPECT_TRUE(wrong.empty()) << e.file << " uses " << (wrong.empty() ? "" : *wrong.begin());
    }
}

// The complement of the test above, which would also pass for a picture that never uses its
// special colour. 0x2018 is listed twice because it needs both of its colours.
TEST(BitmapFiles, SymbolsThatShouldUseTheirSpecialColoursDo) {
    const struct {
        uint32_t id;
        Rgb colour;
    } uses[] = {
        {0x2015, colour::dim_green}, {0x2018, colour::dim_green}, {0x2027, colour::dim_green},
        {0x2018, colour::window},    {0x2030, colour::label_green}, {0x2048, colour::five_degree_green},
    };
    for (const auto& u : uses) {
        const DibFile& f = hud_bitmap(u.id);
        EXPECT_GT(count(f, {0, 0, f.width - 1, f.height - 1}, u.colour), 0) << std::hex << u.id << describe(u.colour);
    }
    // The anti-aliased symbols carry several greens, full and faint.
    for (uint32_t id : {0x2004u, 0x2008u}) {
        std::set<std::string> greens;
        for (Rgb p : hud_bitmap(id).pixels)
            if (p != colour::black) greens.insert(describe(p));
        // A symbol drawn in one flat green would pass the colour check but gives a set of size 1
        // here.
        EXPECT_GE(greens.size(), 4u) << std::hex << id;
    }
}

TEST(BitmapFiles, CombinerFrameIsGreyWithinItsArea) {
    const DibFile& f = hud_bitmap(0x2000);
    ASSERT_TRUE(f.error.empty()) << f.error;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Rgb p = f.at(x, y);
            // Black is the see-through background, so the three rules below apply to drawn pixels
            // only.
            if (p == colour::black) continue;
            const int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
            // Grey means the channels differ by 8 at most: (120, 126, 128) passes, (120, 126, 129)
            // doesn't. The ASSERTs stop at the first bad pixel instead of reporting thousands.
            ASSERT_LE(hi - lo, 8) << "not grey at " << x << ", " << y << ": " << describe(p);
            ASSERT_GE(hi, 8) << "too dark to tell from the see-through black at " << x << ", " << y;
            ASSERT_TRUE(x >= 110 && x <= 972 && y <= 547) << "outside the frame's area at " << x << ", " << y;
        }
}

TEST(BitmapFiles, CombinerFrameHasPostsBarBracketsHandleAndGlassEdge) {
    const DibFile& f = hud_bitmap(0x2000);
    ASSERT_TRUE(f.error.empty()) << f.error;
    const struct {
        const char* part;
        Box region;
        // A lower bound that leaves room for uneven edges. Box corners are inclusive, so the left
        // post's region is 48 x 401 = 19248 pixels, of which 40 x 380 = 15200 must be drawn.
        int at_least;  // drawn pixels
    } parts[] = {
        {"left post", {113, 40, 160, 440}, 40 * 380},
        {"right post", {883, 40, 920, 440}, 32 * 380},
        {"bottom bar", {343, 528, 732, 547}, 380 * 18},
        {"left mounting bracket", {110, 0, 215, 39}, 2000},
        {"right mounting bracket", {862, 0, 972, 39}, 2000},
        {"handle loop", {490, 0, 740, 65}, 3000},
        {"glass top edge", {210, 88, 850, 97}, 640},
    };
    // EXPECT rather than ASSERT, so one run names every part that falls short.
    for (const auto& p : parts) EXPECT_GE(count_other(f, p.region, colour::black), p.at_least) << p.part;
    // The handle is a loop and the glass is clear: see-through inside both.
    EXPECT_EQ(count_other(f, {520, 0, 710, 40}, colour::black), 0) << "inside the handle loop";
    EXPECT_EQ(count_other(f, {170, 100, 870, 400}, colour::black), 0) << "the glass";
    // The struts slant: each is further in at the bar than at the post.
    EXPECT_NE(f.at(250, 490), colour::black);
    // Column 150 lies within the left post's columns but must be empty at row 530, so the post
    // can't simply run straight down to the bar. Column 900 does the same for the right post.
    EXPECT_EQ(f.at(150, 530), colour::black);
    EXPECT_NE(f.at(820, 490), colour::black);
    EXPECT_EQ(f.at(900, 530), colour::black);
}

}  // namespace
