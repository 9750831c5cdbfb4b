// Speed and altitude tapes, drums and bugs linked into the test: every
// callback over its limits, steps and holds, with the module's copies of
// airspeed and altitude set apart from the element's.
#include "hud_symbology/symbology_test.h"

namespace {

constexpr double kTolerance = 1e-9;

// A module value far from every element value below, so that a callback
// reading the wrong copy fails.
constexpr double kOtherAirspeed = 333.0;
constexpr double kOtherAltitude = 27777.0;

using Scales = Symbology;

TEST_F(Scales, SpeedTapeCountsWholeKnotsAboveFortyFiveUpTo405) {
    hud_vars.airspeed.value = kOtherAirspeed;
    struct Case {
        double airspeed;
        double expected;
    };
    const Case cases[] = {
        {30.0, 0.0},  {45.0, 0.0},    {45.9, 0.0},    {46.0, 1.0},    {123.4, 78.0},
        {449.9, 404.0}, {450.0, 405.0}, {450.9, 405.0}, {460.0, 405.0}, {-100.0, 0.0},
    };
    for (const Case& c : cases) {
        MovingImageElement e = strip_with(c.airspeed);
        EXPECT_EQ(speed_tape_y(&e.header), c.expected) << c.airspeed;
    }
}

// The ones drum rolls; the tens and hundreds drums stand on whole digits
// and turn on only while every drum below them turns from 9 to 0.
TEST_F(Scales, SpeedDrumsCountTheLimitedSpeedAndCarry) {
    hud_vars.airspeed.value = kOtherAirspeed;
    struct Case {
        double airspeed;
        double hundreds;
        double tens;
        double ones;
    };
    const Case cases[] = {
        {30.0, 0.0, 4.0, 5.0},  // shown as 45
        {45.0, 0.0, 4.0, 5.0},
        {kNaN, 0.0, 4.0, 5.0},  // as the tape shows it
        {123.4, 1.0, 2.0, 3.4},
        {128.9, 1.0, 2.0, 8.9},
        {129.0, 1.0, 2.0, 9.0},  // the carry starts at 9
        {129.25, 1.0, 2.25, 9.25},
        {139.8, 1.0, 3.8, 9.8},
        {99.8, 0.8, 9.8, 9.8},  // both stepping drums turn towards 100
        {99.0, 0.0, 9.0, 9.0},
        {100.0, 1.0, 0.0, 0.0},
        {189.5, 1.0, 8.5, 9.5},
        {199.5, 1.5, 9.5, 9.5},
        {190.5, 1.0, 9.0, 0.5},  // no carry while the ones drum is below 9
        // Exact tens whose hundredths have no exact binary form: 1.4 is 1.3999...
        {120.0, 1.0, 2.0, 0.0},
        {140.0, 1.0, 4.0, 0.0},
        {330.0, 3.0, 3.0, 0.0},
        {380.0, 3.0, 8.0, 0.0},
        {250.7, 2.0, 5.0, 0.7},
        {449.5, 4.0, 4.5, 9.5},
        {450.0, 4.0, 5.0, 0.0},
        {460.0, 4.0, 5.0, 0.0},
    };
    for (const Case& c : cases) {
        MovingImageElement e = strip_with(c.airspeed);
        EXPECT_NEAR(speed_drum_hundreds_y(&e.header), c.hundreds, kTolerance) << c.airspeed;
        EXPECT_NEAR(speed_drum_tens_y(&e.header), c.tens, kTolerance) << c.airspeed;
        EXPECT_NEAR(speed_drum_ones_y(&e.header), c.ones, kTolerance) << c.airspeed;
    }
    // Away from the carry the stepping drums stand exactly on their digits.
    MovingImageElement e = strip_with(138.99);
    EXPECT_EQ(speed_drum_tens_y(&e.header), 3.0);
    EXPECT_EQ(speed_drum_hundreds_y(&e.header), 1.0);
}

TEST_F(Scales, SpeedBugComparesWholeKnotsWithinItsLimit) {
    struct Case {
        double module_airspeed;
        double selected;  // the element's
        double expected;
    };
    const Case cases[] = {
        {250.7, 260.0, -28.2},
        {250.7, 300.0, -90.24},  // limited to 32 knots
        {40.0, 30.0, 0.0},       // both count as 45
        {250.7, 250.9, 0.0},     // both 250 whole knots
        {260.0, 227.5, 90.24},   // 227 - 260 = -33, limited
        {260.0, 228.0, 90.24},
        {260.0, 229.0, 87.42},
        {460.0, 440.0, 28.2},    // current counts as 450
        {44.9, 77.0, -90.24},
        {44.9, 76.0, -87.42},
    };
    for (const Case& c : cases) {
        hud_vars.airspeed.value = c.module_airspeed;
        SliderElement e = slider_with(c.selected);
        EXPECT_NEAR(speed_bug_y(&e.header), c.expected, kTolerance) << c.module_airspeed << " " << c.selected;
    }
}

TEST_F(Scales, AltitudeTapeCountsWholeFeetAboveMinusThousandUpTo51000) {
    hud_vars.altitude.value = kOtherAltitude;
    struct Case {
        double altitude;
        double expected;
    };
    const Case cases[] = {
        {1234.0, 2234.0}, {-200.0, 800.0}, {-1000.0, 0.0}, {-1500.0, 0.0}, {-999.5, 0.0},
        {-0.5, 999.0},    {0.9, 1000.0},   {50000.0, 51000.0}, {60000.0, 51000.0},
    };
    for (const Case& c : cases) {
        MovingImageElement e = strip_with(c.altitude);
        EXPECT_EQ(altitude_tape_y(&e.header), c.expected) << c.altitude;
    }
}

// The tens-of-feet drum rolls, one cell per 20 ft; the hundreds, thousands
// and ten-thousands drums stand on whole digits and turn on while the tens
// drum turns from "80" to "00" with every drum between at 9. Below 0 ft the
// minus sign, and the digits of the magnitude.
TEST_F(Scales, AltitudeDrumsCountAndCarry) {
    hud_vars.altitude.value = kOtherAltitude;
    struct Case {
        double altitude;
        double ten_thousands;
        double thousands;
        double hundreds;
        double tens;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0, 0.0, 0.0},
        {0.5, 0.0, 0.0, 0.0, 0.05},
        {1234.0, 0.0, 1.0, 2.0, 3.4},
        {1050.0, 0.0, 1.0, 0.0, 5.0},
        {1080.0, 0.0, 1.0, 0.0, 8.0},   // the hundreds carry starts at "80"
        {1090.0, 0.0, 1.0, 0.5, 9.0},
        {1099.5, 0.0, 1.0, 0.975, 9.95},
        {1100.0, 0.0, 1.0, 1.0, 0.0},
        {1150.0, 0.0, 1.0, 1.0, 5.0},
        {1980.0, 0.0, 1.0, 9.0, 8.0},
        {1990.0, 0.0, 1.5, 9.5, 9.0},
        {1996.0, 0.0, 1.8, 9.8, 9.6},
        {1890.0, 0.0, 1.0, 8.5, 9.0},   // no thousands carry below 900 ft of the thousand
        {9990.0, 0.5, 9.5, 9.5, 9.0},
        {9999.0, 0.95, 9.95, 9.95, 9.9},
        {10000.0, 1.0, 0.0, 0.0, 0.0},
        {12345.0, 1.0, 2.0, 3.0, 4.5},
        {14000.0, 1.0, 4.0, 0.0, 0.0},  // 14000 / 10000 is 1.3999... in binary
        {13999.0, 1.0, 3.95, 9.95, 9.9},
        {19999.0, 1.95, 9.95, 9.95, 9.9},
        {49990.0, 4.5, 9.5, 9.5, 9.0},
        {50000.0, 5.0, 0.0, 0.0, 0.0},
        {59990.0, 5.0, 9.5, 9.5, 9.0},  // the ten-thousands drum goes no higher than 5
        {60000.0, 5.0, 0.0, 0.0, 0.0},
        {-0.0, 0.0, 0.0, 0.0, 0.0},
        {-50.0, 7.0, 0.0, 0.0, 5.0},
        {-200.0, 7.0, 0.0, 2.0, 0.0},
        {-990.0, 7.0, 0.5, 9.5, 9.0},
        {-999.0, 7.0, 0.95, 9.95, 9.9},
        {-1000.0, 7.0, 1.0, 0.0, 0.0},
        {-1500.0, 7.0, 1.0, 5.0, 0.0},
        {-12345.0, 7.0, 2.0, 3.0, 4.5},
        {kNaN, 7.0, 1.0, 0.0, 0.0},  // as the tape shows it: -1000 ft
    };
    for (const Case& c : cases) {
        MovingImageElement e = strip_with(c.altitude);
        EXPECT_NEAR(altitude_drum_ten_thousands_y(&e.header), c.ten_thousands, kTolerance) << c.altitude;
        EXPECT_NEAR(altitude_drum_thousands_y(&e.header), c.thousands, kTolerance) << c.altitude;
        EXPECT_NEAR(altitude_drum_hundreds_y(&e.header), c.hundreds, kTolerance) << c.altitude;
        EXPECT_NEAR(altitude_drum_tens_y(&e.header), c.tens, kTolerance) << c.altitude;
    }
}

