// text_format.h - number conversion and bounded text writing for readouts.
//
// Both modules write their texts into buffers the host owns, with room for
// `capacity` characters and a terminating zero. TextWriter never writes past
// that: a text longer than the capacity is cut to its first `capacity`
// characters. The pieces below rebuild the printf conversions the readouts
// use ("%3d", "%03d", "%3.1f", ...) without the heap, without locale and with
// the same result in every build:
//
//   TextWriter w(buffer, capacity);
//   w.text("HDG ");
//   w.whole(to_whole_i32(value), 3);   // "%3d"
//   w.fixed1(distance, 2);             // "%2.1f", rounded to nearest, ties to even
//
// to_whole_i32 is the float-to-integer rule of the x86 hardware the gauges
// were made for: truncation toward zero, and 0x80000000 for NaN and for
// values outside the 32-bit range. whole_as_returned gives such a value back
// to the host as the callbacks do.
#pragma once

#include <cstdint>
#include <cstring>

inline int32_t to_whole_i32(double v) {
    // Written as in-range tests so that NaN fails them; no conversion below
    // is ever out of range.
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
    return INT32_MIN;
}

// A whole value handed back to the host: its 32-bit pattern read as an
// unsigned number, so -12 is returned as 2^32 - 12.
inline double whole_as_returned(int32_t whole) { return static_cast<double>(static_cast<uint32_t>(whole)); }

class TextWriter {
public:
    TextWriter(char* buffer, int capacity) : buffer_(buffer), capacity_(capacity < 0 ? 0 : capacity) {
        buffer_[0] = '\0';
    }

    // Appends a fixed text.
    void text(const char* s) {
        while (*s) put(*s++);
    }

    // printf "%<width>d", or "%0<width>d" with zero_pad.
    void whole(int32_t v, int width, bool zero_pad = false) {
        char digits[12];
        int n = 0;
        uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        do {
            digits[n++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        padded(v < 0, digits, n, width, zero_pad);
    }

    // printf "%<width>.1f": one decimal, rounded to nearest with ties to even
    // on the exact binary value, as the C library formatter does. Infinities
    // come out as "inf" and "-inf", every NaN as "nan" whatever its sign bit.
    void fixed1(double v, int width) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const bool negative = (bits >> 63) != 0;
        const int biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
        const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
        if (biased_exponent == 0x7FF) {
            // padded() takes its characters last first, as the digits are
            // built: "fni" is written "inf".
            padded(negative && fraction == 0, fraction ? "nan" : "fni", 3, width, false);
            return;
        }
        // v = mantissa * 2^exponent, exactly.
        uint64_t mantissa = biased_exponent ? (fraction | (uint64_t{1} << 52)) : fraction;
        int exponent = (biased_exponent ? biased_exponent : 1) - 1075;

        char digits[330];  // reversed: tenths digit first
        int n = 0;
        if (exponent >= 0) {
            digits[n++] = '0';
            n += integer_digits(mantissa, exponent, digits + n);
        } else {
            uint64_t tenths = rounded_tenths(mantissa, -exponent);
            do {
                digits[n++] = static_cast<char>('0' + tenths % 10);
                tenths /= 10;
            } while (tenths != 0 || n < 2);
        }
        // Insert the point between the tenths digit and the units.
        char with_point[332];
        with_point[0] = digits[0];
        with_point[1] = '.';
        std::memcpy(with_point + 2, digits + 1, static_cast<size_t>(n - 1));
        padded(negative, with_point, n + 1, width, false);
    }

    int length() const { return length_; }

private:
    void put(char c) {
        if (length_ >= capacity_) return;
        buffer_[length_++] = c;
        buffer_[length_] = '\0';
    }

    // Writes sign and the reversed digits right-aligned in `width`.
    void padded(bool negative, const char* reversed, int n, int width, bool zero_pad) {
        int used = n + (negative ? 1 : 0);
        if (!zero_pad)
            for (; used < width; ++used) put(' ');
        if (negative) put('-');
        if (zero_pad)
            for (; used < width; ++used) put('0');
        for (int i = n - 1; i >= 0; --i) put(reversed[i]);
    }

    // round(mantissa * 10 / 2^shift), ties to even, for shift >= 1.
    static uint64_t rounded_tenths(uint64_t mantissa, int shift) {
        if (shift > 60) return 0;  // value * 10 < 2^-3: rounds to zero
        const uint64_t scaled = mantissa * 10;  // < 2^57
        uint64_t result = scaled >> shift;
        const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
        const uint64_t half = uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (result & 1))) ++result;
        return result;
    }

    // Decimal digits of mantissa * 2^exponent (an integer), reversed; returns their count.
    static int integer_digits(uint64_t mantissa, int exponent, char* out) {
        uint32_t limbs[36] = {};  // little-endian base 2^32; 2^1024 * 2^53 fits
        int count = 0;
        limbs[count++] = static_cast<uint32_t>(mantissa);
        limbs[count++] = static_cast<uint32_t>(mantissa >> 32);
        for (int i = 0; i < exponent; ++i) {
            uint32_t carry = 0;
            for (int j = 0; j < count; ++j) {
                const uint32_t next = limbs[j] >> 31;
                limbs[j] = (limbs[j] << 1) | carry;
                carry = next;
            }
            if (carry) limbs[count++] = carry;
        }
        int n = 0;
        while (count > 0) {
            uint64_t rest = 0;
            for (int j = count - 1; j >= 0; --j) {
                const uint64_t cur = (rest << 32) | limbs[j];
                limbs[j] = static_cast<uint32_t>(cur / 10);
                rest = cur % 10;
            }
            out[n++] = static_cast<char>('0' + rest);
            while (count > 0 && limbs[count - 1] == 0) --count;
        }
        return n;
    }

    char* buffer_;
    int capacity_;
    int length_ = 0;
};
