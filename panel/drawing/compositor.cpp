// compositor.cpp - element drawing by kind, bilinear sampling, masks, texts,
// gauges drawn at any size.
#include "panel/drawing/compositor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "interface/element.h"
#include "interface/element_kinds.h"
#include "panel/drawing/picture_index.h"
#include "panel/drawing/scaling.h"
#include "panel/drawing/scene.h"

namespace {

constexpr uint32_t kMaskWindow = 0x010101;

struct Rect {
    int x0, y0, x1, y1;
};

// The frame rows this thread draws: all of them, or one band of a gauge
// drawn on several threads (GaugeDrawing::draw_rows). Every drawing loop
// clips through clip() or clip_box(), so no pixel outside the band is
// written; each pixel is drawn as it would be in a whole drawing.
thread_local int band_first_row = 0;
thread_local int band_end_row = std::numeric_limits<int>::max();

Rect clip(Rect r, const Picture& frame) {
    return Rect{std::max(r.x0, 0), std::max({r.y0, 0, band_first_row}), std::min(r.x1, frame.width),
                std::min({r.y1, frame.height, band_end_row})};
}

// The box of `width` x `height` at (x, y), clipped to the frame. Its far
// corner is found in 64 bits: record positions may lie anywhere in the
// 32-bit range.
Rect clip_box(int x, int y, int width, int height, const Picture& frame) {
    const auto end = [](int start, int length, int limit) {
        return static_cast<int>(std::min<int64_t>(int64_t{start} + length, limit));
    };
    return Rect{std::max(x, 0), std::max({y, 0, band_first_row}), end(x, width, frame.width),
                std::min(end(y, height, frame.height), band_end_row)};
}

// Limits this thread's drawing to frame rows [first, end) while it lives.
class BandRows {
public:
    BandRows(int first, int end) {
        band_first_row = first;
        band_end_row = end;
    }
    ~BandRows() {
        band_first_row = 0;
        band_end_row = std::numeric_limits<int>::max();
    }
    BandRows(const BandRows&) = delete;
    BandRows& operator=(const BandRows&) = delete;
};

// The gauge rectangle that the picture can cover under the map.
Rect covered(const Picture& picture, const GaugeToPicture& map) {
    // Invert the map to send the picture's corners to the gauge.
    const double det = map.xx * map.yy - map.xy * map.yx;
    if (det == 0 || !std::isfinite(det)) return Rect{0, 0, 0, 0};
    double lo_x = 1e18, lo_y = 1e18, hi_x = -1e18, hi_y = -1e18;
    const double corners[4][2] = {{0, 0}, {double(picture.width), 0}, {0, double(picture.height)},
                                  {double(picture.width), double(picture.height)}};
    for (const auto& c : corners) {
        const double px = c[0] - map.x0, py = c[1] - map.y0;
        const double gx = (map.yy * px - map.xy * py) / det;
        const double gy = (-map.yx * px + map.xx * py) / det;
        lo_x = std::min(lo_x, gx);
        lo_y = std::min(lo_y, gy);
        hi_x = std::max(hi_x, gx);
        hi_y = std::max(hi_y, gy);
    }
    if (!(hi_x > lo_x) || !(hi_y > lo_y) || lo_x < -1e7 || lo_y < -1e7 || hi_x > 1e7 || hi_y > 1e7)
        return Rect{0, 0, 0, 0};
    return Rect{static_cast<int>(std::floor(lo_x)) - 1, static_cast<int>(std::floor(lo_y)) - 1,
                static_cast<int>(std::ceil(hi_x)) + 1, static_cast<int>(std::ceil(hi_y)) + 1};
}

uint32_t texel(const Picture& p, int x, int y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return 0;
    return p.at(x, y);
}

// A bilinear sample in fixed point, black taps transparent: across each
// row of taps by 8-bit fractions of a pixel (halved, to stay within 16
// bits), then down the same way; a drawn tap counts 128 towards the
// covered weight `alpha` (kWhole for all four), a black one nothing, and
// the colour sums are premultiplied by it. The SSE2 form and the plain one
// give the same numbers.
constexpr uint32_t kWhole = 1u << 16;

struct Sample {
    uint32_t r, g, b, alpha;
};

#if defined(__SSE2__)
Sample bilinear(const uint32_t taps[4], uint32_t wx, uint32_t wy) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps));
    // A drawn tap's fourth byte becomes 128: its weight gathers there.
    const __m128i drawn = _mm_andnot_si128(_mm_cmpeq_epi32(t, _mm_setzero_si128()), _mm_set1_epi32(0x80000000));
    t = _mm_or_si128(t, drawn);
    // Bytes of the taps of each row side by side, channel by channel: b0 b1 g0 g1 r0 r1 a0 a1, then row two.
    const __m128i next = _mm_srli_si128(t, 4);
    const __m128i pairs = _mm_unpacklo_epi64(_mm_unpacklo_epi8(t, next), _mm_unpackhi_epi8(t, next));
    const __m128i zero = _mm_setzero_si128();
    const __m128i across = _mm_set1_epi32(static_cast<int>(wx << 16 | (256 - wx)));
    const __m128i top = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), across), 1);
    const __m128i bottom = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), across), 1);
    // Top and bottom of each channel side by side, then down.
    const __m128i packed = _mm_packs_epi32(top, bottom);
    const __m128i down = _mm_set1_epi32(static_cast<int>(wy << 16 | (256 - wy)));
    const __m128i sums = _mm_madd_epi16(_mm_unpacklo_epi16(packed, _mm_srli_si128(packed, 8)), down);
    alignas(16) uint32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), sums);
    return Sample{v[2] * 2, v[1] * 2, v[0] * 2, v[3] >> 6};
}
#else
Sample bilinear(const uint32_t taps[4], uint32_t wx, uint32_t wy) {
    const auto lerp = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        const uint32_t top = (a * (256 - wx) + b * wx) >> 1, bottom = (c * (256 - wx) + d * wx) >> 1;
        return top * (256 - wy) + bottom * wy;
    };
    const auto channel = [&](int shift) {
        return lerp(taps[0] >> shift & 0xFF, taps[1] >> shift & 0xFF, taps[2] >> shift & 0xFF, taps[3] >> shift & 0xFF);
    };
    const auto drawn = [&](int i) { return taps[i] != 0 ? 128u : 0u; };
    return Sample{channel(16) * 2, channel(8) * 2, channel(0) * 2, lerp(drawn(0), drawn(1), drawn(2), drawn(3)) >> 6};
}
#endif

