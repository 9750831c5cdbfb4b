// sheet_fuzz.cpp - fuzz target for the contact sheet's layout: small pictures
// of extreme shapes (1 x N, N x 1, up to and past the side limit), any scale
// and column count. Every size is either refused with a reason, when it is
// truly beyond the picture limits, or laid out so that each tile lies wholly
// inside the sheet and apart from the others; sheets of up to 4 Mi pixels
// are drawn and every tile's pixels checked in place.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/host_model.h"
#include "panel/drawing/contact_sheet.h"

namespace {

// Used twice: a source picture above this area is cut to one row, and a sheet above it is laid out
// but not drawn, which bounds the memory and time of one run.
constexpr int64_t kDrawnPixels = int64_t{1} << 22;

// Half of the byte values give a side of 1 to 40, a quarter pick from the table, and the rest take
// four more bytes for 1 to 70000. The result is never 0, which the expected sizes below rely on.
int side(ByteReader& in) {
    static const int kExtremes[] = {1, 2, 3, 7, 16383, 16384, 16385, 32750, 65491, 65536, 1 << 20};
    const uint8_t b = in.byte();
    if (b < 0x80) return 1 + b % 40;
    if (b < 0xC0) return kExtremes[b % (sizeof kExtremes / sizeof kExtremes[0])];
    return 1 + static_cast<int>(in.u32() % 70000);
}

double scale_of(ByteReader& in) {
    static const double kScales[] = {0.5, 1.0, 0.25, 4.0, 0.011, 2.0, 1e-12, 1e12, 3.999, 0.0};
    const uint8_t b = in.byte();
    if (b < 0xF0) return kScales[b % (sizeof kScales / sizeof kScales[0])];
    return in.value();  // any double: NaN, infinities, denormals, huge
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    const double scale = scale_of(in);
    const uint8_t c = in.byte();
    // Mostly 0 to 11, otherwise any int, negative ones included; the layout must still end up with
    // between 1 and count columns.
    const int columns = c < 0xF0 ? c % 12 : static_cast<int>(in.u32());
    const size_t count = 1 + in.pick(10);
    std::vector<PictureSize> sizes, scaled_sizes;
    for (size_t i = 0; i < count; ++i) {
        PictureSize s{side(in), side(in)};
        // The product is taken in 64 bits because 65536 x 65536 does not fit an int. Cutting only
        // the height keeps an extreme width in play.
        if (int64_t{s.width} * s.height > kDrawnPixels) s.height = 1;  // keep the pictures themselves small
        sizes.push_back(s);
    }

    for (const PictureSize& s : sizes) {
        PictureSize small;
        std::string why;
        // The limits are worked out again here in doubles, so a huge scale cannot overflow. The
        // order of the arguments matters: std::max(1.0, NaN) returns 1.0, so a NaN scale expects 1
        // x 1, as zero and negative scales do, while infinity stays and fails the limits.
        const double w = std::max(1.0, std::round(s.width * scale)), h = std::max(1.0, std::round(s.height * scale));
        const bool fits = w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= double(kMaxPicturePixels);
        const bool ok = scaled_size(s, scale, &small, &why);
        FUZZ_CHECK(ok == fits, "%d x %d scaled by %g: scaled_size says %d, the limits %d (%s)", s.width, s.height, scale,
                   ok, fits, why.c_str());
        if (!ok) {
            FUZZ_CHECK(why.find("beyond the limit") != std::string::npos, "refused without the limit: %s", why.c_str());
            // One refused size ends the run, so past this loop scaled_sizes has an entry for each
            // of sizes, at the same index.
            return 0;
        }
        FUZZ_CHECK(small.width >= 1 && small.height >= 1, "scaled to %d x %d", small.width, small.height);
        scaled_sizes.push_back(small);
    }

    SheetLayout layout;
    std::string why;
    if (!lay_out_sheet(scaled_sizes, columns, &layout, &why)) {
        FUZZ_CHECK(why.find("beyond the limit") != std::string::npos, "layout refused without the limit: %s", why.c_str());
        return 0;
    }
    FUZZ_CHECK(layout.width <= kMaxPictureSide && layout.height <= kMaxPictureSide &&
                   int64_t{layout.width} * layout.height <= kMaxPicturePixels,
               "a sheet of %d x %d passed the limits", layout.width, layout.height);
    FUZZ_CHECK(layout.columns >= 1 && layout.columns <= static_cast<int>(count), "%d columns for %zu tiles",
               layout.columns, count);
    for (size_t i = 0; i < count; ++i) {
        int x = 0, y = 0;
        tile_origin(layout, i, &x, &y);
        const PictureSize& t = scaled_sizes[i];
        FUZZ_CHECK(x >= 0 && y >= 0 && int64_t{x} + t.width <= layout.width &&
                       int64_t{y} + t.height <= layout.height,
                   "tile %zu (%d x %d) at (%d, %d) outside the %d x %d sheet", i, t.width, t.height, x, y, layout.width,
                   layout.height);
        if (i > 0) {
            int px = 0, py = 0;
            tile_origin(layout, i - 1, &px, &py);
            // Tiles run in reading order: each starts either on a lower row than the one before,
            // or on the same row at least a full cell width to its right.
            FUZZ_CHECK(py < y || (py == y && px + layout.tile_width <= x), "tile %zu overlaps tile %zu", i, i - 1);
        }
    }
    if (int64_t{layout.width} * layout.height > kDrawnPixels) return 0;
    std::string unused;
    // Only the scaled sizes have met the limits so far; a source 1048576 wide at scale 0.011
    // becomes just 11534.
    for (const PictureSize& s : sizes)
        if (!picture_size_ok(s.width, s.height, &unused)) return 0;  // a picture no file can give

    std::vector<Picture> small;
    small.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Picture p(sizes[i].width, sizes[i].height);
        // Each tile gets one flat colour of its own, 0x010203 for the first and 0x0A141E for the
        // tenth, so a tile drawn in another's place shows up.
        for (size_t k = 0; k < p.pixels.size(); ++k) p.pixels[k] = static_cast<uint32_t>((i + 1) * 0x010203u) & 0xFFFFFF;
        small.push_back(scaled(p, scale));
        // The layout was built from scaled_size, but the pixels come from scaled; the two must
        // round alike or tiles would not fit their cells.
        FUZZ_CHECK(small.back().width == scaled_sizes[i].width && small.back().height == scaled_sizes[i].height,
                   "tile %zu scaled to %d x %d, laid out as %d x %d", i, small.back().width, small.back().height,
                   scaled_sizes[i].width, scaled_sizes[i].height);
    }
    std::vector<SheetTile> tiles;
    // The tiles point into small, so they are made only after its last push_back.
    for (size_t i = 0; i < count; ++i) tiles.push_back(SheetTile{&small[i], ""});
    const Picture sheet = contact_sheet(tiles, layout);
    FUZZ_CHECK(sheet.width == layout.width && sheet.height == layout.height, "sheet of %d x %d", sheet.width,
               sheet.height);
    for (size_t i = 0; i < count; ++i) {
        int x = 0, y = 0;
        tile_origin(layout, i, &x, &y);
        const Picture& p = small[i];
        // Samples about seven steps each way: a height of 100 is read at rows 0, 14 and so on to
        // 98. Below 7 the division gives 0, and without the minimum of 1 the loop would never end.
        for (int yy = 0; yy < p.height; yy += std::max(1, p.height / 7))
            for (int xx = 0; xx < p.width; xx += std::max(1, p.width / 7))
                FUZZ_CHECK(sheet.at(x + xx, y + yy) == p.at(xx, yy), "tile %zu pixel (%d, %d) not in place", i, xx, yy);
    }
    return 0;
}
