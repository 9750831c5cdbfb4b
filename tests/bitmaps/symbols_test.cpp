// symbols_test.cpp - the small HUD symbols and the attitude group's
// sprites, and the GPS dial's pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "expected_bitmaps.h"
#include "picture_checks.h"

namespace {

// Checks the pictures by their geometry: boxes around the drawn pixels, counts of a colour, mirror
// symmetry, connected pieces, radii and angles. Tests other than UnusedPictures first assert that
// the picture's error text is empty, so that a failed load is reported as such and not as a wrong
// shape. Shapes with hard edges are counted in exact green; anti-aliased ones are counted as not
// black, mostly with a tolerance. Coordinates start at the top left and box corners are inclusive.
constexpr double kPi = 3.14159265358979323846;

// Compares full colours, so the shading of anti-aliased edges must mirror too. In a picture 85
// wide, column 0 is held against column 84, and the middle column 42 against itself.
bool mirrors_left_right(const DibFile& f) {
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.at(x, y) != f.at(f.width - 1 - x, y)) return false;
    return true;
}

// The same test between rows: in a picture 71 high, row 0 is held against row 70, and row 35 is
// its own partner.
bool mirrors_top_bottom(const DibFile& f) {
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.at(x, y) != f.at(x, f.height - 1 - y)) return false;
    return true;
}

// Pixels of the picture that are not black, grouped into 8-connected pieces.
std::vector<std::vector<std::pair<int, int>>> pieces(const DibFile& f, const Box& region) {
    // Holds the drawn pixels not yet given to a piece. The region is not clipped here, so callers
    // must keep it inside the picture.
    std::set<std::pair<int, int>> left;
    for (int y = region.y0; y <= region.y1; ++y)
        for (int x = region.x0; x <= region.x1; ++x)
            if (f.at(x, y) != colour::black) left.insert({x, y});
    std::vector<std::vector<std::pair<int, int>>> out;
    while (!left.empty()) {
        std::vector<std::pair<int, int>> piece{*left.begin()};
        left.erase(left.begin());
        // The piece doubles as the work queue: pixels appended below are visited later by this
        // same loop, so its size has to be read afresh on each pass.
        for (size_t i = 0; i < piece.size(); ++i)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // The pixel itself, at dx = dy = 0, is never found, because it left the set
                    // when it joined the piece.
                    auto found = left.find({piece[i].first + dx, piece[i].second + dy});
                    if (found == left.end()) continue;
                    // The copy has to come before the erase, which makes `found` invalid. Erasing
                    // at once also keeps a pixel from joining twice through two neighbours.
                    piece.push_back(*found);
                    left.erase(found);
                }
        out.push_back(piece);
    }
    return out;
}