// Inlined: called for every pixel a picture may cover, most of them outside its drawn texels.
__attribute__((always_inline)) inline bool sample(const Picture& p, double px, double py, Sample* out) {
    const double fx = px - 0.5, fy = py - 0.5;
    // Written so that a NaN point (from a NaN value) fails too.
    if (!(fx >= -2 && fy >= -2 && fx <= p.width + 1 && fy <= p.height + 1)) return false;
    // The point in 256ths of a pixel, floored by truncation (the range test keeps it small).
    const double sx = fx * 256, sy = fy * 256;
    int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
    if (sx < ix) --ix;
    if (sy < iy) --iy;
    const int x = ix >> 8, y = iy >> 8;  // an arithmetic shift: the floor
    uint32_t taps[4];
    if (x >= 0 && y >= 0 && x + 1 < p.width && y + 1 < p.height) {
        // All four inside the picture: no test per tap.
        const uint32_t* top = &p.pixels[static_cast<size_t>(y) * p.width + x];
        taps[0] = top[0];
        taps[1] = top[1];
        taps[2] = top[p.width];
        taps[3] = top[p.width + 1];
    } else {
        taps[0] = texel(p, x, y);
        taps[1] = texel(p, x + 1, y);
        taps[2] = texel(p, x, y + 1);
        taps[3] = texel(p, x + 1, y + 1);
    }
    if ((taps[0] | taps[1] | taps[2] | taps[3]) == 0) return false;
    *out = bilinear(taps, static_cast<uint32_t>(ix) & 255, static_cast<uint32_t>(iy) & 255);
    return out->alpha != 0;
}

// The sample over *dst, rounded to the nearest level.
void blend(uint32_t* dst, const Sample& s) {
    constexpr uint32_t kHalf = kWhole / 2;
    if (s.alpha == kWhole) {
        *dst = rgb(static_cast<int>((s.r + kHalf) >> 16), static_cast<int>((s.g + kHalf) >> 16),
                   static_cast<int>((s.b + kHalf) >> 16));
        return;
    }
    const uint32_t rest = kWhole - s.alpha, under = *dst;
    *dst = rgb(static_cast<int>((s.r + (under >> 16 & 0xFF) * rest + kHalf) >> 16),
               static_cast<int>((s.g + (under >> 8 & 0xFF) * rest + kHalf) >> 16),
               static_cast<int>((s.b + (under & 0xFF) * rest + kHalf) >> 16));
}

int channel(double over, double under, double alpha) {
    const double v = over + under * (1 - alpha);
    return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<int>(v + 0.5);
}

// Premultiplied colour sums over *dst, for texts and masked pictures drawn at another scale.
void blend(uint32_t* dst, const double rgb_in[3], double alpha) {
    if (alpha >= 1 - 1e-9) {
        *dst = rgb(channel(rgb_in[0], 0, 1), channel(rgb_in[1], 0, 1), channel(rgb_in[2], 0, 1));
        return;
    }
    *dst = rgb(channel(rgb_in[0], red_of(*dst), alpha), channel(rgb_in[1], green_of(*dst), alpha),
               channel(rgb_in[2], blue_of(*dst), alpha));
}

