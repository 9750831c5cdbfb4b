// The GPS dial's needle and distance callbacks, called through their
// records as the host calls them: values, texts, the wrap of the needle and
// the hidden flags that follow the GPS distance.
#include <cmath>
#include <limits>

#include "gps_gauge.h"

namespace {

using Callbacks = GpsGaugeTest;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

double miles(double nm) { return nm * expected::metres_per_mile; }

TEST_F(Callbacks, DistanceTextAndResult) {
    struct Case {
        const char* what;
        double metres;
        const char* before;  // the buffer's text from the last call
        const char* text;
        double returned;
        bool hidden;
    };
    const double m = expected::metres_per_mile;
    const Case cases[] = {
        {"zero", 0.0, "prev", " 0.0", 0.0, true},
        {"a millimetre", 0.001, "prev", " 0.0", 0.001 / m, false},
        {"tenths, rounded", miles(5.06), "prev", " 5.1", miles(5.06) / m, false},
        {"just under 9.95", miles(9.949), "prev", " 9.9", miles(9.949) / m, false},
        // From 9.95 the tenths would round to 10.0: the whole-number 10,
        // whatever the text was before (a jump from far away, the first frame).
        {"9.95 after tenths", miles(9.95), " 9.9", "  10", miles(9.95) / m, false},
        {"9.959 after tenths", miles(9.959), " 9.9", "  10", miles(9.959) / m, false},
        {"9.959 after whole", miles(9.959), "  10", "  10", miles(9.959) / m, false},
        {"jump from 666 to 9.9995", miles(9.9995), " 666", "  10", miles(9.9995) / m, false},
        {"first frame at 10 NM, just under in metres", 18521.75, "", "  10", 18521.75 / m, false},
        {"ten miles", miles(10.0), "prev", "  10", 10.0, false},
        {"first frame at exactly ten miles", miles(10.0), "", "  10", 10.0, false},
        {"whole miles truncate", miles(123.99), "prev", " 123", miles(123.99) / m, false},
        {"under the limit", miles(9998.7), "prev", "9998", miles(9998.7) / m, false},
        {"over the limit", miles(20000.0), "prev", "9999", 9999.0, false},
        {"1e300", 1e300, "prev", "9999", 9999.0, false},
        {"+inf", kInf, "prev", "9999", 9999.0, false},
        // Negative distances give five characters or more; the text keeps
        // the first four, within the buffer.
        {"minus one mile", -m, "prev", " -1.", -1.0, false},
        {"-1e300", -1e300, "prev", " -53", -1e300 / m, false},  // -5.399e296
        {"-inf", -kInf, "prev", " -in", -kInf, false},
        {"negative zero", -0.0, "prev", " -0.", -0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text.fill(c.before);
        refresh(90.0, c.metres);
        readout()->header.image_flags = c.hidden ? 0x6 : 0x6 | kHiddenFlag;
        host.calls.clear();
        const double returned = call_distance();
        EXPECT_EQ(returned, c.returned);
        EXPECT_EQ(std::signbit(returned), std::signbit(c.returned));
        EXPECT_EQ(text.str(), c.text);
        EXPECT_TRUE(text.terminated());
        EXPECT_TRUE(text.guards_intact());
        EXPECT_EQ(hidden(element::distance_readout), c.hidden);
        EXPECT_TRUE(host.calls.empty());
    }
}

TEST_F(Callbacks, NotANumberDistanceHidesAndKeepsTheText) {
    text.fill(" 4.2");
    refresh(90.0, kNaN);
    EXPECT_TRUE(std::isnan(call_distance()));
    EXPECT_EQ(text.str(), " 4.2");
    EXPECT_TRUE(text.guards_intact());
    EXPECT_TRUE(hidden(element::distance_readout));
    EXPECT_TRUE(host.calls.empty());
}

// Along a flight through the ten-mile band the readout goes from tenths to
// the whole-number 10 at 9.95, from whichever side the distance comes.
TEST_F(Callbacks, DistanceTextAcrossTheTenMileBand) {
    struct Step {
        double nm;
        const char* text;
    };
    const Step steps[] = {
        {9.90, " 9.9"}, {9.949, " 9.9"}, {9.951, "  10"}, {9.999, "  10"}, {10.0, "  10"},
        {10.5, "  10"}, {9.97, "  10"},  {9.95, "  10"},  {9.94, " 9.9"},
    };
    for (const Step& s : steps) {
        refresh(0.0, miles(s.nm));
        call_distance();
        EXPECT_EQ(text.str(), s.text) << s.nm << " NM";
    }
}

TEST_F(Callbacks, NeedleIsTheBearingRelativeToTheHeading) {
    struct Case {
        double bearing, heading, expected;
    };
    const Case cases[] = {
        {10.0, 350.0, 20.0},  {350.0, 10.0, 340.0}, {90.0, 90.0, 0.0},   // equal: 0, not 360
        {0.0, 359.5, 0.5},    {0.0, 0.0, 0.0},      {359.0, 0.0, 359.0},
        {10.0, 730.0, -360.0},  // 360 is added once only
        {720.0, 0.0, 720.0},    // nor is a large value folded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bearing " << c.bearing << ", heading " << c.heading);
        host.reset();
        host.set(expected::reference_heading, c.heading);
        refresh(c.bearing, 1000.0);
        EXPECT_EQ(call_needle(), c.expected);
        // One call to the host: the heading looked up into the module's own record.
        ASSERT_EQ(host.calls.size(), 1u);
        EXPECT_EQ(host.calls[0].slot, host_slot::LookupVar);
        const HostVar* var = reinterpret_cast<const HostVar*>(host.calls[0].args[0]);
        EXPECT_EQ(var->token, expected::reference_heading);
        EXPECT_EQ(var->value, c.heading);
        EXPECT_NE(static_cast<const void*>(var), static_cast<const void*>(&needle()->var));
    }
}

TEST_F(Callbacks, NeedleReadsTheSlotItIsGiven) {
    host.set(expected::reference_heading, 100.0);
    refresh(0.0, 1000.0);
    VarSlot slot = needle()->var;
    slot.value = 130.0;
    EXPECT_EQ(needle()->var_callback(&slot), 30.0);
}

// Each callback hides its own element while the refreshed GPS distance is
// zero or not a number, shows it otherwise, and changes no other bit.
TEST_F(Callbacks, VisibilityFollowsTheDistance) {
    struct Case {
        double metres;
        bool hidden;
    };
    const Case cases[] = {
        {0.0, true},      {-0.0, true},     {kNaN, true},           {0.001, false},
        {-0.001, false},  {4.9e-324, false}, {kInf, false},          {miles(9999.0), false},
    };
    const uint32_t needle_flags = needle()->header.image_flags;
    const uint32_t readout_flags = readout()->header.image_flags;
    for (uint32_t other_bits : {0u, ~kHiddenFlag}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.metres << " m, other bits " << std::hex << other_bits);
            const uint32_t start = c.hidden ? 0 : kHiddenFlag;  // the opposite state
            needle()->header.image_flags = needle_flags | other_bits | start;
            readout()->header.image_flags = readout_flags | other_bits | start;
            const uint32_t want = c.hidden ? kHiddenFlag : 0;
            refresh(45.0, c.metres);

            call_needle();
            EXPECT_EQ(needle()->header.image_flags, needle_flags | other_bits | want);
            EXPECT_EQ(readout()->header.image_flags, readout_flags | other_bits | start) << "needle callback";

            call_distance();
            EXPECT_EQ(readout()->header.image_flags, readout_flags | other_bits | want);
            EXPECT_EQ(needle()->header.image_flags, needle_flags | other_bits | want) << "distance callback";

            EXPECT_EQ(dial_face()->header.image_flags, 0x4001u);
            EXPECT_EQ(index_mark()->header.image_flags, 0x5u);
        }
    }
}

// Hidden elements come back only through their own callbacks, which the host
// keeps calling while they are hidden.
TEST_F(Callbacks, ZeroDistanceHidesBothAndTheNextDistanceShowsThem) {
    refresh(45.0, 0.0);
    call_needle();
    call_distance();
    EXPECT_TRUE(hidden(element::bearing_needle));
    EXPECT_TRUE(hidden(element::distance_readout));
    EXPECT_EQ(text.str(), " 0.0");

    refresh(45.0, miles(2.0));
    call_needle();
    call_distance();
    EXPECT_FALSE(hidden(element::bearing_needle));
    EXPECT_FALSE(hidden(element::distance_readout));
    EXPECT_EQ(text.str(), " 2.0");
}

}  // namespace