TEST(BankScale, CentreIndexAndThreeRadialTicksEachSide) {
    const DibFile& f = hud_bitmap(0x2002);
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_EQ(count(f, {36, 0, 48, 0}, colour::green), 13) << "the index bar";
    EXPECT_EQ(f.at(42, 10), colour::green) << "the index's tip";
    EXPECT_EQ(f.at(42, 5), colour::black) << "the index is open";
    EXPECT_EQ(drawn_box_in(f, {33, 0, 51, 12}), (Box{36, 0, 48, 10}));
    EXPECT_TRUE(mirrors_left_right(f));
    // Six ticks, each a radial bar about 9 pixels long on the arc of radius
    // about 78 about (42, 83.5), at 10, 20 and 30 degrees; seen from the
    // pointer's pivot (41, 65) at about 12, 25 and 38 degrees.
    std::vector<double> arc_angles, pivot_angles;
    const auto ticks = pieces(f, {0, 0, 84, 23});
    ASSERT_EQ(ticks.size(), 7u) << "the index and six ticks";
    for (const auto& piece : ticks) {
        double sx = 0, sy = 0, near = 1e9, far = 0;
        for (auto [x, y] : piece) {
            // Half a pixel is added to work from pixel centres. The arc's centre moves with it,
            // from (42, 83.5) to (42.5, 84).
            sx += x + 0.5;
            sy += y + 0.5;
            // The nearest and farthest pixel centres give the tick's middle radius and length:
            // 73.5 and 82.5 would mean radius 78 and length 9.
            const double r = std::hypot(x + 0.5 - 42.5, y + 0.5 - 84.0);
            near = std::min(near, r);
            far = std::max(far, r);
        }
        sx /= double(piece.size());
        sy /= double(piece.size());
        // The index is the piece whose centre of mass lies on the middle axis; leaving it out
        // keeps its angle of about 0 from the lists.
        if (std::abs(sx - 42.5) < 1) continue;  // the index
        EXPECT_NEAR((near + far) / 2, 78, 2.0) << "tick at " << sx << ", " << sy;
        EXPECT_NEAR(far - near, 9, 2.0) << "tick at " << sx << ", " << sy;
        // With the sideways distance first, atan2 measures from the vertical: 13.5 across and 76.8
        // up is about 10 degrees. The absolute value folds the left and right ticks together.
        arc_angles.push_back(std::atan2(std::abs(sx - 42.5), 84.0 - sy) * 180 / kPi);
        // The pivot lies one pixel left of the arc's centre, so the two ticks of a pair are seen
        // at slightly different angles. That is why the check below allows 2.5 degrees here and
        // 1.5 on the arc.
        pivot_angles.push_back(std::atan2(std::abs(sx - 41.5), 65.5 - sy) * 180 / kPi);
    }
    auto near_count = [](const std::vector<double>& angles, double want, double within) {
        int n = 0;
        for (double a : angles) n += std::abs(a - want) <= within;
        return n;
    };
    for (const auto& [arc, pivot] : {std::pair{10.0, 12.0}, {20.0, 25.0}, {30.0, 38.0}}) {
        // Two hits per angle, taken with the mirror check above, mean one tick on each side.
        EXPECT_EQ(near_count(arc_angles, arc, 1.5), 2) << arc << " degrees on the arc";
        EXPECT_EQ(near_count(pivot_angles, pivot, 2.5), 2) << pivot << " degrees from the pivot";
    }
}

TEST(BankPointer, AntiAliasedOpenTrianglePointingUpOnTheBottomRow) {
    const DibFile& f = hud_bitmap(0x2004);
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_EQ(drawn_box(f), (Box{0, 0, 12, 9}));
    EXPECT_TRUE(mirrors_left_right(f));
    // Counts what is not black, since anti-aliased pixels need not be pure green. Of the 13 pixels
    // in the row, two may be missing.
    EXPECT_GE(count_other(f, {0, 9, 12, 9}, colour::black), 11) << "the base along the bottom row";
    EXPECT_LE(count_other(f, {0, 0, 12, 0}, colour::black), 3) << "the apex alone on the top row";
    EXPECT_EQ(f.at(6, 6), colour::black) << "open";
    EXPECT_EQ(f.at(0, 0), colour::black);
    EXPECT_EQ(f.at(12, 0), colour::black);
}

TEST(SlipIndicator, AntiAliasedTrapezoid15WideAtTheTopAnd25AtTheBottom) {
    const DibFile& f = hud_bitmap(0x2008);
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_TRUE(mirrors_left_right(f));
    const Box top = drawn_box_in(f, {0, 0, 26, 0}), bottom = drawn_box_in(f, {0, 10, 26, 10});
    // Anti-aliasing can widen or narrow a row, so widths from 13 to 17 pass here and from 23 to 27
    // below.
    EXPECT_NEAR(top.x1 - top.x0 + 1, 15, 2) << describe(top);
    EXPECT_NEAR(bottom.x1 - bottom.x0 + 1, 25, 2) << describe(bottom);
    EXPECT_EQ(count_other(f, {7, 3, 19, 7}, colour::black), 0) << "an outline, open inside";
}