// Whether the map only moves the picture by whole pixels (then every
// sample falls on a pixel centre and the picture is copied as it is).
bool whole_pixel_shift(const GaugeToPicture& m, int* dx, int* dy) {
    if (m.xx != 1 || m.xy != 0 || m.yx != 0 || m.yy != 1) return false;
    if (!(std::fabs(m.x0) < 1e9 && std::fabs(m.y0) < 1e9)) return false;
    if (m.x0 != std::floor(m.x0) || m.y0 != std::floor(m.y0)) return false;
    *dx = static_cast<int>(m.x0);
    *dy = static_cast<int>(m.y0);
    return true;
}

// Gauge pixel (gx, gy) of a picture drawn through the map, where no mask hides it.
__attribute__((always_inline)) inline void draw_sampled(const Picture& picture, const GaugeToPicture& map, int gx,
                                                        int gy, Picture* frame) {
    double px, py;
    map.apply(gx + 0.5, gy + 0.5, &px, &py);
    Sample s;
    if (sample(picture, px, py, &s)) blend(&frame->at(gx, gy), s);
}

// Drawing with the element's index visits only the gauge pixels that can
// change: the mask's markings, and the pixels whose sample can touch a
// drawn (non-black) texel. Each is drawn by draw_sampled, as without the
// index; the others would sample only black and are left as they are. A
// map that moves the picture by whole pixels copies its drawn texels, which
// is what the bilinear sample gives there.

// The gauge columns [begin, end) of one row that need drawing.
using Spans = std::vector<PixelRun>;

// Beyond these, rounding in the sample point could reach further than the
// margins below allow for; such maps are drawn pixel by pixel.
bool ordinary_map(const GaugeToPicture& m) {
    const double scales[4] = {m.xx, m.xy, m.yx, m.yy};
    for (double v : scales)
        if (!(std::fabs(v) <= 1e3)) return false;
    return std::fabs(m.x0) <= 1e6 && std::fabs(m.y0) <= 1e6;
}

// The columns g of [lo_g, hi_g) at which k * (g + 0.5) + c lies in [lo, hi),
// widened by a pixel on each side.
PixelRun columns_where(double k, double c, double lo, double hi, int lo_g, int hi_g) {
    if (k == 0) return lo <= c && c < hi ? PixelRun{lo_g, hi_g} : PixelRun{lo_g, lo_g};
    double a = (lo - c) / k - 0.5, b = (hi - c) / k - 0.5;
    if (a > b) std::swap(a, b);
    const auto column = [&](double g) {
        if (!(g >= lo_g)) return lo_g;
        if (!(g <= hi_g)) return hi_g;
        return static_cast<int>(g);
    };
    return PixelRun{std::max(column(a) - 1, lo_g), std::min(column(b) + 2, hi_g)};
}

// Sorts and joins overlapping spans.
void merge(Spans* spans) {
    std::sort(spans->begin(), spans->end(), [](const PixelRun& l, const PixelRun& r) { return l.begin < r.begin; });
    size_t out = 0;
    for (const PixelRun& s : *spans) {
        if (s.begin >= s.end) continue;
        if (out > 0 && s.begin <= (*spans)[out - 1].end)
            (*spans)[out - 1].end = std::max((*spans)[out - 1].end, s.end);
        else
            (*spans)[out++] = s;
    }
    spans->resize(out);
}

// The columns of gauge row gy in [x0, x1) whose sample can touch a drawn texel.
void sampled_spans(const PictureIndex& drawn, const GaugeToPicture& m, int gy, int x0, int x1, Spans* out) {
    out->clear();
    const double cy = gy + 0.5;
    // The sample point less half a pixel: its floor is the first tap.
    const double cx_row = m.xy * cy + m.x0 - 0.5, cy_row = m.yy * cy + m.y0 - 0.5;
    const double fy_a = m.yx * (x0 + 0.5) + cy_row, fy_b = m.yx * (x1 - 0.5) + cy_row;
    const double fy_lo = std::min(fy_a, fy_b), fy_hi = std::max(fy_a, fy_b);
    // A sample with first tap row t reads rows t and t + 1, columns alike;
    // a texel margin on each side covers rounding.
    for (const RowBand& b : drawn.bands()) {
        if (b.last_row + 2 < fy_lo) continue;
        if (b.first_row - 2 > fy_hi) break;
        const PixelRun rows = columns_where(m.yx, cy_row, b.first_row - 2, b.last_row + 2, x0, x1);
        const PixelRun cols = columns_where(m.xx, cx_row, b.first_column - 2, b.last_column + 2, x0, x1);
        const PixelRun both{std::max(rows.begin, cols.begin), std::min(rows.end, cols.end)};
        if (both.begin < both.end) out->push_back(both);
    }
    merge(out);
}

