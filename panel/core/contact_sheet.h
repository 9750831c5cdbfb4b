// contact_sheet.h - several frames side by side on one picture, each labelled.
//
//   std::vector<SheetTile> tiles = {{&frame_a, "mode 1"}, {&frame_b, "mode 2"}};
//   Picture sheet = contact_sheet(tiles, /*columns=*/3, /*scale=*/0.5);
#pragma once

#include <string>
#include <vector>

#include "panel/core/picture.h"

struct SheetTile {
    const Picture* picture;
    std::string label;
};

// Tiles scaled by `scale` (area-averaged), `columns` to a row, each with its
// label underneath, on a dark grey ground.
Picture contact_sheet(const std::vector<SheetTile>& tiles, int columns, double scale);

// A picture scaled by `scale` with area averaging.
Picture scaled(const Picture& picture, double scale);

// Writes `text` in white with its top-left at (x, y), `size` pixels per font unit.
void draw_label(const std::string& text, int x, int y, int size, uint32_t colour, Picture* picture);
