// indices.h - each element's place along the GPS dial's chain, as the
// catalogue links the records and as tests and hosts find one element of
// the loaded module.
#pragma once

namespace gps {
namespace element {
enum Index : int {
    dial_face,         // 0
    bearing_needle,    // 1
    distance_readout,  // 2
    index_mark,        // 3
};
}  // namespace element

constexpr int kElementCount = element::index_mark + 1;
}  // namespace gps