// A map that moves the picture without turning or scaling it, by any
// amount: each sample reads two rows and two columns of texels.
bool plain_shift(const GaugeToPicture& m) { return m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0; }

// For a plain shift: the columns of gauge row gy in [x0, x1) whose sample
// reads a drawn texel, from the runs of the two texel rows it reads.
void shifted_spans(const PictureIndex& drawn, const GaugeToPicture& m, int gy, int x0, int x1, Spans* out) {
    out->clear();
    // The sample point less half a pixel is (gx + m.x0, gy + m.y0): its
    // floor is the first tap, the second lies one texel right and down.
    const double fy = gy + m.y0;  // within the int range: an ordinary map
    const int row = static_cast<int>(fy) - (fy < static_cast<int>(fy) ? 1 : 0);
    for (int r = row - 1; r <= row + 1; ++r) {  // a texel row of margin for rounding
        for (const PixelRun& run : drawn.row(r)) {
            // Columns whose taps floor(gx + x0) or the one after fall in the run.
            const double first = run.begin - 2 - m.x0, last = run.end + 2 - m.x0;
            const int begin = first <= x0 ? x0 : first >= x1 ? x1 : static_cast<int>(first);  // at or below
            const int end = last >= x1 ? x1 : last <= x0 ? x0 : static_cast<int>(last) + 1;  // above
            if (begin < end) out->push_back(PixelRun{begin, end});
        }
    }
    merge(out);
}

// `spans` less what lies outside `window` (the runs of one mask row, shifted by `shift`).
void keep_within(const PictureIndex::Runs& window, int shift, Spans* spans, Spans* scratch) {
    scratch->clear();
    const PixelRun* w = window.begin();
    for (const PixelRun& s : *spans) {
        while (w != window.end() && w->end + shift <= s.begin) ++w;
        for (const PixelRun* v = w; v != window.end() && v->begin + shift < s.end; ++v) {
            const PixelRun both{std::max(s.begin, v->begin + shift), std::min(s.end, v->end + shift)};
            if (both.begin < both.end) scratch->push_back(both);
        }
    }
    spans->swap(*scratch);
}

// Draws the pixels of span s of gauge row gy (within the mask's window,
// where there is one) whose sample may read a drawn texel, as draw_mapped
// draws them. The sample point is stepped along the
// row in 16.16 fixed point from an exact start every kStretch pixels, so
// that it is off by less than kSlack; where the point is that close to no
// texel boundary, its first taps are known and SampleReach says whether
// they read anything; elsewhere the pixel is drawn as ever. The span is
// first cut to where the point lies near the picture.
void draw_within_reach(const Picture& picture, const SampleReach& reach, const GaugeToPicture& m, const PixelRun& s,
                       int gy, Picture* frame) {
    constexpr double kOne = 65536;
    constexpr int kStretch = 256;
    constexpr int32_t kSlack = 256;  // 1/256 of a texel: kStretch steps of at most half a unit, and the start's rounding
    const double cy = gy + 0.5;
    // The sample point less half a pixel at gauge column g is (m.xx * (g + 0.5) + cx, m.yx * (g + 0.5) + cy_row).
    const double cx = m.xy * cy + m.x0 - 0.5, cy_row = m.yy * cy + m.y0 - 0.5;
    const PixelRun across = columns_where(m.xx, cx, -3, picture.width + 3, s.begin, s.end);
    const PixelRun down = columns_where(m.yx, cy_row, -3, picture.height + 3, s.begin, s.end);
    const int begin = std::max(across.begin, down.begin), end = std::min(across.end, down.end);
    // To the nearest unit; only for figures within kFar texels, which cannot overflow.
    constexpr double kFar = 30000;
    const auto units = [](double v) {
        const double r = v * kOne + 0.5;
        const int32_t t = static_cast<int32_t>(r);
        return t - (r < t ? 1 : 0);
    };
    const auto near = [](double v) { return std::fabs(v) < kFar; };
    for (int start = begin; start < end; start += kStretch) {
        const int stop = std::min(end, start + kStretch);
        const double first_x = m.xx * (start + 0.5) + cx, first_y = m.yx * (start + 0.5) + cy_row;
        const double last_x = m.xx * (stop - 0.5) + cx, last_y = m.yx * (stop - 0.5) + cy_row;
        if (!(near(first_x) && near(first_y) && near(last_x) && near(last_y) && near(m.xx) && near(m.yx))) {
            // The cut's pixel of margin can lie far from the picture: sampled as ever.
            for (int gx = start; gx < stop; ++gx) draw_sampled(picture, m, gx, gy, frame);
            continue;
        }
        int32_t fx = units(first_x), fy = units(first_y);
        const int32_t step_x = units(m.xx), step_y = units(m.yx);
        for (int gx = start; gx < stop; ++gx, fx += step_x, fy += step_y) {
            const int a = (fx - kSlack) >> 16, b = (fy - kSlack) >> 16;
            const bool known = a == (fx + kSlack) >> 16 && b == (fy + kSlack) >> 16;
            if (known && !reach.reads_drawn(a, b)) continue;
            draw_sampled(picture, m, gx, gy, frame);
        }
    }
}

