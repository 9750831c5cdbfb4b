// gps_pictures.cpp - the GPS dial's three pictures: the face, the needle disc
// and the index mark.
#include "pictures.h"
#include "stroke_font.h"

namespace bitmaps {
namespace {

constexpr int kFaceSize = 125;
constexpr int kCornerRadius = 14;
constexpr Rgb kBezelOuter{96, 96, 100};
constexpr Rgb kBezelInner{150, 150, 154};

// Whether (x, y) lies inside a square of `size` pixels whose corners are
// rounded with `radius`, `inset` pixels in from its edges.
bool inside_rounded_square(int x, int y, int size, int radius, int inset) {
    const int lo = inset + radius, hi = size - 1 - inset - radius;
    const int dx = x < lo ? lo - x : x > hi ? x - hi : 0;
    const int dy = y < lo ? lo - y : y > hi ? y - hi : 0;
    // Doubled to keep the half-pixel margin exact: (2d)^2 <= (2r + 1)^2.
    return 4 * (dx * dx + dy * dy) <= (2 * radius + 1) * (2 * radius + 1);
}

}  // namespace

Canvas draw_gps_dial_face() {
    Canvas face(kFaceSize, kFaceSize);
    for (int y = 0; y < kFaceSize; ++y)
        for (int x = 0; x < kFaceSize; ++x) {
            if (!inside_rounded_square(x, y, kFaceSize, kCornerRadius, 0)) continue;
            const bool inner = inside_rounded_square(x, y, kFaceSize, kCornerRadius - 1, 1);
            const bool face_area = inside_rounded_square(x, y, kFaceSize, kCornerRadius - 2, 2);
            face.set(x, y, face_area ? colour::gps_face : inner ? kBezelInner : kBezelOuter);
        }
    const TextStyle letters{15, 10, 2, 3, colour::gps_text};
    const int x = (kFaceSize - text_width("GPS", letters)) / 2;
    draw_text(face, x, (kFaceSize - letters.height) / 2, "GPS", letters);
    return face;
}

Canvas draw_gps_bearing_needle() {
    constexpr int kSize = 93, kCentre = 46, kBarHalf = 2;
    Canvas needle(kSize, kSize);
    // The disc: every pixel whose centre lies within 46.5 of the centre pixel's.
    needle.ring(2 * kCentre + 1, 2 * kCentre + 1, 0, kSize, colour::gps_face);
    needle.fill_rect(kCentre, kCentre - kBarHalf, kSize - 1, kCentre + kBarHalf, colour::gps_text);
    return needle;
}

Canvas draw_gps_index_mark() { return Canvas(5, 5, colour::gps_index); }

}  // namespace bitmaps
