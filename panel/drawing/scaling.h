// scaling.h - pictures and texts at another size than their own.
//
// resample() maps a whole picture onto a picture of another size, pixel
// centres to pixel centres: bilinear where it grows, a box filter (each
// target pixel the average of the source area it covers) where it shrinks,
// each axis on its own. At the same size it copies.
//
// ScaledTextRasterizer renders each text for its box scaled by a factor,
// so that the font height chosen for the box scales with it.
#pragma once

#include <memory>
#include <string>

#include "panel/drawing/picture.h"
#include "panel/drawing/text_style.h"

Picture resample(const Picture& source, int width, int height);
Coverage resample_coverage(const Coverage& source, int width, int height);

// Rows [first, end) of `big`, a region of `target` at (x, y) m times
// larger: each target pixel repeated m x m times (black outside the
// target); m = 1 copies the region's rows.
void enlarge_rows(const Picture& target, int x, int y, int m, int first, int end, Picture* big);
// Region rows [first, end) of `big` (m times larger) put back into the
// target at (x, y): each m x m block averaged into its target pixel
// (pixels outside the target are skipped); m = 1 copies them.
void shrink_rows(const Picture& big, int m, int x, int y, int first, int end, Picture* target);

class ScaledTextRasterizer : public TextRasterizer {
public:
    ScaledTextRasterizer(TextRasterizer* inner, double scale_x, double scale_y)
        : inner_(inner), scale_x_(scale_x), scale_y_(scale_y) {}
    void set_scale(double scale_x, double scale_y) {
        scale_x_ = scale_x;
        scale_y_ = scale_y;
    }
    std::shared_ptr<const Coverage> render(const TextStyle& style, const std::string& text) override;

private:
    TextRasterizer* inner_;
    double scale_x_, scale_y_;
};