TEST(AircraftReference, TwoOutlinedBarsJoinedByAVee) {
    const DibFile& f = hud_bitmap(0x2006);
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_EQ(drawn_box(f), (Box{0, 0, 82, 12}));
    for (const Box& bar : {Box{0, 0, 37, 7}, Box{45, 0, 82, 7}}) {
        const int w = bar.x1 - bar.x0 + 1, h = bar.y1 - bar.y0 + 1;
        // Each corner belongs to two sides, hence the - 4: a bar of 38 x 8 has 76 + 16 - 4 = 88
        // outline pixels. The next check shows that none of the green lies inside.
        EXPECT_EQ(count(f, bar, colour::green), 2 * w + 2 * h - 4) << "outline of " << describe(bar);
        EXPECT_EQ(count(f, {bar.x0 + 1, bar.y0 + 1, bar.x1 - 1, bar.y1 - 1}, colour::green), 0);
    }
    EXPECT_EQ(f.at(41, 12), colour::green) << "the V's tip";
    EXPECT_EQ(count(f, {38, 0, 44, 6}, colour::green), 0) << "open between the bars";
    EXPECT_TRUE(mirrors_left_right(f));
}

TEST(WindArrow, CentreLineWithAnOpenHeadPointingDown) {
    const DibFile& f = hud_bitmap(0x2010);
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_EQ(count(f, {15, 0, 15, 30}, colour::green), 31);
    // Rows 0 to 22 already hold 23 pixels of the centre line, so this total leaves room for
    // nothing else.
    EXPECT_EQ(count_other(f, {0, 0, 30, 22}, colour::black), 23) << "only the line above the head";
    EXPECT_EQ(drawn_box_in(f, {0, 23, 30, 30}).y0, 23);
    EXPECT_TRUE(mirrors_left_right(f));
    // The head widens upwards from its point on the bottom row.
    EXPECT_EQ(count_other(f, {0, 30, 30, 30}, colour::black), 1);
    // The last column minus the first is one less than the width, so the head has to span at least
    // 8 columns here.
    EXPECT_GT(drawn_box_in(f, {0, 23, 30, 23}).x1 - drawn_box_in(f, {0, 23, 30, 23}).x0, 6);
}

TEST(Bugs, SpeedBugPointsLeftAltitudeBugIsItsMirrorImage) {
    const DibFile& speed = hud_bitmap(0x2043);
    const DibFile& altitude = hud_bitmap(0x2076);
    ASSERT_TRUE(speed.error.empty() && altitude.error.empty());
    EXPECT_EQ(speed.at(0, 3), colour::green) << "tip";
    EXPECT_EQ(count_other(speed, {0, 0, 0, 6}, colour::black), 1) << "the tip alone in the left column";
    EXPECT_EQ(speed.at(7, 3), colour::green) << "line to the right edge";
    EXPECT_EQ(count_other(speed, {6, 0, 7, 6}, colour::black), 2) << "the line alone near the edge";
    EXPECT_EQ(speed.at(2, 3), colour::black) << "open";
    // Column 0 of one bug is held against column 7 of the other, so the checks on the speed bug
    // carry over to the altitude bug.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(altitude.at(x, y), speed.at(7 - x, y)) << x << ", " << y;
}

TEST(Glideslope, ScaleRingsAndCentreBar) {
    const DibFile& f = hud_bitmap(0x2078);
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_TRUE(mirrors_top_bottom(f));
    EXPECT_TRUE(mirrors_left_right(f));
    for (int offset : {-31, -16, 16, 31}) {
        // Row 35 is the middle of the 71 rows, which puts the rings at rows 4, 19, 51 and 66.
        const int y = 35 + offset;
        // The search box is two rows taller than the ring at either end, so a larger ring would be
        // noticed. For the outer rings it passes the picture's edge and is clipped.
        EXPECT_EQ(drawn_box_in(f, {0, y - 6, 10, y + 6}), (Box{1, y - 4, 9, y + 4})) << "ring at row " << y;
        EXPECT_EQ(f.at(5, y), colour::black) << "ring at row " << y;
    }
    // The outline of 11 x 5 is 28 pixels, with the corners counted once.
    EXPECT_EQ(count(f, {0, 33, 10, 37}, colour::green), 2 * 11 + 2 * 5 - 4) << "outlined bar";
    EXPECT_EQ(count_other(f, {0, 26, 10, 32}, colour::black), 0);
}

