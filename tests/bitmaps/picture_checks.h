// picture_checks.h - small questions the bitmap tests ask of a picture:
// which pixels in a region have a colour, the box around the drawn pixels,
// runs along a row, whether two regions are the same.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dib_reader.h"

struct Box {
    int x0, y0, x1, y1;  // inclusive; empty when x0 > x1
    bool empty() const { return x0 > x1; }
    friend bool operator==(const Box& a, const Box& b) {
        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
    }
};
std::string describe(const Box& b);

// Pixels of colour c (or, with `other`, of any colour but c) in the box.
int count(const DibFile& f, const Box& region, Rgb c);
int count_other(const DibFile& f, const Box& region, Rgb c);
// The smallest box holding every pixel in `region` that is not `background`.
Box drawn_box(const DibFile& f, Rgb background = {0, 0, 0});
Box drawn_box_in(const DibFile& f, const Box& region, Rgb background = {0, 0, 0});
// Runs of pixels that are not black along row y: [first, last] pairs.
std::vector<std::pair<int, int>> runs_in_row(const DibFile& f, int y);
// Whether the w x h block at (ax, ay) in a equals the one at (bx, by) in b.
bool same_block(const DibFile& a, int ax, int ay, const DibFile& b, int bx, int by, int w, int h);
// The block as text, one line a row ('#' drawn, '.' black), for messages.
std::string picture_of(const DibFile& f, const Box& region);
