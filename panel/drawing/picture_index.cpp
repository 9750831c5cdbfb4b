// picture_index.cpp - runs of interesting pixels by row, and their bands.
#include "panel/drawing/picture_index.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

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
        row_start_.push_back(runs_.size());

        const Runs here = this->row(y);
        if (here.first == here.last) continue;
        const int left = here.first->begin, right = (here.last - 1)->end - 1;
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

PictureIndex::Runs PictureIndex::row(int y) const {
    if (y < 0 || y >= height()) return Runs{nullptr, nullptr};
    const PixelRun* base = runs_.data();
    return Runs{base + row_start_[y], base + row_start_[y + 1]};
}

void index_plan(GaugePlan* plan) {
    std::map<std::pair<const Picture*, const Picture*>, std::shared_ptr<const ElementIndex>> made;
    for (ElementPlan& e : plan->elements) {
        if (!e.picture) continue;
        std::shared_ptr<const ElementIndex>& index = made[{e.picture, e.mask}];
        if (!index) {
            auto fresh = std::make_shared<ElementIndex>();
            fresh->drawn = PictureIndex(*e.picture, PictureIndex::Drawn);
            if (e.mask) {
                fresh->window = PictureIndex(*e.mask, PictureIndex::MaskWindow);
                fresh->markings = PictureIndex(*e.mask, PictureIndex::MaskMarkings);
            }
            index = std::move(fresh);
        }
        e.index = index;
    }
}