TEST(Glideslope, PointerArrowheadWithItsBaseOnTheLeftEdge) {
    const DibFile& f = hud_bitmap(0x2080);
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_EQ(count(f, {0, 0, 0, 10}, colour::green), 11);
    EXPECT_EQ(f.at(11, 5), colour::green);
    EXPECT_EQ(count_other(f, {11, 0, 11, 10}, colour::black), 1) << "the point alone on the right";
    EXPECT_EQ(f.at(4, 5), colour::black) << "open";
    EXPECT_TRUE(mirrors_top_bottom(f));
}

// The attitude group's sprites are laid out about (383, 171).
TEST(AttitudeSprites, FlightPathVectorRingAndWings) {
    const DibFile& f = hud_bitmap(0x2060);
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_EQ(drawn_box(f), (Box{345, 159, 421, 183})) << "77 x 25 about the centre";
    EXPECT_TRUE(mirrors_left_right(f));
    EXPECT_EQ(f.at(383, 171), colour::black) << "a ring";
    for (int y : {159, 183}) EXPECT_EQ(f.at(383, y), colour::green);
    // The ring is 2 to 3 pixels thick on the centre row.
    const auto runs = runs_in_row(f, 171);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, 371);
    EXPECT_GE(runs[0].second - runs[0].first + 1, 2);
    EXPECT_LE(runs[0].second - runs[0].first + 1, 3);
    // Wings 23 pixels long, 2 thick, level with the ring's bottom.
    for (int y : {182, 183}) EXPECT_EQ(count(f, {345, y, 367, y}, colour::green), 23) << "wing row " << y;
    EXPECT_EQ(count(f, {345, 181, 360, 181}, colour::green), 0) << "wings 2 thick";
    EXPECT_EQ(count(f, {345, 184, 421, 184}, colour::green), 0);
}

TEST(AttitudeSprites, GuidanceCuesAreTheSameThreePixelRing) {
    const DibFile& primary = hud_bitmap(0x2082);
    const DibFile& approach = hud_bitmap(0x2097);
    ASSERT_TRUE(primary.error.empty() && approach.error.empty());
    // With the pixels equal, the measurements below need to be made on one of the two only.
    EXPECT_TRUE(primary.pixels == approach.pixels);
    EXPECT_EQ(drawn_box(primary), (Box{375, 163, 391, 179})) << "17 across about the centre";
    EXPECT_EQ(primary.at(383, 171), colour::black);
    const auto runs = runs_in_row(primary, 171);
    ASSERT_EQ(runs.size(), 2u);
    // Columns 375 to 377 and 389 to 391 are 3 pixels each, with a hole 11 wide between them.
    EXPECT_EQ(runs[0], (std::pair{375, 377}));
    EXPECT_EQ(runs[1], (std::pair{389, 391}));
}

TEST(AttitudeSprites, LocalizerAndGlideslopeReferenceLines) {
    const struct {
        uint32_t id;
        Box line;
    } lines[] = {{0x2091, {383, 124, 385, 218}}, {0x2094, {336, 170, 430, 172}}};
    for (const auto& l : lines) {
        const DibFile& f = hud_bitmap(l.id);
        ASSERT_TRUE(f.error.empty()) << f.error;
        EXPECT_EQ(drawn_box(f), l.line) << std::hex << l.id;
        // A box filled to its full area is a solid bar: both lines are 3 by 95, or 285 green
        // pixels. Together with the box check above, nothing else is drawn in the picture.
        EXPECT_EQ(count(f, l.line, colour::green), (l.line.x1 - l.line.x0 + 1) * (l.line.y1 - l.line.y0 + 1));
    }
}

