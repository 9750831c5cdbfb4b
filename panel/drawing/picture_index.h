// picture_index.h - where a picture's drawn pixels are, so that drawing can
// skip what is see-through.
//
// The gauge pictures are mostly black, which is see-through: a pitch ladder
// strip or a guidance cue texture has well under one pixel in a hundred
// that draws anything. An index, made once per picture when the plan is
// made, lists per row the runs of pixels of interest; the compositor then
// visits only the gauge pixels whose sample can touch them, and draws each
// of those exactly as it draws every pixel without an index.
//
//   index_plan(&plan);      // once, when the plan is made
//   render_frame(plan, ...) // draws with each element's index
//
//   PictureIndex texture = index_picture(picture, PictureIndex::Drawn);
//   for (const PixelRun& r : texture.row(y)) ...   // non-black runs of row y
#pragma once

#include <cstdint>
#include <vector>

#include "panel/drawing/gauge_plan.h"
#include "panel/drawing/picture.h"

struct PixelRun {
    int begin;  // first column
    int end;    // one past the last
};

// Consecutive rows that each hold a pixel of interest, and the columns
// between the leftmost and the rightmost of them.
struct RowBand {
    int first_row, last_row;
    int first_column, last_column;
};

class PictureIndex {
public:
    // What a run collects: the non-black pixels of a picture, or in a mask
    // its window (colour 1,1,1) or its markings (neither black nor window).
    enum Kind { Drawn, MaskWindow, MaskMarkings };

    PictureIndex() = default;
    PictureIndex(const Picture& picture, Kind kind);

    int height() const { return static_cast<int>(row_start_.size()) - 1; }

    struct Runs {
        const PixelRun* first;
        const PixelRun* last;
        const PixelRun* begin() const { return first; }
        const PixelRun* end() const { return last; }
    };
    // The runs of row y, left to right; none outside the picture.
    Runs row(int y) const {
        if (y < 0 || y >= height()) return Runs{nullptr, nullptr};
        const PixelRun* base = runs_.data();
        return Runs{base + row_start_[y], base + row_start_[y + 1]};
    }

    // The bands, top to bottom; rows between bands hold nothing of interest.
    const std::vector<RowBand>& bands() const { return bands_; }

private:
    std::vector<size_t> row_start_;  // runs of row y: runs_[row_start_[y] .. row_start_[y + 1])
    std::vector<PixelRun> runs_;
    std::vector<RowBand> bands_;
};

inline PictureIndex index_picture(const Picture& picture, PictureIndex::Kind kind) {
    return PictureIndex(picture, kind);
}

// Where a bilinear sample reads a drawn texel, for pictures drawn between
// pixels, turned or scaled: a sample whose point less half a pixel is (fx, fy) reads the
// texels at (floor(fx), floor(fy)) and the next in each axis, its first
// taps. reads_drawn(a, b) says whether first taps (a, b) read one.
class SampleReach {
public:
    SampleReach() = default;
    SampleReach(const PictureIndex& drawn, int width);

    bool empty() const { return bits_.empty(); }
    bool reads_drawn(int a, int b) const {
        // First taps from -1 on: a sample reading column or row -1 reads column or row 0 too.
        const unsigned column = static_cast<unsigned>(a + 1), row = static_cast<unsigned>(b + 1);
        if (column >= width_ || row >= height_) return false;
        return bits_[row * words_ + (column >> 5)] >> (column & 31) & 1;
    }

private:
    unsigned width_ = 0, height_ = 0, words_ = 0;  // first-tap columns and rows, 32-bit words per row
    std::vector<uint32_t> bits_;
};

// What the compositor knows of one element's pictures.
struct ElementIndex {
    PictureIndex drawn;     // the picture's non-black pixels
    PictureIndex window;    // its mask's window (empty without a mask)
    PictureIndex markings;  // its mask's fixed markings
    SampleReach reach;      // for the kinds drawn between pixels; empty for static images and icons
};

// Gives every element of the plan that has a picture its index; elements
// that share a picture and mask share the index.
void index_plan(GaugePlan* plan);
