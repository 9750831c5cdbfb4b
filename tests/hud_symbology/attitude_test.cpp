// Attitude and flight-path callbacks linked into the test: each against its
// limits, folds and exact tests, and against the element and module copies
// of its variables set to different values.
#include <cmath>

#include "hud/frame_update.h"
#include "hud_symbology/symbology_test.h"

namespace {

// Radians whose conversion with the HUD's 57.2957 gives `degrees` (to
// within rounding).
double rad(double degrees) { return degrees / 57.2957; }

// Expected values are decimal products, and rad() is undone by a multiplication, so both carry
// rounding. Where a result must be exact the tests use EXPECT_EQ or compare bits instead.
constexpr double kTolerance = 1e-9;

using Attitude = Symbology;

TEST_F(Attitude, BankPointerReturnsTheElementsBankUnchanged) {
    // Differs from each bank tried below, so a callback that read the module's copy would fail.
    // The 370 shows that the value is neither limited nor folded.
    hud_vars.bank.value = 30.0;
    for (double bank : {12.5, -45.0, 0.0, 370.0}) {
        NeedleElement e = needle_with(bank);
        EXPECT_EQ(bits_of(bank_pointer_value(&e.header)), bits_of(bank)) << bank;
    }
    NeedleElement nan = needle_with(kNaN);
    EXPECT_TRUE(std::isnan(bank_pointer_value(&nan.header)));
}

TEST_F(Attitude, SlipIndicatorIsTheModulesBankPlusTheElementsSlipOverThreePointOne) {
    struct Case {
        double module_bank;
        double slip;
        double expected;
    };
    const Case cases[] = {
        {10.0, 0.0, 10.0},  // no slip: the bank exactly
        {10.0, 6.2, 12.0},
        {-5.0, -3.1, -6.0},
        {0.1, 0.0, 0.1},
        {0.0, 1.0, 0.3225806451612903},
    };
    for (const Case& c : cases) {
        hud_vars.bank.value = c.module_bank;
        NeedleElement e = needle_with(c.slip);
        EXPECT_DOUBLE_EQ(slip_indicator_value(&e.header), c.expected) << c.module_bank << " " << c.slip;
    }
    hud_vars.bank.value = 7.25;
    NeedleElement still = needle_with(0.0);
    // With no slip the added term is zero, so the bank must come back bit for bit and not just
    // within a tolerance.
    EXPECT_EQ(bits_of(slip_indicator_value(&still.header)), bits_of(7.25));
}

TEST_F(Attitude, LadderPitchIsTheElementsPitchLimitedToNinety) {
    hud_vars.pitch.value = 42.0;  // the module's copy is not the one read
    struct Case {
        double pitch;
        double expected;
    };
    // Both limits are inclusive and values inside them pass unchanged, so the comparison below can
    // be exact: 90.000001 becomes 90, while 89.9 stays 89.9.
    const Case cases[] = {
        {95.0, 90.0}, {-95.0, -90.0}, {90.0, 90.0}, {-90.0, -90.0}, {90.000001, 90.0},
        {89.9, 89.9}, {-89.9, -89.9}, {0.0, 0.0},   {5.0, 5.0},
    };
    for (const Case& c : cases) {
        // The helper fills the x, y and angle slots in that order; the ladder takes its pitch from
        // the y slot.
        SpriteElement e = sprite_with(0.0, c.pitch, 0.0);
        EXPECT_EQ(ladder_pitch_y(&e.header), c.expected) << c.pitch;
    }
    // NaN must come out as NaN. A limit written so that a failed comparison picks the bound would
    // turn it into a plausible 90.
    SpriteElement nan = sprite_with(0.0, kNaN, 0.0);
    EXPECT_TRUE(std::isnan(ladder_pitch_y(&nan.header)));
}

TEST_F(Attitude, HeadingScaleFoldsTheElementsHeadingOnceAtOneEighty) {
    hud_vars.heading.value = 90.0;  // the module's copy is not the one read
    struct Case {
        double heading;
        double expected;
    };
    // At 180 or more, 360 is taken off once: 180 becomes -180 and 540 becomes 180, not -180. There
    // is no fold at the low end, so -200 stays as it is.
    const Case cases[] = {
        {180.0, -180.0}, {179.9, 179.9}, {359.0, -1.0}, {0.0, 0.0},    {360.0, 0.0},
        {540.0, 180.0},  {-10.0, -10.0}, {-200.0, -200.0}, {190.0, -170.0},
    };
    for (const Case& c : cases) {
        SpriteElement e = sprite_with(c.heading, 0.0, 0.0);
        EXPECT_DOUBLE_EQ(heading_scale_x(&e.header), c.expected) << c.heading;
    }
    SpriteElement nan = sprite_with(kNaN, 0.0, 0.0);
    EXPECT_TRUE(std::isnan(heading_scale_x(&nan.header)));
}

// The flight path vector and the glideslope reference line share the lateral
// drift: the element's track against the module's heading, limited to 10.
TEST_F(Attitude, LateralDriftIsLimitedToTenDegreesAndNotFolded) {
    struct Case {
        double track_radians;
        double module_heading;
        double expected;
    };
    // The result is (track x 57.2957 - heading), limited to 10 either way, then times 19.6.
    // Heading 9.5 with track 0 gives -9.5 x 19.6 = -186.2, and a drift of 12 gives 10 x 19.6 =
    // 196.
    const Case cases[] = {
        {rad(1.0), 359.0, -196.0},  // -358, not folded to +2
        {rad(112.0), 100.0, 196.0},
        {rad(88.0), 100.0, -196.0},
        {0.0, -10.0, 196.0},  // exactly at the limit
        {0.0, 10.0, -196.0},
        {0.0, 9.5, -186.2},
        {0.0, 0.0, 0.0},
        {0.1, 0.0, 112.299572},  // 0.1 x 57.2957 x 19.6
        {rad(359.0), 1.0, 196.0},
    };
    // Both callbacks run through the same table, so a change to the drift of one symbol alone
    // fails here. The 50 and 2 in the other slots must have no effect.
    const ValueCallback callbacks[] = {flight_path_vector_x, glideslope_reference_line_x};
    for (ValueCallback x : callbacks) {
        for (const Case& c : cases) {
            hud_vars.heading.value = c.module_heading;
            SpriteElement e = sprite_with(c.track_radians, 50.0, 2.0);
            EXPECT_NEAR(x(&e.header), c.expected, kTolerance) << c.track_radians << " " << c.module_heading;
        }
        hud_vars.heading.value = 0.0;
        SpriteElement nan = sprite_with(kNaN, 0.0, 0.0);
        EXPECT_TRUE(std::isnan(x(&nan.header)));
    }
}

// The angle is the frame update's, taken once a frame: the x callback reads
// the module's variables no more than any other symbol does.
TEST_F(Attitude, FlightPathVectorUsesTheFrameUpdatesAngle) {
    // With these values an angle worked out afresh would be about -5.71 degrees, the arctangent of
    // -10 / 100. The stored 2.5 is deliberately different, so the y result of 3 + 2.5 = 5.5 proves
    // the stored angle was used.
    hud_vars.pitch.value = 3.0;
    hud_vars.heading.value = 90.0;
    hud_vars.vertical_speed.value = -10.0;
    hud_vars.ground_speed.value = 100.0;
    hud_state.flight_path_angle = 2.5;
    SpriteElement e = sprite_with(1.6, 40.0, 0.0);  // its empty y slot is not read
    EXPECT_NEAR(flight_path_vector_x(&e.header), (1.6 * 57.2957 - 90.0) * 19.6, 1e-9);
    // Checked between the two calls, because an x callback that rewrote the stored angle would
    // also change the y value that follows.
    EXPECT_EQ(hud_state.flight_path_angle, 2.5);
    EXPECT_EQ(flight_path_vector_y(&e.header), 5.5);
}

TEST_F(Attitude, LocalizerLineFollowsTheDeviatedCourseAndSetsLocInRange) {
    struct Case {
        double deviation;
        double course;
        double heading;
        double expected;
        uint8_t in_range;
    };
    // The course is moved by a quarter of the deviation, corrected by one turn at most, compared
    // with the heading, limited to 10 and scaled by 19.6. So 16.764 gives 4.191 x 19.6 = 82.1436,
    // and 358 with deviation 12 gives 361, folded to 1, so 19.6. The range flag holds up to 16.764
    // inclusive on either side and does not depend on the course.
    const Case cases[] = {
        {16.764, 0.0, 0.0, 82.1436, 1},
        {16.765, 0.0, 0.0, 82.1485, 0},
        {-16.764, 0.0, 0.0, 196.0, 1},  // course 355.809 against heading 0, limited
        {-16.765, 0.0, 0.0, 196.0, 0},
        {12.0, 358.0, 0.0, 19.6, 1},    // 361 folded to 1
        {12.0, 358.0, 5.0, -78.4, 1},
        {0.0, 359.0, 355.0, 78.4, 1},
        {0.0, 360.0, 0.0, 0.0, 1},      // 360 itself becomes 0
        {0.0, 721.0, 355.0, 117.6, 1},  // one correction only: 361
        {0.0, -1.0, 0.0, 196.0, 1},     // 359 against 0
        {0.0, -1.0, 355.0, 78.4, 1},
        {40.0, 100.0, 100.0, 196.0, 0},
        {-40.0, 100.0, 100.0, -196.0, 0},
    };
    for (const Case& c : cases) {
        hud_vars.nav_lateral_deviation.value = c.deviation;
        hud_vars.nav_course.value = c.course;
        hud_vars.heading.value = c.heading;
        // Starts at the opposite of the expected flag, so a callback that leaves it alone fails in
        // both directions.
        hud_state.loc_in_range = c.in_range ? 0 : 1;
        SpriteElement e = sprite_with(1.0, 50.0, 0.0);  // its track and radio height are not read
        EXPECT_NEAR(localizer_line_x(&e.header), c.expected, kTolerance) << c.deviation << " " << c.course;
        EXPECT_EQ(hud_state.loc_in_range, c.in_range) << c.deviation;
    }
    // NaN fails the range comparison, so the flag must drop from 1 to 0 while the position itself
    // stays NaN.
    hud_vars.nav_lateral_deviation.value = kNaN;
    hud_state.loc_in_range = 1;
    SpriteElement e = sprite_with(0.0, 0.0, 0.0);
    EXPECT_TRUE(std::isnan(localizer_line_x(&e.header)));
    EXPECT_EQ(hud_state.loc_in_range, 0);
}

TEST_F(Attitude, LocalizerLineYIsThreeDegreesBelowTheModulesPitch) {
    for (double pitch : {2.0, -4.5, 0.0}) {
        hud_vars.pitch.value = pitch;
        // The y slot holds 50 to show that the line's height comes from the module's pitch and not
        // from the element.
        SpriteElement e = sprite_with(0.0, 50.0, 0.0);
        EXPECT_EQ(localizer_line_y(&e.header), pitch - 3.0);
    }
}

TEST_F(Attitude, GlideslopeReferenceLineYIsTheGlidePathAndSetsGsInRange) {
    struct Case {
        double deviation;
        double pitch;
        double expected;
        uint8_t in_range;
    };
    // The value is deviation x -0.03 + pitch - 3. Deviation 72 at pitch 0 gives -2.16 - 3 = -5.16,
    // and 10 at pitch 4 gives -0.3 + 1 = 0.7. The limit of 72 is inclusive, but passing it clears
    // only the flag: the value goes on unlimited.
    const Case cases[] = {
        {72.0, 0.0, -5.16, 1},
        {-72.0, 0.0, -0.84, 1},
        {72.0001, 0.0, -5.160003, 0},
        {-72.5, 0.0, -0.825, 0},
        {0.0, 3.0, 0.0, 1},
        {10.0, 4.0, 0.7, 1},
    };
    for (const Case& c : cases) {
        hud_vars.nav_vertical_deviation.value = c.deviation;
        hud_vars.pitch.value = c.pitch;
        // Preset to the opposite, as for the localizer, so both setting and clearing have to be
        // done by the call.
        hud_state.gs_in_range = c.in_range ? 0 : 1;
        SpriteElement e = sprite_with(0.0, 50.0, 0.0);
        EXPECT_NEAR(glideslope_reference_line_y(&e.header), c.expected, kTolerance) << c.deviation;
        EXPECT_EQ(hud_state.gs_in_range, c.in_range) << c.deviation;
    }
    hud_vars.nav_vertical_deviation.value = kNaN;
    hud_state.gs_in_range = 1;
    SpriteElement e = sprite_with(0.0, 0.0, 0.0);
    EXPECT_TRUE(std::isnan(glideslope_reference_line_y(&e.header)));
    EXPECT_EQ(hud_state.gs_in_range, 0);
}

// The glide path and flare terms are summed in a fixed order; these inputs
// give a different last bit under any other order.
TEST_F(Attitude, GlidePathAndFlareKeepTheirOrderOfArithmetic) {
    const double deviation = -80.0;
    const double pitch = -14.4;
    // Guards the test itself: if pitch - 3 summed first also gave -15, these inputs could no
    // longer tell the two orders apart. The order kept is (2.4 - 14.4) - 3.
    ASSERT_NE(deviation * -0.03 + (pitch - 3.0), -15.0);
    hud_vars.nav_vertical_deviation.value = deviation;
    hud_vars.pitch.value = pitch;
    hud_vars.glideslope_flag.value = 1.0;
    SpriteElement line = sprite_with(0.0, 50.0, 0.0);
    EXPECT_EQ(bits_of(glideslope_reference_line_y(&line.header)), bits_of(-15.0));
    // At height 50 both cues are above their low-height rules, and with the glideslope flag at 1
    // they take the glide path. They must therefore match the reference line to the last bit.
    SpriteElement high_cue = sprite_with(0.0, 50.0, 0.0);
    EXPECT_EQ(bits_of(primary_guidance_cue_y(&high_cue.header)), bits_of(-15.0));
    EXPECT_EQ(bits_of(approach_guidance_cue_y(&high_cue.header)), bits_of(-15.0));

    const double radio_height = 0.2;
    const double flare_pitch = 0.5;
    // The slope is -0.5 / 8.5, so the bracket is 0 at height 8.5 and 0.5 at height 0. Here it is
    // about 0.488, which leaves about 0.012. The bracket has to be summed before it is subtracted.
    const double in_order = (flare_pitch + 0.0) - (radio_height * -0.058823529411764705 + 0.5);
    ASSERT_NE(flare_pitch - radio_height * -0.058823529411764705 - 0.5, in_order);
    hud_vars.pitch.value = flare_pitch;
    // A zero angle makes the flight path equal to the pitch, which keeps the expected sum above to
    // the flare term alone.
    hud_state.flight_path_angle = 0.0;
    SpriteElement flaring = sprite_with(0.0, radio_height, 0.0);
    EXPECT_EQ(bits_of(approach_guidance_cue_y(&flaring.header)), bits_of(in_order));
}

// One row sets the inputs of all the steering rules at once, so a row can show which rule wins as
// well as what it gives. The last two fields are the expected x of each cue, already multiplied by
// 19.6.
struct Steering {
    const char* name;
    uint8_t nav_source;
    double ap_heading_hold;
    double ap_heading;
    double vor_nav_flag;
    double lateral_deviation;
    double course;
    double heading;
    double gps_bearing_radians;  // the element's
    double track_radians;        // the element's
    double primary;
    double approach;
};

TEST_F(Attitude, GuidanceCuesSteerByTheFirstRuleThatApplies) {
    // The nearest double above 1.0. A hold test that allowed a small tolerance, or accepted
    // anything from 1 up, would take this row for heading hold.
    const double one_up = std::nextafter(1.0, 2.0);
    // The rules are tried in the order GPS, heading hold, VOR course, track. In the first row the
    // bearing gives 85 - 100 = -15, limited to -9, so -176.4, although the selected heading of 130
    // would steer right. The primary cue stops at 9 degrees throughout; the approach cue stops at
    // 9 under GPS but at 11 on hold and track, hence 215.6. Hold differences are not folded: 350
    // against 10 is +340 and steers right.
    const Steering cases[] = {
        // GPS first, whatever else is set; 9 degrees on both cues.
        {"gps 15 left", NavGps, 1.0, 130.0, 1.0, 0.0, 200.0, 100.0, rad(85.0), rad(130.0), -176.4, -176.4},
        {"gps 5 right", NavGps, 0.0, 0.0, 0.0, 0.0, 0.0, 100.0, rad(105.0), rad(60.0), 98.0, 98.0},
        {"gps 20 right", NavGps, 0.0, 0.0, 0.0, 0.0, 0.0, 100.0, rad(120.0), rad(100.0), 176.4, 176.4},
        // Heading hold, exactly 1.0: the selected heading, or the drift when it equals the heading.
        {"hold on heading", NavNone, 1.0, 100.0, 1.0, 0.0, 200.0, 100.0, rad(200.0), rad(103.0), 58.8, 58.8},
        {"hold 5 right", NavVor, 1.0, 105.0, 1.0, 0.0, 200.0, 100.0, rad(200.0), rad(60.0), 98.0, 98.0},
        {"hold 20 right", NavNone, 1.0, 120.0, 0.0, 0.0, 0.0, 100.0, 0.0, rad(100.0), 176.4, 215.6},
        {"hold 20 left", NavIls, 1.0, 80.0, 0.0, 0.0, 0.0, 100.0, 0.0, rad(100.0), -176.4, -215.6},
        {"hold across north", NavNone, 1.0, 350.0, 0.0, 0.0, 0.0, 10.0, 0.0, rad(10.0), 176.4, 215.6},
        // Not exactly 1.0: no heading hold.
        {"hold 0.999", NavNone, 0.999, 105.0, 0.0, 0.0, 0.0, 100.0, 0.0, rad(90.0), -176.4, -196.0},
        {"hold just above 1", NavNone, one_up, 105.0, 0.0, 0.0, 0.0, 100.0, 0.0, rad(90.0), -176.4, -196.0},
        {"hold NaN", NavNone, kNaN, 105.0, 0.0, 0.0, 0.0, 100.0, 0.0, rad(90.0), -176.4, -196.0},
        {"hold -1", NavNone, -1.0, 105.0, 0.0, 0.0, 0.0, 100.0, 0.0, rad(103.0), 58.8, 58.8},
        // Course: any non-zero VOR flag, whatever the navigation source.
        {"vor course folded", NavVor, 0.0, 0.0, 1.0, 12.0, 358.0, 0.0, 0.0, rad(50.0), 19.6, 19.6},
        {"vor flag -1", NavNone, 0.0, 0.0, -1.0, 0.0, 10.0, 0.0, 0.0, rad(50.0), 176.4, 196.0},
        {"vor under ils", NavIls, 0.0, 0.0, 1.0, -20.0, 105.0, 100.0, 0.0, rad(50.0), 0.0, 0.0},
        {"vor course below 0", NavVor, 0.0, 0.0, 1.0, -8.0, 1.0, 355.0, 0.0, rad(50.0), 78.4, 78.4},
        // Track otherwise.
        {"track 15 left", NavNone, 0.0, 0.0, 0.0, 0.0, 0.0, 100.0, 0.0, rad(85.0), -176.4, -215.6},
        {"track 4 right", NavIls, 0.0, 0.0, 0.0, 0.0, 0.0, 100.0, rad(300.0), rad(104.0), 78.4, 78.4},
        {"track not folded", NavNone, 0.0, 0.0, 0.0, 0.0, 0.0, 359.0, 0.0, rad(1.0), -176.4, -215.6},
    };
    for (const Steering& c : cases) {
        // Each input that the rules choose between is set again for every row, so no row inherits
        // a flag from the one before.
        hud_state.nav_source = c.nav_source;
        hud_vars.ap_heading_hold.value = c.ap_heading_hold;
        hud_vars.ap_heading.value = c.ap_heading;
        hud_vars.vor_nav_flag.value = c.vor_nav_flag;
        hud_vars.nav_lateral_deviation.value = c.lateral_deviation;
        hud_vars.nav_course.value = c.course;
        hud_vars.heading.value = c.heading;
        SpriteElement primary = sprite_with(c.track_radians, 50.0, c.gps_bearing_radians);
        SpriteElement approach = sprite_with(c.track_radians, 50.0, c.gps_bearing_radians);
        EXPECT_NEAR(primary_guidance_cue_x(&primary.header), c.primary, kTolerance) << c.name;
        EXPECT_NEAR(approach_guidance_cue_x(&approach.header), c.approach, kTolerance) << c.name;
    }
}

TEST_F(Attitude, GuidanceCueSteeringPassesNaNThrough) {
    hud_vars.heading.value = 100.0;
    // Track and bearing slots both hold NaN, so the first call meets it through the track and the
    // second, under GPS, through the bearing. The limit must not turn it into a full deflection.
    SpriteElement cue = sprite_with(kNaN, 0.0, kNaN);
    EXPECT_TRUE(std::isnan(primary_guidance_cue_x(&cue.header)));
    hud_state.nav_source = NavGps;
    EXPECT_TRUE(std::isnan(approach_guidance_cue_x(&cue.header)));
}

// The expected values for each cue stand side by side because their low-height rules start at
// different heights: 10 for the primary cue and 8.5 for the approach cue.
struct Vertical {
    double radio_height;  // the element's
    double glideslope_flag;
    double vertical_deviation;
    double pitch;
    double flight_path_angle;
    double primary;
    double approach;
    uint8_t flare;
};

TEST_F(Attitude, GuidanceCuesVerticalValueAndFlare) {
    // Above the low heights a glideslope flag greater than 0 selects the glide path and anything
    // else the flight path, 4 - 3 = 1; so 0.5 counts as received and -1 does not. The flare goes
    // before the glide path: at 8.5 with the flag set the result is 1, not 0.7. At 4.25 it is 1 -
    // 0.25 = 0.75, and a height below 0 carries on along the same slope.
    const Vertical cases[] = {
        {10.0, 1.0, 0.0, 4.0, -3.0, 3.0, 1.0, 0},     // primary at its low height; approach on the glide path
        {10.0001, 0.0, 0.0, 4.0, -3.0, 1.0, 1.0, 0},  // above it, no glideslope: the flight path
        {20.0, 0.5, 10.0, 4.0, -3.0, 0.7, 0.7, 0},    // glideslope received: the glide path
        {20.0, -1.0, 10.0, 4.0, -3.0, 1.0, 1.0, 0},
        {20.0, 0.0, 10.0, 4.0, -3.0, 1.0, 1.0, 0},
        {8.5, 1.0, 10.0, 4.0, -3.0, 3.0, 1.0, 1},     // flare starts: exactly the flight path
        {8.5000001, 0.0, 0.0, 4.0, -3.0, 3.0, 1.0, 0},
        {0.0, 1.0, 10.0, 4.0, -3.0, 3.0, 0.5, 1},     // half a degree under the flight path
        {4.25, 0.0, 0.0, 4.0, -3.0, 3.0, 0.75, 1},
        {-5.0, 0.0, 0.0, 4.0, -3.0, 3.0, 0.20588235294117652, 1},
    };
    for (const Vertical& c : cases) {
        hud_vars.glideslope_flag.value = c.glideslope_flag;
        hud_vars.nav_vertical_deviation.value = c.vertical_deviation;
        hud_vars.pitch.value = c.pitch;
        hud_state.flight_path_angle = c.flight_path_angle;
        // Starts at the opposite of the expected flare, which lets the two checks below tell the
        // cues apart: the primary call must leave it and the approach call must change it.
        hud_state.flare_active = c.flare ? 0 : 1;
        SpriteElement primary = sprite_with(0.0, c.radio_height, 0.0);
        SpriteElement approach = sprite_with(0.0, c.radio_height, 0.0);
        // The primary cue has to be called first; after the approach cue has written the flag, the
        // check that it was left alone would fail.
        EXPECT_NEAR(primary_guidance_cue_y(&primary.header), c.primary, kTolerance) << c.radio_height;
        EXPECT_EQ(hud_state.flare_active, c.flare ? 0 : 1) << "the primary cue writes no state";
        EXPECT_NEAR(approach_guidance_cue_y(&approach.header), c.approach, kTolerance) << c.radio_height;
        EXPECT_EQ(hud_state.flare_active, c.flare) << c.radio_height;
    }
}

TEST_F(Attitude, GuidanceCuesWithNaNRadioHeightSkipTheLowHeightRules) {
    hud_vars.pitch.value = 4.0;
    hud_state.flight_path_angle = -3.0;
    // Set beforehand so that the approach cue has to clear it. NaN is neither at nor below a
    // height limit, so both cues act as if high and give 4 - 3 = 1.
    hud_state.flare_active = 1;
    SpriteElement cue = sprite_with(0.0, kNaN, 0.0);
    EXPECT_EQ(primary_guidance_cue_y(&cue.header), 1.0);
    EXPECT_EQ(approach_guidance_cue_y(&cue.header), 1.0);
    EXPECT_EQ(hud_state.flare_active, 0);
}

}  // namespace
