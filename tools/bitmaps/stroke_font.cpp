// stroke_font.cpp - glyph strokes and their rasterisation.
#include "stroke_font.h"

#include <cstring>

#include "shapes.h"

namespace bitmaps {
namespace {

constexpr int kGridWidth = 8;
constexpr int kGridHeight = 12;
// Half the stroke width of turned text, pixels.
constexpr double kTurnedHalfWidth = 0.55;

// Strokes as point lists: each point is two hex digits, x then y on the
// grid; spaces separate points and '|' separates polylines.
struct Glyph {
    char ch;
    int grid_width;  // 8 for a full-width glyph
    const char* strokes;
};

constexpr Glyph kGlyphs[] = {
    {'0', 8, "20 60 82 8A 6C 2C 0A 02 20"},
    {'1', 8, "22 40 4C"},
    {'2', 8, "02 20 60 82 84 0C 8C"},
    {'3', 8, "02 20 60 82 84 66 36|66 88 8A 6C 2C 0A"},
    {'4', 8, "6C 60 08 88"},
    {'5', 8, "80 00 05 65 87 8A 6C 2C 0A"},
    {'6', 8, "82 60 20 02 0A 2C 6C 8A 87 65 05"},
    {'7', 8, "00 80 82 3C"},
    {'8', 8, "20 60 82 84 66 26 04 02 20|26 08 0A 2C 6C 8A 88 66"},
    {'9', 8, "0A 2C 6C 8A 82 60 20 02 05 27 87"},
    {'-', 8, "16 76"},
    {'.', 0, "0C 0C"},
    {'_', 8, "0C 8C"},
    {'A', 8, "0C 03 30 50 83 8C|07 87"},
    {'B', 8, "0C 00 60 82 84 66 06|66 88 8A 6C 0C"},
    {'C', 8, "82 60 20 02 0A 2C 6C 8A"},
    {'D', 8, "0C 00 50 83 89 5C 0C"},
    {'E', 8, "80 00 0C 8C|06 66"},
    {'F', 8, "80 00 0C|06 66"},
    {'G', 8, "82 60 20 02 0A 2C 6C 8A 87 57"},
    {'H', 8, "00 0C|80 8C|06 86"},
    {'I', 8, "20 60|40 4C|2C 6C"},
    {'J', 8, "80 8A 6C 2C 0A"},
    {'K', 8, "00 0C|80 07|25 8C"},
    {'L', 8, "00 0C 8C"},
    {'M', 8, "0C 00 46 80 8C"},
    {'N', 8, "0C 00 8C 80"},
    {'O', 8, "20 60 82 8A 6C 2C 0A 02 20"},
    {'P', 8, "0C 00 60 82 84 66 06"},
    {'Q', 8, "20 60 82 8A 6C 2C 0A 02 20|59 8C"},
    {'R', 8, "0C 00 60 82 84 66 06|46 8C"},
    {'S', 8, "82 60 20 02 04 26 66 88 8A 6C 2C 0A"},
    {'T', 8, "00 80|40 4C"},
    {'U', 8, "00 0A 2C 6C 8A 80"},
    {'V', 8, "00 4C 80"},
    {'W', 8, "00 2C 46 6C 80"},
    {'X', 8, "00 8C|80 0C"},
    {'Y', 8, "00 46 80|46 4C"},
    {'Z', 8, "00 80 0C 8C"},
};

const Glyph* find_glyph(char ch) {
    for (const Glyph& g : kGlyphs)
        if (g.ch == ch) return &g;
    return nullptr;
}

int hex_digit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Calls visit(x0, y0, x1, y1) in grid units for every segment of the glyph.
template <class Visit>
void for_each_segment(const Glyph& glyph, Visit visit) {
    const char* p = glyph.strokes;
    bool have_previous = false;
    int px = 0, py = 0;
    while (*p) {
        if (*p == '|') {
            have_previous = false;
            ++p;
        } else if (*p == ' ') {
            ++p;
        } else {
            const int x = hex_digit(p[0]), y = hex_digit(p[1]);
            p += 2;
            if (have_previous) visit(px, py, x, y);
            px = x;
            py = y;
            have_previous = true;
        }
    }
}

// Round-half-up of numerator / denominator for non-negative values.
int scaled(int grid, int span, int grid_span) { return (2 * grid * span + grid_span) / (2 * grid_span); }

int glyph_pixel_width(const Glyph& glyph, const TextStyle& style) {
    return scaled(glyph.grid_width, style.width - style.pen, kGridWidth) + style.pen;
}

}  // namespace

int text_width(std::string_view text, const TextStyle& style) {
    int width = 0;
    for (char ch : text)
        if (const Glyph* g = find_glyph(ch)) width += glyph_pixel_width(*g, style) + style.spacing;
        else width += style.width + style.spacing;  // unknown characters leave a blank
    return text.empty() ? 0 : width - style.spacing;
}

void draw_text(Canvas& canvas, int x, int y, std::string_view text, const TextStyle& style) {
    const int w = style.width - style.pen, h = style.height - style.pen;
    for (char ch : text) {
        const Glyph* g = find_glyph(ch);
        if (!g) {
            x += style.width + style.spacing;
            continue;
        }
        for_each_segment(*g, [&](int gx0, int gy0, int gx1, int gy1) {
            canvas.line(x + scaled(gx0, w, kGridWidth), y + scaled(gy0, h, kGridHeight),
                        x + scaled(gx1, w, kGridWidth), y + scaled(gy1, h, kGridHeight), style.colour,
                        style.pen);
        });
        x += glyph_pixel_width(*g, style) + style.spacing;
    }
}

void draw_text_right(Canvas& canvas, int x_right, int y, std::string_view text, const TextStyle& style) {
    draw_text(canvas, x_right - text_width(text, style) + 1, y, text, style);
}

void draw_text_turned(Canvas& canvas, double cx, double cy, int degrees, std::string_view text,
                      const TextStyle& style) {
    TextStyle thin = style;
    thin.pen = 1;
    const double s = sin_degrees(degrees), c = cos_degrees(degrees);
    const int w = style.width - 1, h = style.height - 1;
    // The glyph points are placed as the upright text would place them, in
    // whole pixels from the text's centre pixel, and then turned; an odd
    // width and height keep that centre on a pixel, so that quarter turns
    // land every stroke on pixel centres.
    int left = -(text_width(text, thin) - 1) / 2;
    const int top = -h / 2;
    for (char ch : text) {
        const Glyph* g = find_glyph(ch);
        if (!g) {
            left += style.width + style.spacing;
            continue;
        }
        auto place = [&](int gx, int gy) {
            const int ux = left + scaled(gx, w, kGridWidth), uy = top + scaled(gy, h, kGridHeight);
            return Point{cx + 0.5 + ux * c - uy * s, cy + 0.5 + ux * s + uy * c};
        };
        for_each_segment(*g, [&](int gx0, int gy0, int gx1, int gy1) {
            stroke_segment(canvas, place(gx0, gy0), place(gx1, gy1), kTurnedHalfWidth, style.colour);
        });
        left += glyph_pixel_width(*g, thin) + style.spacing;
    }
}

double sin_degrees(double degrees) {
    // Fold into -180..180, then a Taylor series, which converges well there.
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    const double x = degrees * 3.14159265358979323846 / 180.0;
    double term = x, sum = x;
    for (int n = 1; n < 20; ++n) {
        term *= -x * x / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double cos_degrees(double degrees) { return sin_degrees(degrees + 90); }

}  // namespace bitmaps
