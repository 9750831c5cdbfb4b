// scene.cpp - a simple sky and ground: smooth gradients, the ground fading
// into haze towards the horizon.
#include "panel/drawing/scene.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kShades = 1024;  // colours by whole pixels of distance from the horizon

int mix(int a, int b, double t) { return static_cast<int>(std::lround(a + (b - a) * t)); }

uint32_t sky(double above) {
    const double t = std::min(above / 420.0, 1.0);
    return rgb(mix(178, 58, t), mix(206, 104, t), mix(236, 178, t));
}

// From a light olive far away to a darker green near by, changing fastest
// near the horizon where the ground is seen flattest; over the last few
// dozen pixels it fades into a blue-grey haze (still redder than blue, so
// that it reads as ground against the sky).
uint32_t ground(double below) {
    const double t = std::sqrt(std::min(below / 520.0, 1.0));
    const double haze = 0.55 * std::exp(-below / 40.0);
    const auto shade = [&](int far, int near, int hazy) { return mix(mix(far, near, t), hazy, haze); };
    return rgb(shade(128, 70, 176), shade(122, 90, 186), shade(94, 50, 190));
}

// Every shade in one table, ordered by height: ground shade i at
// kShades - 1 - i, sky shade i at kShades + i (see shade_of).
struct Shades {
    uint32_t colour[2 * kShades];
    Shades() {
        for (int i = 0; i < kShades; ++i) {
            colour[kShades - 1 - i] = ::ground(i + 0.5);
            colour[kShades + i] = ::sky(i + 0.5);
        }
    }
};

const Shades& shades() {
    static const Shades table;
    return table;
}

// "Up" in the world on screen: turned clockwise by a left-wing-down bank.
void world_up(double bank, double* x, double* y) {
    const double b = bank * kPi / 180.0;
    *x = std::sin(b);
    *y = -std::cos(b);
}

// The height of gauge point (x, y) for a world "up" of (up_x, up_y).
double height_for(double pitch, double up_x, double up_y, double x, double y) {
    using namespace outside_view;
    return (x - kPivotX) * up_x + (y - kPivotY) * up_y - kPixelsPerDegree * std::clamp(pitch, -90.0, 90.0);
}

}  // namespace

double height_above_horizon(double pitch, double bank, double x, double y) {
    double up_x, up_y;
    world_up(bank, &up_x, &up_y);
    return height_for(pitch, up_x, up_y, x, y);
}

