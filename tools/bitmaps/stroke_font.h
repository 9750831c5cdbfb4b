// stroke_font.h - the HUD's lettering: a small vector stroke font, the way a
// symbol generator writes, rasterised as straight pen strokes.
//
// Each glyph is a few polylines on a grid 8 units wide and 12 tall (y down).
// A style scales the grid to a glyph box `height` pixels tall and `width`
// pixels wide, including the square pen of `pen` pixels.
#pragma once

#include <string_view>

#include "canvas.h"

namespace bitmaps {

struct TextStyle {
    int height;       // glyph box height, pixels
    int width;        // glyph box width of a full-width glyph, pixels
    int pen;          // stroke thickness, pixels
    int spacing;      // blank columns between glyphs
    Rgb colour;
};

// Width in pixels of `text` written in `style`.
int text_width(std::string_view text, const TextStyle& style);
// Writes `text` with its box's top-left corner at (x, y).
void draw_text(Canvas& canvas, int x, int y, std::string_view text, const TextStyle& style);
// Writes `text` right-aligned: its last column is x_right.
void draw_text_right(Canvas& canvas, int x_right, int y, std::string_view text, const TextStyle& style);
// Writes `text` centred on pixel (cx, cy), turned `degrees` clockwise about
// it, with a one-pixel stroke. Odd text widths and heights centre exactly.
void draw_text_turned(Canvas& canvas, double cx, double cy, int degrees, std::string_view text,
                      const TextStyle& style);

// Sine and cosine of whole degrees from a fixed series, so that the drawn
// files never depend on the C library's trigonometry.
double sin_degrees(double degrees);
double cos_degrees(double degrees);

}  // namespace bitmaps
