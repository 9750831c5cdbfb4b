// Compass pointers and wind arrow linked into the test: the two
// relative-angle rules at and around the heading, the track pointer's own
// radian constant, and the deviation bar's unclamped offset. The element's
// direction is set apart from the module's copy of the same variable, and
// the heading is always the module's.
#include "hud_symbology/symbology_test.h"

namespace {

constexpr double kTolerance = 1e-9;

struct Relative {
    double angle;
    double heading;
    double expected;
};

// A direction equal to the heading is a full turn.
const Relative kFullTurnAtHeading[] = {
    {10.0, 350.0, 20.0}, {350.0, 10.0, 340.0}, {90.0, 90.0, 360.0}, {0.0, 0.0, 360.0},
    {0.0, 359.0, 1.0},   {359.0, 0.0, 359.0},  {400.0, 10.0, 390.0}, {-10.0, 10.0, 340.0},
    {10.0, 400.0, -30.0}, {90.0, 89.5, 0.5},   {89.5, 90.0, 359.5},
};

// A direction equal to the heading is exactly 0.
const Relative kZeroAtHeading[] = {
    {90.0, 90.0, 0.0},   {0.0, 0.0, 0.0},       {10.0, 350.0, 20.0}, {350.0, 10.0, 340.0},
    {400.0, 10.0, 390.0}, {-10.0, 10.0, 340.0}, {90.0, 89.5, 0.5},   {89.5, 90.0, 359.5},
};

using Compass = Symbology;

TEST_F(Compass, WindArrowGivesAFullTurnAtTheHeading) {
    for (const Relative& c : kFullTurnAtHeading) {
        hud_vars.heading.value = c.heading;
        NeedleElement e = needle_with(c.angle);
        EXPECT_EQ(wind_arrow_value(&e.header), c.expected) << c.angle << " " << c.heading;
    }
}

TEST_F(Compass, HeadingBugTakesTheElementsSelectedHeadingAFullTurnAtTheHeading) {
    for (const Relative& c : kFullTurnAtHeading) {
        hud_vars.heading.value = c.heading;
        hud_vars.ap_heading.value = c.angle + 45.0;
        SpriteElement e = sprite_with(0.0, 0.0, c.angle);
        EXPECT_EQ(heading_bug_angle(&e.header), c.expected) << c.angle << " " << c.heading;
    }
}

// The course pointer and the deviation bar share this callback.
TEST_F(Compass, CoursePointerTakesTheElementsCourseZeroAtTheHeading) {
    for (const Relative& c : kZeroAtHeading) {
        hud_vars.heading.value = c.heading;
        hud_vars.nav_course.value = c.angle + 45.0;
        SpriteElement e = sprite_with(0.0, 0.0, c.angle);
        const double result = course_pointer_angle(&e.header);
        EXPECT_EQ(result, c.expected) << c.angle << " " << c.heading;
        if (c.expected == 0.0) {
            EXPECT_EQ(bits_of(result), bits_of(0.0)) << "exactly 0";
        }
    }
}

TEST_F(Compass, TrackPointerConvertsWithItsOwnConstantThenAFullTurnAtTheHeading) {
    struct Case {
        double track_radians;
        double heading;
        double expected;
    };
    const Case cases[] = {
        {1.0, 0.0, 57.29577951},
        {1.0, 57.29577951, 360.0},
        {0.1, 0.0, 5.729577951},  // 5.72957 with the HUD's other constant
        {0.0, 0.0, 360.0},
        {-0.1, 0.0, 354.270422049},
        {2.0, 100.0, 14.59155902},
    };
    for (const Case& c : cases) {
        hud_vars.heading.value = c.heading;
        SpriteElement e = sprite_with(0.0, 0.0, c.track_radians);
        EXPECT_NEAR(track_pointer_angle(&e.header), c.expected, kTolerance) << c.track_radians << " " << c.heading;
    }
}

TEST_F(Compass, RelativeAnglesPassNaNThrough) {
    const ValueCallback sprite_angles[] = {track_pointer_angle, heading_bug_angle, course_pointer_angle};
    for (double heading : {kNaN, 90.0}) {
        hud_vars.heading.value = heading;
        const double angle = std::isnan(heading) ? 90.0 : kNaN;
        for (ValueCallback angle_of : sprite_angles) {
            SpriteElement e = sprite_with(0.0, 0.0, angle);
            EXPECT_TRUE(std::isnan(angle_of(&e.header))) << "heading " << heading;
        }
        NeedleElement wind = needle_with(angle);
        EXPECT_TRUE(std::isnan(wind_arrow_value(&wind.header))) << "heading " << heading;
    }
}

TEST_F(Compass, DeviationBarOffsetIsTheElementsDeviationTimesMinus024Unclamped) {
    hud_vars.nav_lateral_deviation.value = 5.0;
    struct Case {
        double deviation;
        double expected;
    };
    const Case cases[] = {{-50.0, 12.0}, {127.0, -30.48}, {0.0, 0.0}, {1000.0, -240.0}, {-127.0, 30.48}};
    for (const Case& c : cases) {
        SpriteElement e = sprite_with(c.deviation, 0.0, 90.0);
        EXPECT_NEAR(course_deviation_bar_x(&e.header), c.expected, kTolerance) << c.deviation;
    }
}

}  // namespace
