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
    Runs row(int y) const;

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

// What the compositor knows of one element's pictures.
struct ElementIndex {
    PictureIndex drawn;     // the picture's non-black pixels
    PictureIndex window;    // its mask's window (empty without a mask)
    PictureIndex markings;  // its mask's fixed markings
};

// Gives every element of the plan that has a picture its index; elements
// that share a picture and mask share the index.
void index_plan(GaugePlan* plan);
