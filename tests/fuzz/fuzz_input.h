// fuzz_input.h - reading a fuzzer's bytes as host values and choices.
//
// A value is one selector byte: below 0x40 it picks an entry of
// kEdgeValues (zeros of both signs, NaNs, infinities, denormals, the
// extremes and the thresholds the modules compare with); from 0x40 on, the
// next eight bytes are taken as the raw pattern of a 64-bit float, so every
// NaN payload, denormal and magnitude can occur. Past the end of the input
// every read gives zero.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

inline const double kEdgeValues[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, -0.5,
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::signaling_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    DBL_MIN, DBL_MAX, -DBL_MAX, 1e308, -1e308, 1e-308,
    2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0, 4294967296.0, 1e10, -1e10,
    9.95, 9.949, 10.0, 9999.0, 10000.0, 1852.17592592593 * 9.95, 1852.17592592593 * 10.0,
    1851.8519, 110.0, 109.999, 45.0, 450.0, 405.0, 51000.0, -1000.0, 50000.0, 99.0, 0.99,
    16.764, -16.764, 72.0, -72.0, 8.5, 4000.0 / 0.48828, 360.0, 359.5, 180.0, -180.0, 90.0,
    2.0, 3.0, 4.0, 255.0, 256.0, 0.001,
};
constexpr size_t kEdgeValueCount = sizeof kEdgeValues / sizeof kEdgeValues[0];

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool done() const { return pos_ >= size_; }

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }

    // A choice among `count` (count > 0).
    size_t pick(size_t count) { return byte() % count; }

    double value() {
        const uint8_t selector = byte();
        if (selector < 0x40) return kEdgeValues[selector % kEdgeValueCount];
        uint8_t raw[8];
        for (uint8_t& b : raw) b = byte();
        double v;
        std::memcpy(&v, raw, sizeof v);
        return v;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};
