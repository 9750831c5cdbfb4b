// contact_sheet.h - several frames side by side on one picture, each labelled.
//
// The layout is computed first, in 64 bits and against the picture limits
// (picture.h), so that a sheet too large for them is refused before any
// picture is made:
//
//   PictureSize small;
//   if (!scaled_size({frame.width, frame.height}, 0.5, &small, &why)) ...
//   SheetLayout layout;
//   if (!lay_out_sheet({small, small}, /*columns=*/2, &layout, &why)) ...
//   Picture sheet = contact_sheet({{&small_a, "mode 1"}, {&small_b, "mode 2"}}, layout);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "panel/drawing/picture.h"

struct SheetLayout {
    int columns = 0, rows = 0;
    int tile_width = 0, tile_height = 0;  // the largest tile
    int cell_width = 0, cell_height = 0;  // a tile, its label and the gap
    int width = 0, height = 0;            // the sheet
};

// A tile already scaled to its size on the sheet.
struct SheetTile {
    const Picture* picture;
    std::string label;
};

// Draws `text` with its top-left at (x, y), at most `width` pixels wide.
using LabelPainter = std::function<void(const std::string& text, int x, int y, int width, Picture* sheet)>;

// The size of a picture of `size` scaled by `scale` (at least 1 x 1); false
// with *why when it would be beyond the picture limits.
bool scaled_size(PictureSize size, double scale, PictureSize* out, std::string* why);

// The layout of `tiles` (their scaled sizes), `columns` to a row, each with
// its label underneath; false with *why when the sheet would be beyond the
// picture limits.
bool lay_out_sheet(const std::vector<PictureSize>& tiles, int columns, SheetLayout* out, std::string* why);

// The tiles on a dark grey ground as `layout` (made from their sizes) places
// them, labelled by `paint` (default: draw_label in light grey).
Picture contact_sheet(const std::vector<SheetTile>& tiles, const SheetLayout& layout,
                      const LabelPainter& paint = nullptr);

// Where tile `index` of a layout has its top-left corner.
void tile_origin(const SheetLayout& layout, size_t index, int* x, int* y);

// A picture scaled by `scale` with area averaging (its size as scaled_size gives).
Picture scaled(const Picture& picture, double scale);

// Writes ASCII `text` with its top-left at (x, y), `size` pixels per font unit.
void draw_label(const std::string& text, int x, int y, int size, uint32_t colour, Picture* picture);