// The span lists of one frame's drawing, kept from element to element so
// that drawing does not allocate for each.
struct Scratch {
    Spans spans, kept;
};

void draw_indexed(const Picture& picture, const ElementIndex& index, const GaugeToPicture& map, const Picture* mask,
                  int mask_x, int mask_y, Scratch* scratch, Picture* frame) {
    if (!ordinary_map(map)) {
        draw_mapped(picture, map, mask, mask_x, mask_y, frame);
        return;
    }
    const Rect r = mask ? clip_box(mask_x, mask_y, mask->width, mask->height, *frame) : clip(covered(picture, map), *frame);
    int dx = 0, dy = 0;
    const bool shift = whole_pixel_shift(map, &dx, &dy);
    Spans& spans = scratch->spans;
    for (int gy = r.y0; gy < r.y1; ++gy) {
        if (mask)
            for (const PixelRun& run : index.markings.row(gy - mask_y))
                for (int gx = std::max(run.begin + mask_x, r.x0); gx < std::min(run.end + mask_x, r.x1); ++gx)
                    frame->at(gx, gy) = mask->at(gx - mask_x, gy - mask_y);
        spans.clear();
        if (shift) {
            for (const PixelRun& run : index.drawn.row(gy + dy)) {
                const PixelRun within{std::max(run.begin - dx, r.x0), std::min(run.end - dx, r.x1)};
                if (within.begin < within.end) spans.push_back(within);
            }
        } else if (plain_shift(map)) {
            shifted_spans(index.drawn, map, gy, r.x0, r.x1, &spans);
        } else {
            sampled_spans(index.drawn, map, gy, r.x0, r.x1, &spans);
        }
        if (mask) keep_within(index.window.row(gy - mask_y), mask_x, &spans, &scratch->kept);
        const bool reach = !shift && !index.reach.empty();
        for (const PixelRun& s : spans) {
            if (shift) {
                // Every texel of a drawn run is non-black: the run is copied as it is.
                const uint32_t* src = &picture.pixels[static_cast<size_t>(gy + dy) * picture.width];
                uint32_t* dst = &frame->pixels[static_cast<size_t>(gy) * frame->width];
                std::copy(src + s.begin + dx, src + s.end + dx, dst + s.begin);
            } else if (reach) {
                draw_within_reach(picture, index.reach, map, s, gy, frame);
            } else {
                // The spans lie within the mask's window: no pixel of theirs is hidden or marked.
                for (int gx = s.begin; gx < s.end; ++gx) draw_sampled(picture, map, gx, gy, frame);
            }
        }
    }
}

}  // namespace

void draw_mapped(const Picture& picture, const GaugeToPicture& map, const Picture* mask, int mask_x, int mask_y,
                 Picture* frame) {
    const Rect r = mask ? clip_box(mask_x, mask_y, mask->width, mask->height, *frame) : clip(covered(picture, map), *frame);
    int dx = 0, dy = 0;
    const bool copy = whole_pixel_shift(map, &dx, &dy);
    for (int gy = r.y0; gy < r.y1; ++gy) {
        for (int gx = r.x0; gx < r.x1; ++gx) {
            uint32_t* dst = &frame->at(gx, gy);
            if (mask) {
                const uint32_t m = mask->at(gx - mask_x, gy - mask_y);
                if (m == 0) continue;
                if (m != kMaskWindow) {
                    *dst = m;
                    continue;
                }
            }
            if (copy) {
                const int64_t px = int64_t{gx} + dx, py = int64_t{gy} + dy;
                if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                const uint32_t c = picture.at(static_cast<int>(px), static_cast<int>(py));
                if (c != 0) *dst = c;
                continue;
            }
            draw_sampled(picture, map, gx, gy, frame);
        }
    }
}

