// picture.cpp - the picture size limits.
#include "panel/drawing/picture.h"

// A zero side passes, so an empty picture is allowed; *why is written only on refusal.
bool picture_size_ok(int64_t w, int64_t h, std::string* why) {
    const std::string size = std::to_string(w) + " x " + std::to_string(h) + " pixels";
    if (w < 0 || h < 0) {
        *why = "a picture of " + size + " cannot be";
        return false;
    }
    if (w > kMaxPictureSide || h > kMaxPictureSide) {
        *why = "a picture of " + size + " is beyond the limit of " + std::to_string(kMaxPictureSide) +
               " pixels a side";
        return false;
    }
    // With both sides at most 16384 the product is at most 2^28. 16384 x 4096 is exactly the limit
    // and passes; 16384 x 4097 is refused.
    if (w * h > kMaxPicturePixels) {
        *why = "a picture of " + size + " is beyond the limit of 256 MiB (" + std::to_string(kMaxPicturePixels) +
               " pixels)";
        return false;
    }
    return true;
}
