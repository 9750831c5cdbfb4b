// png_fuzz.cpp - fuzz target for the panel's PNG encoder: every frame it
// writes must read back as the same picture.
//
// From the fuzzer's bytes: a picture of 1 to 300 by 1 to 40 pixels, filled
// with runs of colours (as rendered frames are: shades along a row, black
// around symbols) and single pixels of any colour. It is encoded, decoded
// with stb_image from memory, and compared pixel by pixel.
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "fuzz/host_model.h"
#include "panel/drawing/png_encoder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    Picture picture(1 + static_cast<int>(in.byte() % 300), 1 + static_cast<int>(in.byte() % 40));
    const uint32_t palette[4] = {0, 0x46FD63, in.u32() & 0xFFFFFF, in.u32() & 0xFFFFFF};
    size_t i = 0;
    while (i < picture.pixels.size()) {
        const uint8_t b = in.byte();
        const size_t run = in.done() ? picture.pixels.size() - i : 1 + (b >> 2);
        const uint32_t colour = (b & 3) == 3 && (b & 0x80) ? in.u32() & 0xFFFFFF : palette[b & 3];
        for (size_t k = 0; k < run && i < picture.pixels.size(); ++k) picture.pixels[i++] = colour;
    }

    const std::vector<uint8_t> png = encode_png(picture);
    int w = 0, h = 0, channels = 0;
    unsigned char* rgb_bytes = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 3);
    FUZZ_CHECK(rgb_bytes != nullptr, "a %d x %d picture encoded to a PNG that does not decode: %s", picture.width,
               picture.height, stbi_failure_reason());
    FUZZ_CHECK(w == picture.width && h == picture.height, "%d x %d decoded as %d x %d", picture.width, picture.height,
               w, h);
    for (size_t p = 0; p < picture.pixels.size(); ++p) {
        const uint32_t got = rgb(rgb_bytes[p * 3], rgb_bytes[p * 3 + 1], rgb_bytes[p * 3 + 2]);
        FUZZ_CHECK(got == picture.pixels[p], "pixel %zu of %d x %d: wrote 0x%06x, read 0x%06x", p, picture.width,
                   picture.height, picture.pixels[p], got);
    }
    stbi_image_free(rgb_bytes);
    return 0;
}
