// scaling.cpp - separable resampling, supersampling regions by rows, scaled text boxes.
#include "panel/drawing/scaling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// One source pixel's share in a target pixel; the weights of a target's taps add up to 1, but for
// rounding, so flat areas keep their level.
struct Tap {
    int index;
    float weight;
};
using Taps = std::vector<std::vector<Tap>>;

// For each of `to` target pixels, the source pixels (of `from`) it takes and their weights.
Taps axis_taps(int from, int to) {
    Taps taps(static_cast<size_t>(to));
    const double ratio = double(from) / to;
    for (int i = 0; i < to; ++i) {
        std::vector<Tap>& t = taps[static_cast<size_t>(i)];
        if (to < from) {
            // Box: the source interval [i * ratio, (i + 1) * ratio), by overlap.
            const double lo = i * ratio, hi = (i + 1) * ratio;
            // From 5 pixels to 2 the ratio is 2.5: target 0 takes pixels 0 and 1 at 0.4 each and
            // pixel 2 at 0.2, and target 1 takes the other half of pixel 2 and all of 3 and 4. The
            // test against `from` keeps a rounded-up `hi` from reaching past the last pixel.
            for (int j = static_cast<int>(std::floor(lo)); j < hi && j < from; ++j) {
                const double overlap = std::min(hi, j + 1.0) - std::max(lo, double(j));
                // Drops slivers that exist only through rounding at the interval's ends.
                if (overlap > 1e-12) t.push_back(Tap{j, static_cast<float>(overlap / ratio)});
            }
        } else {
            // Bilinear between the two source centres around the target centre.
            const double c = (i + 0.5) * ratio - 0.5;
            // floor, not a plain cast: c can be negative at the near edge, and truncation towards
            // 0 would make f negative. From 2 to 4 pixels, target 0 has c = -0.25, so j = -1.
            const int j = static_cast<int>(std::floor(c));
            const double f = c - j;
            // Past the outermost source centres both neighbours clamp to the same edge pixel,
            // which then counts in full. In the 2 to 4 case target 0 takes pixel 0 alone, while
            // target 1 (c = 0.25) takes pixels 0 and 1 at 0.75 and 0.25.
            const int a = std::clamp(j, 0, from - 1), b = std::clamp(j + 1, 0, from - 1);
            if (f < 1e-9 || a == b) {
                t.push_back(Tap{f < 1e-9 ? a : b, 1.0f});
            } else {
                t.push_back(Tap{a, static_cast<float>(1 - f)});
                t.push_back(Tap{b, static_cast<float>(f)});
            }
        }
    }
    return taps;
}

// Resamples `channels` interleaved float planes of w x h to width x height.
std::vector<float> resample_planes(const std::vector<float>& in, int channels, int w, int h, int width, int height) {
    // Rows are resampled first, into a picture of the new width and old height, then columns. Each
    // axis's taps are worked out once and shared by all rows or columns.
    const Taps across = axis_taps(w, width), down = axis_taps(h, height);
    std::vector<float> wide(static_cast<size_t>(width) * h * channels, 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < width; ++x)
            for (const Tap& t : across[static_cast<size_t>(x)])
                for (int c = 0; c < channels; ++c)
                    wide[(static_cast<size_t>(y) * width + x) * channels + c] +=
                        t.weight * in[(static_cast<size_t>(y) * w + t.index) * channels + c];
    std::vector<float> out(static_cast<size_t>(width) * height * channels, 0.0f);
    // The taps loop outside the columns, so each pass adds one whole weighted row and reads memory
    // in order.
    for (int y = 0; y < height; ++y)
        for (const Tap& t : down[static_cast<size_t>(y)])
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c)
                    out[(static_cast<size_t>(y) * width + x) * channels + c] +=
                        t.weight * wide[(static_cast<size_t>(t.index) * width + x) * channels + c];
    return out;
}

// Rounds to the nearest level and clamps, as float sums can land slightly outside 0 to 255.
int level(float v) { return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<int>(v + 0.5f); }

}  // namespace