namespace {

// The shade of a height above the horizon as one ordered number: -1 - i
// for ground shade i, i for sky shade i. It never decreases as the height
// grows, so along a row, where the height is linear, equal shades form runs.
// A NaN height (from a NaN attitude) takes the last ground shade.
// Written without branches (a compare picks the largest distance, a sign
// flips the index), since a banked row takes this for every pixel.
int shade_of(double h) {
    const double distance = std::fabs(h);
    const int i = static_cast<int>(distance < kShades - 1 ? distance : kShades - 1);
    const int below = -static_cast<int>(!(h >= 0));  // -1 below the horizon (and for NaN), else 0
    return i ^ below;  // -1 - i below
}

uint32_t colour_of(const Shades& table, int shade) { return table.colour[kShades + shade]; }

// `n` pixels from `row` on set to `colour`: long runs by the processor's
// string store (the fastest fill there is on x86), short ones four at a
// store where it can.
void fill_pixels(uint32_t* row, int n, uint32_t colour) {
#if defined(__SSE2__) && (defined(__i386__) || defined(__x86_64__))
    if (n >= 64) {
        size_t count = static_cast<size_t>(n);
        asm volatile("rep stosl" : "+D"(row), "+c"(count) : "a"(colour) : "memory");
        return;
    }
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    int x = 0;
    for (; x < n && (reinterpret_cast<uintptr_t>(row + x) & 15) != 0; ++x) row[x] = colour;
    for (; x + 4 <= n; x += 4) _mm_store_si128(reinterpret_cast<__m128i*>(row + x), four);
    for (; x < n; ++x) row[x] = colour;
#else
    std::fill(row, row + n, colour);
#endif
}

// The height where the shade after `shade` begins, going the way `step`
// goes: upwards sky i ends at i + 1 and ground i at -i, downwards sky i
// ends at i and ground i at -1 - i.
double next_shade_height(int shade, double step) { return step > 0 ? shade + 1.0 : shade; }

// Whether a row going the way `step` goes keeps `shade` to its end: the
// last sky shade upwards, the last ground shade downwards.
bool last_shade(int shade, double step) { return step > 0 ? shade == kShades - 1 : shade == -kShades; }

// Below this slope a row is filled run by run; above, pixel by pixel.
constexpr double kRunSlope = 0.15;

// Row pixels [0, width) at heights h0 + x * step, run by run: the end of each
// run is estimated from the height where the next shade begins, then set
// exactly by the shades of the pixels around it.
void fill_row_by_runs(const Shades& table, double h0, double step, uint32_t* row, int width) {
    const auto shade_at = [&](int x) { return shade_of(h0 + x * step); };
    int x = 0;
    while (x < width) {
        const int shade = shade_at(x);
        int end = width;
        if (step != 0 && !last_shade(shade, step)) {
            // Where the next shade's height is reached, rounded up (the checks below settle it).
            const double estimate = (next_shade_height(shade, step) - h0) / step;
            end = estimate > x && estimate < width - 1 ? static_cast<int>(estimate) + 1 : estimate <= x ? x + 1 : width;
            while (end > x + 1 && shade_at(end - 1) != shade) --end;
            while (end < width && shade_at(end) == shade) ++end;
        }
        fill_pixels(row + x, end - x, colour_of(table, shade));
        x = end;
    }
}

// Row pixels [0, width) at heights h0 + x * step, pixel by pixel; x is
// counted in doubles: exact, and the same product as converting x. The
// SSE2 form takes two pixels at a time through the same double
// operations and shade_of's choices, so it gives the same shades.
void fill_row_by_pixels(const Shades& table, double h0, double step, uint32_t* row, int width) {
    int x = 0;
    double column = 0;
#if defined(__SSE2__)
    const __m128d base = _mm_set1_pd(h0), slope = _mm_set1_pd(step), two = _mm_set1_pd(2);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set_epi32(0x7FFFFFFF, -1, 0x7FFFFFFF, -1));
    const __m128d last = _mm_set1_pd(kShades - 1), zero = _mm_setzero_pd();
    const uint32_t* colours = table.colour + kShades;
    __m128d columns = _mm_set_pd(1, 0);
    for (; x + 2 <= width; x += 2, columns = _mm_add_pd(columns, two)) {
        const __m128d h = _mm_add_pd(base, _mm_mul_pd(columns, slope));
        // min_pd gives its second operand unless the first is less: the last shade for NaN too.
        const __m128i i = _mm_cvttpd_epi32(_mm_min_pd(_mm_and_pd(h, magnitude), last));
        const __m128i below = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpnge_pd(h, zero)), _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i shade = _mm_xor_si128(i, below);
        row[x] = colours[_mm_cvtsi128_si32(shade)];
        row[x + 1] = colours[_mm_cvtsi128_si32(_mm_srli_si128(shade, 4))];
    }
    column = x;
#endif
    for (; x < width; ++x, column += 1) row[x] = colour_of(table, shade_of(h0 + column * step));
}

}  // namespace

uint32_t outside_view_colour(double height) { return colour_of(shades(), shade_of(height)); }

void draw_outside_view(double pitch, double bank, Picture* frame) {
    const Shades& table = shades();
    double up_x, up_y;
    world_up(bank, &up_x, &up_y);
    for (int y = 0; y < frame->height; ++y) {
        // The height is linear along the row, from the centre of its first pixel.
        const double h0 = height_for(pitch, up_x, up_y, 0.5, y + 0.5);
        uint32_t* row = &frame->at(0, y);
        if (std::fabs(up_x) < kRunSlope) {
            fill_row_by_runs(table, h0, up_x, row, frame->width);
        } else {
            fill_row_by_pixels(table, h0, up_x, row, frame->width);
        }
    }
}
