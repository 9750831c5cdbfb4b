// plot_layout_test.cpp - the scales, tick labels, units and event marks of
// a flight plot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/drawing/plot_layout.h"

namespace {

// Checks the arithmetic and text of a flight plot without drawing one: literal inputs go straight
// to the layout functions and the results are compared with values worked out by hand. Scales for
// values and for time, their labels, the change from file units to pilot units and the parsing of
// an events log are tested independently, with no shared state.
TEST(NiceScale, RoundTicksThatHoldTheRange) {
    struct Case {
        double low, high;
        int wanted;
        double step, first, last;
    } cases[] = {
        {0, 100, 4, 50, 0, 100},          // 25 would be a step of 2.5 x 10
        {-3.2, 17.9, 4, 10, -10, 20},
        {1432.5, 2501.0, 4, 500, 1000, 3000},
        {0.0, 0.07, 4, 0.02, 0, 0.08},
        {140, 140, 4, 5, 130, 150},       // flat: a range around the value
        {0, 0, 4, 0.5, -1, 1},
        {-25, 0, 4, 10, -30, 0},
    };
    // The expected steps equal the range over the wanted count, rounded up to 1, 2 or 5 times a
    // power of ten: 21.1 / 4 is 5.3, so 10, and 0.07 / 4 is 0.0175, so 0.02.
    for (const Case& c : cases) {
        const Scale s = nice_scale(c.low, c.high, c.wanted);
        EXPECT_DOUBLE_EQ(s.step, c.step) << c.low << ".." << c.high;
        EXPECT_DOUBLE_EQ(s.ticks.front(), c.first) << c.low << ".." << c.high;
        // The last tick gets a tolerance because multiples of a step such as 0.02 are not exact in
        // binary.
        EXPECT_NEAR(s.ticks.back(), c.last, 1e-9) << c.low << ".." << c.high;
        EXPECT_LE(s.low, c.low);
        EXPECT_GE(s.high, c.high);
    }
}

TEST(MinimumSpan, SteadyValuesLookSteady) {
    EXPECT_EQ(minimum_span("degrees, nose up +"), 5);
    EXPECT_EQ(minimum_span("knots"), 10);
    EXPECT_EQ(minimum_span("ft/min"), 200);
    EXPECT_EQ(minimum_span("feet"), 100);
    EXPECT_EQ(minimum_span("flag"), 1);
}

// The second argument picks the format, so labels along one axis agree: zero on a 298 s axis is
// "0:00", not "0 s".
TEST(TickLabels, DigitsFollowTheStep) {
    EXPECT_EQ(tick_label(1500, 500), "1500");
    EXPECT_EQ(tick_label(0.04, 0.02), "0.04");
    EXPECT_EQ(tick_label(-2.5, 0.5), "-2.5");
    EXPECT_EQ(time_label(30, 60), "30 s");
    EXPECT_EQ(time_label(0, 298), "0:00");
    EXPECT_EQ(time_label(150, 298), "2:30");
    EXPECT_EQ(time_label(36000, 36000), "10:00:00");
}

TEST(TimeScale, StepsAClockReads) {
    struct Case {
        double seconds;
        double step, last;
    } cases[] = {
        {3.3, 0.5 * 2, 4},   // 1 s steps
        {60, 10, 60},
        {298.4, 30, 300},    // the approach: every half minute
        {36000, 3600, 36000},
        {400000, 7200 * 6, 432000},
    };
    for (const Case& c : cases) {
        const Scale s = time_scale(c.seconds, 10);
        EXPECT_DOUBLE_EQ(s.step, c.step) << c.seconds;
        EXPECT_DOUBLE_EQ(s.ticks.front(), 0) << c.seconds;
        // Ticks stop at the flight's end while the scale's high rounds up to a whole step: 298.4 s
        // with a step of 30 has no tick past 270 but a high of 300.
        EXPECT_LE(s.ticks.back(), c.seconds + 1e-9) << c.seconds;
        EXPECT_DOUBLE_EQ(s.high, c.last) << c.seconds;
    }
}

// The factor multiplies the file's value: a vertical speed of 8.3 ft/s plots as 498 ft/min, and a
// pitch of -3 as 3 degrees nose up.
TEST(Presentation, PilotUnitsAndSigns) {
    EXPECT_DOUBLE_EQ(plot_presentation("vertical_speed", "ft/s").factor, 60.0);
    EXPECT_STREQ(plot_presentation("vertical_speed", "ft/s").unit, "ft/min");
    EXPECT_DOUBLE_EQ(plot_presentation("pitch", "degrees").factor, -1.0);  // the file has the nose down positive
    EXPECT_DOUBLE_EQ(plot_presentation("bank", "degrees").factor, -1.0);
    EXPECT_NEAR(plot_presentation("gps_distance", "m").factor * 1852, 1.0, 1e-12);
    EXPECT_NEAR(plot_presentation("ground_speed", "ft/s").factor * 168.781, 100, 0.01);  // 100 kt
    EXPECT_STREQ(plot_presentation("airspeed", "kt").unit, "kt");  // as the file gives it
    EXPECT_DOUBLE_EQ(plot_presentation("airspeed", "kt").factor, 1.0);
}

TEST(EventsLog, MarksEventsAndClicks) {
    const std::string log =
        "frame 10: left click at (120, 70): area 0 (100, 50, 40 x 40)\r\n"
        "frame 30: event 0x101F5 parameter 110: the selected airspeed (ap_airspeed) is now 110\n"
        "a line of something else\n"
        "frame 5130: right click at (940, 40): no mouse area takes it\n";
    std::vector<EventMark> marks;
    std::string error;
    ASSERT_TRUE(parse_events_log(log, "events.log", &marks, &error)) << error;
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].frame, 10);
    EXPECT_EQ(marks[0].label, "left click at (120, 70)");
    EXPECT_EQ(marks[1].frame, 30);
    EXPECT_EQ(marks[1].label, "event 0x101F5");
    EXPECT_EQ(marks[2].frame, 5130);
    EXPECT_FALSE(parse_events_log("ok\nframe x: what\n", "e.log", &marks, &error));
    EXPECT_EQ(error, "e.log:2: expected \"frame N: ...\"");
}

}  // namespace
