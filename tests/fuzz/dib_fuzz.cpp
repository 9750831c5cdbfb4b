// dib_fuzz.cpp - fuzz target for the panel's picture (DIB) decoding.
//
// Any bytes are a bitmap resource, decoded from an exact-size copy so that
// AddressSanitizer sees any read past the data. A picture the decoder
// accepts has a positive size, one pixel per place and each pixel a colour
// (nothing above 24 bits); a refused one comes with a reason and leaves the
// output picture as it was.
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/host_model.h"
#include "panel/drawing/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size]);
    if (size) std::memcpy(exact.get(), data, size);

    Picture picture(1, 1, 0x123456);
    std::string why;
    if (!decode_dib(exact.get(), size, &picture, &why)) {
        FUZZ_CHECK(!why.empty(), "refused without a reason");
        FUZZ_CHECK(picture.width == 1 && picture.height == 1 && picture.pixels.size() == 1 &&
                       picture.pixels[0] == 0x123456,
                   "a refused bitmap changed the output picture");
        return 0;
    }
    FUZZ_CHECK(picture.width > 0 && picture.height > 0, "accepted a %d x %d picture", picture.width, picture.height);
    FUZZ_CHECK(picture.pixels.size() == static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height),
               "%zu pixels for %d x %d", picture.pixels.size(), picture.width, picture.height);
    for (uint32_t p : picture.pixels) FUZZ_CHECK(p <= 0xFFFFFF, "pixel 0x%x is not a colour", p);
    return 0;
}
