// picture_table.cpp - every bitmap of both modules: id, file, depth, drawing.
#include "pictures.h"

namespace bitmaps {

const Picture kPictures[] = {
    {0x1000, "gps", "dial_face.bmp", 8, draw_gps_dial_face},
    {0x2000, "gps", "index_mark.bmp", 8, draw_gps_index_mark},
    {0x3000, "gps", "bearing_needle.bmp", 8, draw_gps_bearing_needle},
};
const int kPictureCount = int(sizeof kPictures / sizeof kPictures[0]);

}  // namespace bitmaps
