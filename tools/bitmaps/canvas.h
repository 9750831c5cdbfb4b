// canvas.h - an RGB picture in memory and the drawing primitives the
// bitmap pictures are built from.
//
// Coordinates are pixels from the top-left corner, x right, y down, the row
// order a person sees (the file writer turns it bottom-up). Drawing outside
// the canvas is clipped silently, so a label cut by an edge is simply drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bitmaps {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    friend bool operator!=(Rgb a, Rgb b) { return !(a == b); }
    uint32_t packed() const { return uint32_t(r) << 16 | uint32_t(g) << 8 | b; }
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Rgb fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    Rgb at(int x, int y) const { return pixels_[index(x, y)]; }

    void set(int x, int y, Rgb c) {
        if (contains(x, y)) pixels_[index(x, y)] = c;
    }
    // Inclusive ranges: x0..x1, y0..y1, in either order.
    void fill_rect(int x0, int y0, int x1, int y1, Rgb c);
    void hline(int x0, int x1, int y, Rgb c) { fill_rect(x0, y, x1, y, c); }
    void vline(int x, int y0, int y1, Rgb c) { fill_rect(x, y0, x, y1, c); }
    // The one-pixel outline of the inclusive rectangle.
    void frame_rect(int x0, int y0, int x1, int y1, Rgb c);
    // A straight line between two pixel centres (Bresenham), drawn with a
    // square pen of pen x pen pixels whose top-left follows the line.
    void line(int x0, int y0, int x1, int y1, Rgb c, int pen = 1);
    // Every pixel whose centre lies within the closed ring between the two
    // radii about (cx2/2, cy2/2); centres are given doubled so that half-pixel
    // centres stay exact in integers.
    void ring(int cx2, int cy2, int inner_radius2, int outer_radius2, Rgb c);
    // Copies a block of another canvas to (x, y) here.
    void blit(const Canvas& from, int fx, int fy, int w, int h, int x, int y);
    // Every pixel of colour `from` becomes `to`.
    void replace(Rgb from, Rgb to);

    const std::vector<Rgb>& pixels() const { return pixels_; }

private:
    size_t index(int x, int y) const { return size_t(y) * size_t(width_) + size_t(x); }
    int width_ = 0, height_ = 0;
    std::vector<Rgb> pixels_;
};

}  // namespace bitmaps
