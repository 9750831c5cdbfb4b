// picture_index.cpp - runs of interesting pixels by row, and their bands.
#include "panel/drawing/picture_index.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "interface/element_kinds.h"

namespace {

constexpr uint32_t kMaskWindowColour = 0x010101;

bool of_interest(uint32_t pixel, PictureIndex::Kind kind) {
    switch (kind) {
        case PictureIndex::Drawn: return pixel != 0;
        case PictureIndex::MaskWindow: return pixel == kMaskWindowColour;
        case PictureIndex::MaskMarkings: return pixel != 0 && pixel != kMaskWindowColour;
    }
    return false;
}

}  // namespace

// One pass from the top: each row's runs are appended to runs_, then the row either extends the
// last band or opens a new one.
PictureIndex::PictureIndex(const Picture& picture, Kind kind) {
    row_start_.push_back(0);
    for (int y = 0; y < picture.height; ++y) {
        const uint32_t* row = &picture.pixels[static_cast<size_t>(y) * picture.width];
        int x = 0;
        while (x < picture.width) {
            while (x < picture.width && !of_interest(row[x], kind)) ++x;
            if (x == picture.width) break;
            const int begin = x;
            while (x < picture.width && of_interest(row[x], kind)) ++x;
            runs_.push_back(PixelRun{begin, x});
        }
        // Pushed for rows without runs too, so that row_start_ ends with height + 1 entries. It
        // must come before row(y), which would otherwise take y for a row outside the picture.
        row_start_.push_back(runs_.size());

        const Runs here = this->row(y);
        if (here.first == here.last) continue;
        const int left = here.first->begin, right = (here.last - 1)->end - 1;
        // Only a directly following row joins the band: runs in rows 3, 4 and 6 give the bands
        // 3..4 and 6..6.
        if (!bands_.empty() && bands_.back().last_row == y - 1) {
            RowBand& b = bands_.back();
            b.last_row = y;
            b.first_column = std::min(b.first_column, left);
            b.last_column = std::max(b.last_column, right);
        } else {
            bands_.push_back(RowBand{y, y, left, right});
        }
    }
}

SampleReach::SampleReach(const PictureIndex& drawn, int width) {
    // First taps -1 .. width - 1, rows alike.
    width_ = static_cast<unsigned>(width + 1);
    height_ = static_cast<unsigned>(drawn.height() + 1);
    // Rounded up to whole words: a picture 100 wide has 101 first-tap columns and takes 4 words a
    // row.
    words_ = (width_ + 31) / 32;
    bits_.assign(static_cast<size_t>(words_) * height_, 0);
    for (int y = 0; y < drawn.height(); ++y) {
        for (const PixelRun& run : drawn.row(y)) {
            // Drawn texel x is read by first taps x - 1 and x: counted from
            // -1, columns run.begin .. run.end; rows y and y + 1 alike.
            for (int r = y; r <= y + 1; ++r) {
                uint32_t* words = &bits_[static_cast<size_t>(r) * words_];
                // run.end is included on purpose: the run 5..8 holds texels 5 to 7, read by first
                // taps 4 to 7, which are stored as columns 5 to 8.
                for (int c = run.begin; c <= run.end; ++c) words[c >> 5] |= 1u << (c & 31);
            }
        }
    }
}

void index_plan(GaugePlan* plan) {
    std::map<std::pair<const Picture*, const Picture*>, std::shared_ptr<ElementIndex>> made;
    for (ElementPlan& e : plan->elements) {
        if (!e.picture) continue;
        // Pictures are matched by address, not content, and a null mask is part of the key. The
        // reference is to the map's slot, so filling it below serves later elements with the same
        // pair.
        std::shared_ptr<ElementIndex>& index = made[{e.picture, e.mask}];
        if (!index) {
            index = std::make_shared<ElementIndex>();
            index->drawn = PictureIndex(*e.picture, PictureIndex::Drawn);
            if (e.mask) {
                index->window = PictureIndex(*e.mask, PictureIndex::MaskWindow);
                index->markings = PictureIndex(*e.mask, PictureIndex::MaskMarkings);
            }
        }
        // Static images and icons sit on whole pixels: copied, never sampled.
        const bool sampled = e.kind != StaticImage && e.kind != Icon;
        // Built when the first sampled element asks for it, which may come after an icon sharing
        // this index; the icon's element then holds the reach too, through the same pointer.
        if (sampled && index->reach.empty()) index->reach = SampleReach(index->drawn, e.picture->width);
        e.index = index;
    }
}
