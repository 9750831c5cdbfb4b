// lettering_check.cpp - the drawn-or-not comparison against a reference.
#include "lettering_check.h"

namespace {

// Compares region of f with the reference canvas whose (0, 0) is (ox, oy) in f.
::testing::AssertionResult compare(const DibFile& f, const Box& region, const bitmaps::Canvas& reference, int ox,
                                   int oy, const std::function<bool(int, int)>& considered) {
    // Both corners of a Box are inclusive, hence the + 1: x0 = 10 and x1 = 12 give 3 columns.
    const int w = region.x1 - region.x0 + 1, h = region.y1 - region.y0 + 1;
    std::string expected, actual;
    int differences = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int px = region.x0 + x, py = region.y0 + y;
            // A pixel counts as drawn when it differs from the default Rgb, so a letter in the
            // wrong colour still matches. The reference is read even where `considered` leaves the
            // pixel out.
            const bool want = reference.at(px - ox, py - oy) != bitmaps::Rgb{};
            // Testing inside() first keeps at() from being asked for a pixel beyond the picture;
            // such a pixel counts as not drawn.
            const bool have = f.inside(px, py) && f.at(px, py) != Rgb{};
            // An empty function, as drawn_as passes, means that the whole region is compared.
            // Skipped pixels become blanks in both texts so that the columns stay aligned.
            if (considered && !considered(px, py)) {
                expected += ' ';
                actual += ' ';
                continue;
            }
            differences += want != have;
            expected += want ? '#' : '.';
            actual += have ? '#' : '.';
        }
        expected += '\n';
        actual += '\n';
    }
    if (differences == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences << " pixels differ in " << describe(region) << "\nexpected:\n"
                                         << expected << "drawn:\n" << actual;
}

}  // namespace

::testing::AssertionResult drawn_as(const DibFile& f, const Box& region, const Writer& write) {
    bitmaps::Canvas reference(region.x1 - region.x0 + 1, region.y1 - region.y0 + 1);
    write(reference, region.x0, region.y0);
    // The same offset given to the writer is taken off again here: with x0 = 40, picture column 50
    // is column 10 of the reference.
    return compare(f, region, reference, region.x0, region.y0, nullptr);
}

::testing::AssertionResult drawn_in_place_as(const DibFile& f, const Box& region,
                                             const std::function<void(bitmaps::Canvas&)>& write,
                                             const std::function<bool(int, int)>& considered) {
    bitmaps::Canvas reference(f.width, f.height);
    write(reference);
    return compare(f, region, reference, 0, 0, considered);
}
