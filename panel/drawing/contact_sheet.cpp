// contact_sheet.cpp - tile layout, area-averaged scaling and stb_easy_font labels.
#include "panel/drawing/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define STB_EASY_FONT_IMPLEMENTATION
#include <stb/stb_easy_font.h>

namespace {

// Lays pictures out in a grid on one sheet with a label under each, and resizes pictures by
// averaging. scaled_size gives a tile's size, lay_out_sheet turns such sizes into a grid checked
// against the picture limits, and contact_sheet then fills a sheet from that grid. scaled takes
// its size from scaled_size too, so a picture it makes matches the size a layout was given.
// tile_origin turns an index into a corner, and draw_label writes the text when the caller passes
// no painter.
constexpr int kGap = 12;
constexpr int kLabelSize = 2;
// Seven font units come to 14 pixels, with 8 spare: contact_sheet starts the text 6 below the
// tile, leaving 2 under it.
constexpr int kLabelHeight = 7 * kLabelSize + 8;
const uint32_t kSheetGround = rgb(40, 40, 44);
const uint32_t kLabelColour = rgb(230, 230, 230);

// Fills [x0, x1) x [y0, y1) clipped to the picture, so a label running over an edge is cut there.
// An empty or reversed rectangle draws nothing.
void fill_rect(Picture* p, int x0, int y0, int x1, int y1, uint32_t colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, p->width);
    y1 = std::min(y1, p->height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) p->at(x, y) = colour;
}

}  // namespace

bool scaled_size(PictureSize size, double scale, PictureSize* out, std::string* why) {
    // Halves round away from zero: 5 pixels at 0.5 become 3. A side that would round to 0 stays 1.
    const double w = std::max(1.0, std::round(size.width * scale));
    const double h = std::max(1.0, std::round(size.height * scale));
    // Bounded as doubles first, so that a wild scale cannot overflow the conversion.
    const double bound = 1e15;
    if (!picture_size_ok(static_cast<int64_t>(std::min(w, bound)), static_cast<int64_t>(std::min(h, bound)), why)) {
        char by[32];
        std::snprintf(by, sizeof by, "%g", scale);
        *why = "scaled by " + std::string(by) + ", " + *why;
        return false;
    }
    *out = PictureSize{static_cast<int>(w), static_cast<int>(h)};
    return true;
}

bool lay_out_sheet(const std::vector<PictureSize>& tiles, int columns, SheetLayout* out, std::string* why) {
    SheetLayout l;
    const int64_t count = static_cast<int64_t>(tiles.size());
    // With no tiles the clamp's upper bound would fall below its lower one, which std::clamp does
    // not allow, hence the separate case.
    l.columns = count == 0 ? 1 : static_cast<int>(std::clamp<int64_t>(columns, 1, count));
    // Rounds up so that a part-filled last row counts: 7 tiles in 3 columns give (7 + 2) / 3 = 3
    // rows.
    const int64_t rows = count == 0 ? 0 : (count + l.columns - 1) / l.columns;
    for (const PictureSize& t : tiles) {
        l.tile_width = std::max(l.tile_width, t.width);
        l.tile_height = std::max(l.tile_height, t.height);
    }
    const int64_t cell_w = int64_t{l.tile_width} + kGap, cell_h = int64_t{l.tile_height} + kLabelHeight + kGap;
    // Each cell carries the gap after it, and the extra gap is the left or top margin: two tiles
    // 100 wide need 2 * 112 + 12 = 236.
    const int64_t width = l.columns * cell_w + kGap, height = rows * cell_h + kGap;
    if (!picture_size_ok(width, height, why)) {
        *why = "the sheet of " + std::to_string(count) + " frame" + (count == 1 ? "" : "s") + " in " +
               std::to_string(l.columns) + " column" + (l.columns == 1 ? "" : "s") + ": " + *why;
        return false;
    }
    // Narrowed to int only once the sheet has passed the limits; *out stays untouched on failure.
    l.rows = static_cast<int>(rows);
    l.cell_width = static_cast<int>(cell_w);
    l.cell_height = static_cast<int>(cell_h);
    l.width = static_cast<int>(width);
    l.height = static_cast<int>(height);
    *out = l;
    return true;
}

// Counts along a row first, then down. The layout needs at least one column, as lay_out_sheet
// gives, because the index is divided by it.
void tile_origin(const SheetLayout& layout, size_t index, int* x, int* y) {
    *x = kGap + static_cast<int>(index % static_cast<size_t>(layout.columns)) * layout.cell_width;
    *y = kGap + static_cast<int>(index / static_cast<size_t>(layout.columns)) * layout.cell_height;
}

Picture scaled(const Picture& picture, double scale) {
    PictureSize size;
    std::string why;
    if (!scaled_size({picture.width, picture.height}, scale, &size, &why)) throw PictureTooLarge(why);
    const int w = size.width, h = size.height;
    Picture out(w, h);
    const double sx = double(picture.width) / w, sy = double(picture.height) / h;
    for (int y = 0; y < h; ++y) {
        // Each output pixel averages a block of whole source pixels, without fractional weights: 5
        // pixels scaled to 3 split into 0, 1-2 and 3-4. When enlarging, a block could come out
        // empty, so it is widened to one pixel.
        const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
            long r = 0, g = 0, b = 0, n = 0;
            for (int yy = y0; yy < y1 && yy < picture.height; ++yy)
                for (int xx = x0; xx < x1 && xx < picture.width; ++xx) {
                    const uint32_t c = picture.at(xx, yy);
                    r += red_of(c);
                    g += green_of(c);
                    b += blue_of(c);
                    ++n;
                }
            if (n) out.at(x, y) = rgb(int(r / n), int(g / n), int(b / n));
        }
    }
    return out;
}

void draw_label(const std::string& text, int x, int y, int size, uint32_t colour, Picture* picture) {
    // One buffer serves every call, so calls must not overlap on different threads. It holds 1024
    // quads of 64 bytes; quads beyond that are dropped.
    static char buffer[64 * 1024];
    const int quads = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, buffer, sizeof buffer);
    for (int q = 0; q < quads; ++q) {
        const float* v = reinterpret_cast<const float*>(buffer + q * 4 * 16);
        // Four vertices of 16 bytes: x, y, z, colour. The quads are axis-aligned.
        const float x0 = v[0], y0 = v[1], x1 = v[8], y1 = v[9];
        fill_rect(picture, x + static_cast<int>(x0 * size), y + static_cast<int>(y0 * size),
                  x + static_cast<int>(x1 * size), y + static_cast<int>(y1 * size), colour);
    }
}

Picture contact_sheet(const std::vector<SheetTile>& tiles, const SheetLayout& layout, const LabelPainter& paint) {
    Picture sheet(layout.width, layout.height, kSheetGround);
    for (size_t i = 0; i < tiles.size(); ++i) {
        int cx = 0, cy = 0;
        tile_origin(layout, i, &cx, &cy);
        const Picture& p = *tiles[i].picture;
        // A picture larger than the layout's tile is cropped; a smaller one sits at the top left
        // with the ground showing around it.
        const int w = std::min(p.width, layout.tile_width), h = std::min(p.height, layout.tile_height);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) sheet.at(cx + x, cy + y) = p.at(x, y);
        // Measured from the tallest tile, not this one, so the labels of a row line up.
        const int label_y = cy + layout.tile_height + 6;
        if (paint)
            paint(tiles[i].label, cx, label_y, layout.tile_width, &sheet);
        else
            draw_label(tiles[i].label, cx, label_y, kLabelSize, kLabelColour, &sheet);
    }
    return sheet;
}