Picture resample(const Picture& source, int width, int height) {
    if (width == source.width && height == source.height) return source;
    Picture out(std::max(width, 0), std::max(height, 0));
    // Must come before the taps are made: a target size of 0 would divide by zero there, and an
    // empty source has no pixel to clamp to.
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return out;
    std::vector<float> planes(source.pixels.size() * 3);
    for (size_t i = 0; i < source.pixels.size(); ++i) {
        planes[i * 3] = static_cast<float>(red_of(source.pixels[i]));
        planes[i * 3 + 1] = static_cast<float>(green_of(source.pixels[i]));
        planes[i * 3 + 2] = static_cast<float>(blue_of(source.pixels[i]));
    }
    const std::vector<float> r = resample_planes(planes, 3, source.width, source.height, width, height);
    for (size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = rgb(level(r[i * 3]), level(r[i * 3 + 1]), level(r[i * 3 + 2]));
    return out;
}

Coverage resample_coverage(const Coverage& source, int width, int height) {
    Coverage out;
    out.width = std::max(width, 0);
    out.height = std::max(height, 0);
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    // An empty source gives zero coverage at the requested size.
    if (source.width <= 0 || source.height <= 0 || out.alpha.empty()) return out;
    const std::vector<float> in(source.alpha.begin(), source.alpha.end());
    const std::vector<float> r = resample_planes(in, 1, source.width, source.height, width, height);
    for (size_t i = 0; i < out.alpha.size(); ++i) out.alpha[i] = static_cast<uint8_t>(level(r[i]));
    return out;
}

// The columns [begin, end) of a width-wide region at x that lie inside the target.
void inside_columns(int x, int width, int target_width, int* begin, int* end) {
    *begin = static_cast<int>(std::clamp<int64_t>(-int64_t{x}, 0, width));
    *end = static_cast<int>(std::clamp<int64_t>(int64_t{target_width} - x, *begin, width));
}

// `first` and `end` count rows of `big`, already enlarged, whereas shrink_rows counts region rows.
// Parts outside the target aren't written, so `big` must come in black for them to be black. Calls
// with separate row ranges write separate rows of `big`.
void enlarge_rows(const Picture& target, int x, int y, int m, int first, int end, Picture* big) {
    const int width = big->width / m;
    first = std::max(first, 0);
    end = std::min(end, big->height);
    if (m == 1) {
        // A copy of the rows' parts inside the target.
        int begin, stop;
        inside_columns(x, width, target.width, &begin, &stop);
        // begin < stop fails when the region lies wholly beside the target, so no row pointer is
        // formed there. A region 10 wide at x = -3 gives begin = 3, so x + begin is column 0.
        for (int by = first; by < end && begin < stop; ++by) {
            const int64_t ty = int64_t{y} + by;
            if (ty < 0 || ty >= target.height) continue;
            const uint32_t* row = &target.pixels[static_cast<size_t>(ty) * target.width + (x + begin)];
            std::copy(row, row + (stop - begin), &big->pixels[static_cast<size_t>(by) * width + begin]);
        }
        return;
    }
    // Each region pixel m times along its row; the columns outside the target stay black.
    int begin, stop;
    inside_columns(x, width, target.width, &begin, &stop);
    for (int by = first; by < end && begin < stop; ++by) {
        // With m = 4, rows 8 to 11 of `big` all read target row y + 2. The sum is 64-bit so that a
        // far-off y can't overflow.
        const int64_t ty = int64_t{y} + by / m;
        if (ty < 0 || ty >= target.height) continue;
        const uint32_t* row = &target.pixels[static_cast<size_t>(ty) * target.width + (x + begin)];
        uint32_t* out = &big->pixels[static_cast<size_t>(by) * big->width + static_cast<size_t>(begin) * m];
        for (int sx = begin; sx < stop; ++sx, out += m) std::fill(out, out + m, row[sx - begin]);
    }
}

// The inverse of enlarge_rows: a region enlarged and shrunk unchanged gives back the same pixels.
// Calls with separate row ranges write separate target rows.
void shrink_rows(const Picture& big, int m, int x, int y, int first, int end, Picture* target) {
    const int width = big.width / m, height = big.height / m;
    first = std::max(first, 0);
    end = std::min(end, height);
    if (m == 1) {
        int begin, stop;
        inside_columns(x, width, target->width, &begin, &stop);
        for (int sy = first; sy < end && begin < stop; ++sy) {
            const int64_t ty = int64_t{y} + sy;
            if (ty < 0 || ty >= target->height) continue;
            const uint32_t* row = &big.pixels[static_cast<size_t>(sy) * width];
            std::copy(row + begin, row + stop, &target->pixels[static_cast<size_t>(ty) * target->width + (x + begin)]);
        }
        return;
    }
    const int area = m * m;
    int begin, stop;
    inside_columns(x, width, target->width, &begin, &stop);
    for (int sy = first; sy < end && begin < stop; ++sy) {
        const int64_t ty = int64_t{y} + sy;
        if (ty < 0 || ty >= target->height) continue;
        uint32_t* out = &target->pixels[static_cast<size_t>(ty) * target->width + (x + begin)];
        for (int sx = begin; sx < stop; ++sx) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < m; ++dy) {
                // Steps by big.width rather than width * m, which differ when big.width isn't a
                // multiple of m; the leftover columns are ignored.
                const uint32_t* block = &big.pixels[static_cast<size_t>(sy * m + dy) * big.width + sx * m];
                for (int dx = 0; dx < m; ++dx) {
                    r += red_of(block[dx]);
                    g += green_of(block[dx]);
                    b += blue_of(block[dx]);
                }
            }
            // Adding half the area rounds to nearest: for m = 2, reds 10, 10, 11 and 11 sum to 42,
            // and (42 + 2) / 4 = 11 where plain division gives 10.
            out[sx - begin] = rgb((r + area / 2) / area, (g + area / 2) / area, (b + area / 2) / area);
        }
    }
}

// Works on a copy, so the caller's style keeps its own box and the other fields pass through
// unscaled. The factors are read at each call, so set_scale() takes effect from the next text. A
// box 101 wide at 1.5 becomes 152, since lround rounds halves away from zero.
std::shared_ptr<const Coverage> ScaledTextRasterizer::render(const TextStyle& style, const std::string& text) {
    TextStyle scaled = style;
    scaled.box_width = static_cast<int>(std::lround(style.box_width * scale_x_));
    scaled.box_height = static_cast<int>(std::lround(style.box_height * scale_y_));
    return inner_->render(scaled, text);
}