TEST(UnusedPictures, SmallMarksNearTheCentre) {
    EXPECT_EQ(drawn_box(hud_bitmap(0x2054)), (Box{373, 169, 393, 173})) << "heading bug shape, 21 x 5";
    const Box arrow = drawn_box(hud_bitmap(0x2057));
    EXPECT_EQ(arrow.x1 - arrow.x0 + 1, 7);
    EXPECT_EQ(arrow.y1 - arrow.y0 + 1, 8);
    EXPECT_GT(arrow.y0, 171) << "just below the centre";
    const DibFile& mark = hud_bitmap(0x2051);
    // This mask is measured against the window colour, not the default black, so the box surrounds
    // the part that is not window.
    EXPECT_EQ(drawn_box(mark, colour::window), (Box{196, 160, 208, 181}));
    // The full 13 x 10 area is 130, so these rows must be solid black.
    EXPECT_EQ(count(mark, {196, 172, 208, 181}, colour::black), 130) << "the 13 x 10 notch";
}

TEST(GpsPictures, FaceNeedleDiscAndIndexMark) {
    const Rgb face_colour{12, 12, 12}, text{117, 101, 97}, mark_colour{162, 150, 150};
    const DibFile face = read_dib(gps_bitmap_path("dial_face.bmp"));
    const DibFile needle = read_dib(gps_bitmap_path("bearing_needle.bmp"));
    const DibFile mark = read_dib(gps_bitmap_path("index_mark.bmp"));
    ASSERT_TRUE(face.error.empty() && needle.error.empty() && mark.error.empty());
    // Face: rounded corners see-through, a grey bezel, near-black inside,
    // the letters GPS in the text colour about the middle.
    for (auto [x, y] : {std::pair{0, 0}, {124, 0}, {0, 124}, {124, 124}}) EXPECT_EQ(face.at(x, y), colour::black);
    for (auto [x, y] : {std::pair{62, 0}, {0, 62}, {124, 62}, {62, 124}}) {
        const Rgb p = face.at(x, y);
        // Grey is judged by green and blue each lying within 10 of red: (60, 55, 65) passes and
        // (60, 49, 60) does not.
        EXPECT_TRUE(p.r > 40 && std::abs(p.r - p.g) < 10 && std::abs(p.r - p.b) < 10) << describe(p);
    }
    EXPECT_EQ(face.at(62, 20), face_colour);
    // Starting 10 pixels in keeps the bezel out of the box. Anything that is not the face colour
    // counts as a letter here.
    const Box letters = drawn_box_in(face, {10, 10, 114, 114}, face_colour);
    // Dividing by 2.0 keeps the half pixel: columns 40 and 85 have their middle at 62.5.
    EXPECT_NEAR((letters.x0 + letters.x1) / 2.0, 62, 2);
    EXPECT_NEAR((letters.y0 + letters.y1) / 2.0, 62, 2);
    EXPECT_GT(count(face, letters, text), 40);
    // Needle: a disc 93 across, the bar 5 thick from the centre to the right edge.
    for (int y = 0; y < 93; ++y)
        for (int x = 0; x < 93; ++x) {
            // Column and row 46 are the middle of 93, so the distance runs from the centre pixel.
            const double d = std::hypot(x - 46, y - 46);
            const Rgb p = needle.at(x, y);
            const bool bar = y >= 44 && y <= 48 && x >= 46;
            // Outside the bar, pixels from 46 to 47 away are left unchecked, as the rim falls
            // there. ASSERT stops at the first wrong pixel instead of reporting thousands.
            if (d > 47) {
                ASSERT_EQ(p, colour::black) << x << ", " << y;
            } else if (d < 46 || bar) {
                ASSERT_EQ(p, bar ? text : face_colour) << x << ", " << y;
            }
        }
    // Pixel (0, 46) is exactly 46 from the centre and so escapes the loop; this check makes sure
    // that the disc reaches both edges.
    EXPECT_EQ(count(needle, {0, 46, 92, 46}, colour::black), 0) << "93 across";
    // All 25 pixels of the 5 x 5 area must have the one colour.
    EXPECT_EQ(count(mark, {0, 0, 4, 4}, mark_colour), 25);
}

}  // namespace
