// contact_sheet.cpp - tile layout, area-averaged scaling and stb_easy_font labels.
#include "panel/core/contact_sheet.h"

#include <algorithm>
#include <cmath>

#define STB_EASY_FONT_IMPLEMENTATION
#include <stb/stb_easy_font.h>

namespace {

// Builds one picture out of many by scaling each source, placing the results in a grid of equal
// cells and writing a label under each. contact_sheet() scales every tile before it makes the
// sheet, because the cell size comes from the largest scaled tile. Labels are drawn straight onto
// the sheet as small filled rectangles, clipped to its edges.
constexpr int kGap = 12;
constexpr int kLabelSize = 2;
constexpr int kLabelHeight = 7 * kLabelSize + 8;
const uint32_t kSheetGround = rgb(40, 40, 44);

void fill_rect(Picture* p, int x0, int y0, int x1, int y1, uint32_t colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, p->width);
    y1 = std::min(y1, p->height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) p->at(x, y) = colour;
}

}  // namespace

// Each output pixel is the mean of the source box it covers. The step is taken from the rounded
// size, not from `scale`, so that the boxes span the whole source: a width of 5 at 0.5 rounds to
// 3, the step is 5 / 3, and the boxes are columns 0, 1 to 2 and 3 to 4.
Picture scaled(const Picture& picture, double scale) {
    const int w = std::max(1, static_cast<int>(std::lround(picture.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(picture.height * scale)));
    Picture out(w, h);
    const double sx = double(picture.width) / w, sy = double(picture.height) / h;
    for (int y = 0; y < h; ++y) {
        // At least one source row, so that enlarging repeats pixels instead of averaging nothing.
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
    static char buffer[64 * 1024];
    const int quads = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, buffer, sizeof buffer);
    for (int q = 0; q < quads; ++q) {
        // Four floats to a vertex: v[8] and v[9] are x and y of the third one, the corner opposite
        // the first.
        const float* v = reinterpret_cast<const float*>(buffer + q * 4 * 16);
        // Four vertices of 16 bytes: x, y, z, colour. The quads are axis-aligned.
        const float x0 = v[0], y0 = v[1], x1 = v[8], y1 = v[9];
        fill_rect(picture, x + static_cast<int>(x0 * size), y + static_cast<int>(y0 * size),
                  x + static_cast<int>(x1 * size), y + static_cast<int>(y1 * size), colour);
    }
}

Picture contact_sheet(const std::vector<SheetTile>& tiles, int columns, double scale) {
    if (tiles.empty()) return Picture(1, 1, kSheetGround);
    columns = std::max(1, std::min(columns, static_cast<int>(tiles.size())));
    std::vector<Picture> small;
    int tile_w = 0, tile_h = 0;
    for (const SheetTile& t : tiles) {
        small.push_back(scaled(*t.picture, scale));
        tile_w = std::max(tile_w, small.back().width);
        tile_h = std::max(tile_h, small.back().height);
    }
    // Rounded up to count a part-filled last row: 7 tiles in 3 columns give (7 + 2) / 3 = 3.
    const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
    const int cell_w = tile_w + kGap, cell_h = tile_h + kLabelHeight + kGap;
    Picture sheet(columns * cell_w + kGap, rows * cell_h + kGap, kSheetGround);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const int cx = kGap + static_cast<int>(i % columns) * cell_w;
        const int cy = kGap + static_cast<int>(i / columns) * cell_h;
        const Picture& p = small[i];
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) sheet.at(cx + x, cy + y) = p.at(x, y);
        // Placed by the tallest tile's height rather than this one's, so that the labels of a row
        // line up.
        draw_label(tiles[i].label, cx, cy + tile_h + 6, kLabelSize, rgb(230, 230, 230), &sheet);
    }
    return sheet;
}
