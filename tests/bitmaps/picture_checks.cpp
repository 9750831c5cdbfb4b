// picture_checks.cpp - region queries for the bitmap tests.
#include "picture_checks.h"

#include <algorithm>

// Answers questions about a picture by scanning its pixels row by row. The queries that take a
// region, apart from same_block, first cut it down to the picture through clipped(), so a box may
// reach past an edge. drawn_box hands the whole picture to drawn_box_in, and count_other is worked
// out from count. Nothing is kept between calls.
std::string describe(const Box& b) {
    return "x " + std::to_string(b.x0) + ".." + std::to_string(b.x1) + ", y " + std::to_string(b.y0) + ".." +
           std::to_string(b.y1);
}

namespace {
// A region wholly to the right of the picture comes back inside out: columns 12..15 of a picture
// 10 wide become 12..9, and a loop over them does not run.
Box clipped(const DibFile& f, const Box& r) {
    return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, f.width - 1), std::min(r.y1, f.height - 1)};
}
}  // namespace

int count(const DibFile& f, const Box& region, Rgb c) {
    const Box r = clipped(f, region);
    int n = 0;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) n += f.at(x, y) == c;
    return n;
}

int count_other(const DibFile& f, const Box& region, Rgb c) {
    // The area has to be that of the clipped box; otherwise positions off the picture would count
    // as another colour.
    const Box r = clipped(f, region);
    return (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) - count(f, region, c);
}

Box drawn_box_in(const DibFile& f, const Box& region, Rgb background) {
    const Box r = clipped(f, region);
    // Starts inside out so that the first pixel found sets all four sides. For columns 0..9 it
    // starts as 10..-1, and if nothing is drawn it stays that way, which empty() reports.
    Box b{r.x1 + 1, r.y1 + 1, r.x0 - 1, r.y0 - 1};
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
            if (f.at(x, y) != background) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

Box drawn_box(const DibFile& f, Rgb background) {
    return drawn_box_in(f, {0, 0, f.width - 1, f.height - 1}, background);
}

std::vector<std::pair<int, int>> runs_in_row(const DibFile& f, int y) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < f.width; ++x) {
        if (f.at(x, y) == Rgb{}) continue;
        // A run grows only if it ended at the previous column: drawn pixels at 3, 4 and 7 give {3,
        // 4} and {7, 7}.
        if (!runs.empty() && runs.back().second == x - 1) runs.back().second = x;
        else runs.push_back({x, x});
    }
    return runs;
}

bool same_block(const DibFile& a, int ax, int ay, const DibFile& b, int bx, int by, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (a.at(ax + x, ay + y) != b.at(bx + x, by + y)) return false;
    return true;
}

std::string picture_of(const DibFile& f, const Box& region) {
    const Box r = clipped(f, region);
    std::string s;
    for (int y = r.y0; y <= r.y1; ++y) {
        for (int x = r.x0; x <= r.x1; ++x) s += f.at(x, y) == Rgb{} ? '.' : '#';
        s += '\n';
    }
    return s;
}