void draw_text(const Coverage& text, uint32_t colour, int x, int y, Picture* frame) {
    const Rect r = clip_box(x, y, text.width, text.height, *frame);
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return;  // nothing of it in the frame (or an empty text)
    const uint32_t c[3] = {uint32_t(red_of(colour)), uint32_t(green_of(colour)), uint32_t(blue_of(colour))};
    // Coverage a over level u is (c * a + u * (255 - a)) / 255, rounded:
    // a whole number over 255 is never a half, so integer rounding gives
    // what exact arithmetic gives, at every level.
    const auto mix = [](uint32_t over, uint32_t under, uint32_t a) {
        return (2 * (over * a + under * (255 - a)) + 255) / 510;
    };
    for (int gy = r.y0; gy < r.y1; ++gy) {
        const uint8_t* alpha = &text.alpha[static_cast<size_t>(gy - y) * text.width + (r.x0 - x)];
        uint32_t* dst = &frame->pixels[static_cast<size_t>(gy) * frame->width];
        for (int gx = r.x0; gx < r.x1; ++gx) {
            const uint32_t a = *alpha++;
            if (a == 0) continue;
            const uint32_t under = dst[gx];
            dst[gx] = rgb(static_cast<int>(mix(c[0], under >> 16 & 0xFF, a)),
                          static_cast<int>(mix(c[1], under >> 8 & 0xFF, a)), static_cast<int>(mix(c[2], under & 0xFF, a)));
        }
    }
}