// Whatever the value, every drum stands on its strip, 0 to 10.
TEST_F(Scales, DrumsStayOnTheirStripsForEveryInput) {
    constexpr double kHuge = std::numeric_limits<double>::max();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const double inputs[] = {6.1e12, -6.1e12, 2147483647.5, 2147483648.0, -2147483649.0, 1e300, -1e300,
                             kHuge, -kHuge, kInfinity, -kInfinity, kNaN, -kNaN, 4.9e-324, -4.9e-324};
    const ValueCallback drums[] = {speed_drum_ones_y, speed_drum_tens_y, speed_drum_hundreds_y,
                                   altitude_drum_ten_thousands_y, altitude_drum_thousands_y,
                                   altitude_drum_hundreds_y, altitude_drum_tens_y};
    for (double input : inputs)
        for (size_t d = 0; d < sizeof drums / sizeof drums[0]; ++d) {
            MovingImageElement e = strip_with(input);
            const double position = drums[d](&e.header);
            EXPECT_TRUE(position >= 0.0 && position <= 10.0) << "drum " << d << " at " << position << " for " << input;
        }
}

TEST_F(Scales, AltitudeBugComparesTapeAltitudesWithinItsLimit) {
    struct Case {
        double module_altitude;
        double selected;  // the element's
        double expected;
    };
    const Case cases[] = {
        {10000.0, 10300.0, -60.0},
        {10000.0, 12000.0, -90.0},
        {-1500.0, 0.0, -90.0},       // current counts as -1000
        {10000.0, 10450.0, -90.0},   // exactly at the limit
        {10000.0, 9550.0, 90.0},
        {10000.0, 9000.0, 90.0},
        {10000.0, 10449.5, -89.9},   // not truncated
        {50000.0, 60000.0, 0.0},     // both at the top of the tape
        {60000.0, 40000.0, 90.0},
        {-2000.0, -1500.0, 0.0},     // both at the bottom
        {0.0, -1000.0, 90.0},
    };
    for (const Case& c : cases) {
        hud_vars.altitude.value = c.module_altitude;
        SliderElement e = slider_with(c.selected);
        EXPECT_NEAR(altitude_bug_y(&e.header), c.expected, kTolerance) << c.module_altitude << " " << c.selected;
    }
}

// A NaN has no integer part: the module's conversion rule gives the lowest
// 32-bit integer, which the limits then turn into the bottom of the range.
TEST_F(Scales, NaNInputsLandOnDefinedPositions) {
    MovingImageElement nan_strip = strip_with(kNaN);
    EXPECT_EQ(speed_tape_y(&nan_strip.header), 0.0);
    EXPECT_EQ(altitude_tape_y(&nan_strip.header), 0.0);

    hud_vars.airspeed.value = kNaN;
    SliderElement speed_selected = slider_with(100.0);
    EXPECT_NEAR(speed_bug_y(&speed_selected.header), -90.24, kTolerance);  // current counts as 45

    hud_vars.altitude.value = 10000.0;
    SliderElement altitude_selected = slider_with(kNaN);
    EXPECT_TRUE(std::isnan(altitude_bug_y(&altitude_selected.header)));  // no integer part taken here
}

}  // namespace