namespace {

GaugeToPicture at_position(const ElementPlan& e, const ElementFrame&) { return place_at(e.position.x, e.position.y); }
GaugeToPicture turned(const ElementPlan& e, const ElementFrame& f) {
    return place_needle(e.position, e.offset, f.value[0]);
}
GaugeToPicture slid(const ElementPlan& e, const ElementFrame& f) { return place_slider(e, f.value[0], f.value[1]); }
GaugeToPicture strip(const ElementPlan& e, const ElementFrame& f) {
    return place_moving_image(e, f.value[0], f.value[1]);
}
GaugeToPicture on_pivot(const ElementPlan& e, const ElementFrame& f) {
    return place_sprite(e, f.value[0], f.value[1], f.value[2]);
}

// How each kind places its picture, by ElementKind; a String draws its
// text. A kind with a mask (kKindFields) is shown through its window.
using PlacePicture = GaugeToPicture (*)(const ElementPlan& e, const ElementFrame& f);
const PlacePicture kPlace[] = {
    at_position,  // StaticImage
    turned,       // Needle
    nullptr,      // String: its text
    slid,         // Slider
    at_position,  // Icon: an icon of one picture always shows that picture
    strip,        // MovingImage
    on_pivot,     // Sprite
};
static_assert(sizeof kPlace / sizeof kPlace[0] == kKindCount, "one drawing rule per element kind");

// The mask an element is shown through, or null.
const Picture* mask_of(const ElementPlan& e) { return kKindFields[e.kind].has_mask ? e.mask : nullptr; }

// The scale at which a gauge is drawn: gauge point g lands on g * scale.
struct View {
    double sx = 1, sy = 1;
    bool scaled() const { return sx != 1 || sy != 1; }
};

// An element's map (gauge point to picture point) as a map from the scaled
// picture. At scale 1 it is the map itself, bit for bit.
GaugeToPicture through(const GaugeToPicture& m, const View& v) {
    if (!v.scaled()) return m;
    GaugeToPicture r = m;
    r.xx = m.xx / v.sx;
    r.xy = m.xy / v.sy;
    r.yx = m.yx / v.sx;
    r.yy = m.yy / v.sy;
    return r;
}

// A target coordinate as an int, kept far inside the int range.
int to_pixel(double v) { return static_cast<int>(std::clamp(v, -1e8, 1e8)); }

// A masked picture drawn at another scale: the mask is sampled bilinearly
// too, so that its window, markings and outside blend at their edges. The
// mask's columns are found once for all rows; pixels whose taps are all
// outside the mask are skipped.
void draw_masked_scaled(const Picture& picture, const GaugeToPicture& map, const Picture& mask, IntPoint at,
                        const View& v, Picture* frame) {
    const double x0 = at.x * v.sx, y0 = at.y * v.sy;
    const double x1 = x0 + mask.width * v.sx, y1 = y0 + mask.height * v.sy;
    const Rect r = clip(Rect{to_pixel(std::floor(x0)) - 1, to_pixel(std::floor(y0)) - 1, to_pixel(std::ceil(x1)) + 1,
                             to_pixel(std::ceil(y1)) + 1},
                        *frame);
    if (r.x0 >= r.x1) return;
    // The mask's taps and weights of each column, the same for every row.
    struct Column {
        int tx;
        double wx;
    };
    std::vector<Column> columns(static_cast<size_t>(r.x1 - r.x0));
    for (int gx = r.x0; gx < r.x1; ++gx) {
        const double mx = (gx + 0.5) / v.sx - at.x - 0.5;
        const int tx = static_cast<int>(std::floor(mx));
        columns[static_cast<size_t>(gx - r.x0)] = Column{tx, mx - tx};
    }
    // A mask row's texel, 0 outside the mask.
    const auto tap = [&mask](const uint32_t* row, int tx) {
        return row && tx >= 0 && tx < mask.width ? row[tx] : 0u;
    };
    for (int gy = r.y0; gy < r.y1; ++gy) {
        const double my = (gy + 0.5) / v.sy - at.y - 0.5;
        const int ty = static_cast<int>(std::floor(my));
        const double wy = my - ty;
        const auto mask_row = [&mask](int y) {
            return y >= 0 && y < mask.height ? &mask.pixels[static_cast<size_t>(y) * mask.width] : nullptr;
        };
        const uint32_t* top = mask_row(ty);
        const uint32_t* bottom = mask_row(ty + 1);
        if (!top && !bottom) continue;
        for (int gx = r.x0; gx < r.x1; ++gx) {
            const Column& c = columns[static_cast<size_t>(gx - r.x0)];
            const int tx = c.tx;
            const double wx = c.wx;
            const uint32_t taps[4] = {tap(top, tx), tap(top, tx + 1), tap(bottom, tx), tap(bottom, tx + 1)};
            if ((taps[0] | taps[1] | taps[2] | taps[3]) == 0) continue;  // outside the mask
            const double weights[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
            double window = 0, marked = 0, marking[3] = {0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                if (taps[i] == 0 || weights[i] == 0) continue;
                if (taps[i] == kMaskWindow) {
                    window += weights[i];
                } else {
                    marked += weights[i];
                    marking[0] += weights[i] * red_of(taps[i]);
                    marking[1] += weights[i] * green_of(taps[i]);
                    marking[2] += weights[i] * blue_of(taps[i]);
                }
            }
            if (window + marked <= 1e-9) continue;
            double colour[3] = {0, 0, 0}, alpha = 0;
            if (window > 0) {
                double px, py;
                map.apply(gx + 0.5, gy + 0.5, &px, &py);
                Sample sampled;
                if (sample(picture, px, py, &sampled)) {
                    colour[0] = double(sampled.r) / kWhole;
                    colour[1] = double(sampled.g) / kWhole;
                    colour[2] = double(sampled.b) / kWhole;
                    alpha = double(sampled.alpha) / kWhole;
                }
            }
            const double over[3] = {marking[0] + window * colour[0], marking[1] + window * colour[1],
                                    marking[2] + window * colour[2]};
            blend(&frame->at(gx, gy), over, marked + window * alpha);
        }
    }
}

// A text drawn at another scale: its coverage is expected for the scaled
// box (ScaledTextRasterizer renders it so); one of another width (from a
// rasterizer that does not scale) is resampled by the scale.
void draw_scaled_text(const ElementPlan& e, const Coverage& text, const View& v, Picture* frame) {
    const int width = static_cast<int>(std::lround(e.box_width * v.sx));
    const int x = to_pixel(std::round(e.position.x * v.sx)), y = to_pixel(std::round(e.position.y * v.sy));
    if (text.width == width) {
        draw_text(text, e.text_colour, x, y + text.top, frame);
        return;
    }
    Coverage scaled = resample_coverage(text, static_cast<int>(std::lround(text.width * v.sx)),
                                        static_cast<int>(std::lround(text.height * v.sy)));
    draw_text(scaled, e.text_colour, x, y + static_cast<int>(std::lround(text.top * v.sy)), frame);
}

void draw_element_with(const ElementPlan& e, const ElementFrame& f, const View& view, Scratch* scratch,
                       Picture* frame) {
    const auto draw = [&](const GaugeToPicture& gauge_map, const Picture* mask) {
        const GaugeToPicture map = through(gauge_map, view);
        if (mask && view.scaled()) {
            draw_masked_scaled(*e.picture, map, *mask, e.position, view, frame);
            return;
        }
        if (e.index)
            draw_indexed(*e.picture, *e.index, map, mask, e.position.x, e.position.y, scratch, frame);
        else
            draw_mapped(*e.picture, map, mask, e.position.x, e.position.y, frame);
    };
    if (e.kind >= kKindCount) return;
    if (const PlacePicture place = kPlace[e.kind])
        draw(place(e, f), mask_of(e));
    else if (f.text && view.scaled())
        draw_scaled_text(e, *f.text, view, frame);
    else if (f.text)
        draw_text(*f.text, e.text_colour, e.position.x, e.position.y + f.text->top, frame);
}

void draw_visible(const GaugePlan& plan, const FrameSnapshot& snapshot, const View& view, Picture* frame) {
    const size_t n = std::min(plan.elements.size(), snapshot.elements.size());
    Scratch scratch;
    for (size_t i = 0; i < n; ++i)
        if (snapshot.elements[i].visible) draw_element_with(plan.elements[i], snapshot.elements[i], view, &scratch, frame);
}

// How many times larger than asked a shrunk gauge is drawn before it is
// box-filtered down: enough to draw it at its own size or larger, so that
// every picture pixel counts (bilinear sampling alone skips pixels of
// pictures at fractional places when shrinking).
int supersampling(double sx, double sy) {
    const double least = std::min(sx, sy);
    return least >= 1 ? 1 : static_cast<int>(std::min(std::ceil(1 / least - 1e-9), 64.0));
}

}  // namespace

bool element_bounds(const ElementPlan& e, const ElementFrame& f, GaugeRectangle* out) {
    if (e.kind >= kKindCount) return false;
    const PlacePicture place = kPlace[e.kind];
    if (!place) {
        *out = GaugeRectangle{e.position.x, e.position.y, e.box_width, e.box_height};
    } else if (const Picture* mask = mask_of(e)) {
        *out = GaugeRectangle{e.position.x, e.position.y, mask->width, mask->height};
    } else if (e.picture) {
        const Rect r = covered(*e.picture, place(e, f));
        *out = GaugeRectangle{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
    } else {
        return false;
    }
    return out->width > 0 && out->height > 0;
}

GaugeScale drawing_scale(const GaugePlan& plan, int width, int height) {
    const double sx = double(width) / plan.width, sy = double(height) / plan.height;
    const int m = supersampling(sx, sy);
    return GaugeScale{sx * m, sy * m};
}

bool gauge_drawing_fits(const GaugePlan& plan, int width, int height, std::string* why) {
    if (plan.width <= 0 || plan.height <= 0 || width <= 0 || height <= 0) return true;
    const int64_t m = supersampling(double(width) / plan.width, double(height) / plan.height);
    return picture_size_ok(width * m, height * m, why);
}

void draw_gauge(const GaugePlan& plan, const FrameSnapshot& snapshot, const GaugeRectangle& at, Picture* target) {
    GaugeDrawing drawing(plan, snapshot, at, target);
    drawing.draw_rows(drawing.first_row(), drawing.end_row());
}

GaugeDrawing::GaugeDrawing(const GaugePlan& plan, const FrameSnapshot& snapshot, const GaugeRectangle& at,
                           Picture* target)
    : plan_(plan), snapshot_(snapshot), at_(at), target_(target) {
    if (plan.width <= 0 || plan.height <= 0 || at.width <= 0 || at.height <= 0) {
        at_.height = 0;  // nothing to draw
        return;
    }
    sx_ = double(at.width) / plan.width;
    sy_ = double(at.height) / plan.height;
    // Drawn over a copy of the target's pixels under the rectangle (m times
    // larger when shrinking by more than two), then put back (box-filtered).
    // At scale 1 this is render_frame's drawing over those pixels.
    m_ = supersampling(sx_, sy_);
    direct_ = m_ == 1 && at.x == 0 && at.y == 0 && at.width == target->width && at.height == target->height;
    if (!direct_) region_ = Picture(at.width * m_, at.height * m_);  // filled band by band
}

int GaugeDrawing::first_row() const {
    return static_cast<int>(std::clamp<int64_t>(at_.y, 0, target_->height));
}

int GaugeDrawing::end_row() const {
    return static_cast<int>(std::clamp<int64_t>(int64_t{at_.y} + at_.height, first_row(), target_->height));
}

void GaugeDrawing::draw_rows(int first, int end) {
    first = std::max(first, first_row());
    end = std::min(end, end_row());
    if (first >= end) return;
    if (direct_) {
        // The rectangle is the whole target.
        const BandRows rows(first, end);
        draw_visible(plan_, snapshot_, View{sx_, sy_}, target_);
        return;
    }
    // The band's rows of the region, m for each target row.
    const int region_first = (first - at_.y) * m_, region_end = (end - at_.y) * m_;
    enlarge_rows(*target_, at_.x, at_.y, m_, region_first, region_end, &region_);
    {
        const BandRows rows(region_first, region_end);
        draw_visible(plan_, snapshot_, View{sx_ * m_, sy_ * m_}, &region_);
    }
    shrink_rows(region_, m_, at_.x, at_.y, region_first / m_, region_end / m_, target_);
}

void draw_element(const ElementPlan& e, const ElementFrame& f, Picture* frame) {
    Scratch scratch;
    draw_element_with(e, f, View{}, &scratch, frame);
}

void render_frame(const GaugePlan& plan, const FrameSnapshot& snapshot, const RenderOptions& options, Picture* frame) {
    if (frame->width != plan.width || frame->height != plan.height) *frame = Picture(plan.width, plan.height);
    // The outside view covers every pixel.
    if (options.outside_view)
        draw_outside_view(snapshot.pitch, snapshot.bank, frame);
    else
        std::fill(frame->pixels.begin(), frame->pixels.end(), 0u);
    draw_visible(plan, snapshot, View{}, frame);
}
