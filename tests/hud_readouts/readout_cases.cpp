// readout_cases.cpp - expected texts and values of the variable-driven HUD
// readouts, at their documented edges, their capacity limits and for NaN,
// infinities and +-1e300. A whole value comes back as its 32-bit pattern
// read unsigned: -12 is returned as 4294967284, 0x80000000 as 2147483648.
#include "hud_readouts/readout_cases.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "hud_readouts/guarded_text.h"

namespace {

// Serves both as an input and as an expected result; same_result() accepts any NaN for it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The result of turning a NaN or an out-of-range double into a 32-bit whole number on x86. Printed
// as signed it reads -2147483648, which explains the texts starting with "-21": three characters
// of room leave "-21", five leave "-2147".
constexpr double kUnrepresentable = 2147483648.0;  // 0x80000000 read unsigned
// Two to the power 32, used to write a negative whole result as its unsigned reading: for -5 the
// table holds kTwo32 - 5, which is 4294967291.
constexpr double kTwo32 = 4294967296.0;

}  // namespace

// Copying the bytes keeps the pattern exact, where a numeric conversion would not: from_bits(0xFF)
// has a lowest byte of 0xFF, while the number 255.0 is stored as 0x406FE00000000000 and has a
// lowest byte of 0.
double from_bits(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

bool same_result(double got, double want) {
    // NaN is unequal even to itself, so it must be settled before the comparisons below, which
    // would reject a correct NaN.
    if (std::isnan(want)) return std::isnan(got);
    // Zero and minus zero compare equal, so the sign is checked as well. The distance readout must
    // return -0.0 for -0.0, and the altitude readout must return plain 0 for -9.9.
    if (got == want) return std::signbit(got) == std::signbit(want);
    // The margin scales with the expected value: near 5.9e299 a rounding difference in the product
    // is accepted, while an expected 0 leaves no margin at all. Whole results stay distinct,
    // because even neighbours near 4294967295 differ by far more than the margin of about 0.004.
    return std::fabs(got - want) <= 1e-12 * std::fabs(want);
}

// Two styles of return value appear in the rows. Some readouts hand back the double itself, so
// heading 5.7 shows "H 005" and returns 5.7; others return the whole number they show, so wind
// speed 12.9 shows " 12" and returns 12. The cut affects the text alone: wind speed 1000 shows
// "100" but still returns 1000.
const std::vector<ReadoutTable>& element_variable_readouts() {
    // Worked rows: ground speed 100 times 0.592531 is 59.2531, shown as " 59DME" and returned
    // unrounded. Vertical speed -20.37 times 6 is -122.22, whole -122, times ten -1220, returned
    // as 4294966076. Input 35791395 gives 2147483700, above the signed limit 2147483647, so the
    // text shows the negative reading while the return value stays positive. Radio height 426.7
    // metres is about 1399.9 feet and shows "1399"; 426.8 is about 1400.3 and leaves the text
    // empty, though 1400 is still returned.
    static const std::vector<ReadoutTable> tables = {
        {"heading_readout", 4, 5, {
            {5.7, 0, "H 005", 5.7, 0},
            {359.9, 0, "H 359", 359.9, 0},
            {360.0, 0, "H 360", 360.0, 0},
            {0.0, 0, "H 000", 0.0, 0},
            {-5.7, 0, "H -05", -5.7, 0},
            {-123.4, 0, "H -12", -123.4, 0},  // "H -123" cut to five
            {1000.0, 0, "H 100", 1000.0, 0},
            {kNaN, 0, "H -21", kNaN, 0},
            {kInf, 0, "H -21", kInf, 0},
            {-kInf, 0, "H -21", -kInf, 0},
            {1e300, 0, "H -21", 1e300, 0},
            {-1e300, 0, "H -21", -1e300, 0},
        }},
        {"wind_speed_readout", 6, 3, {
            {0.0, 0, "  0", 0, 0},
            {0.99, 0, "  0", 0, 0},
            {12.9, 0, " 12", 12, 0},
            {999.9, 0, "999", 999, 0},
            {1000.0, 0, "100", 1000, 0},
            {-5.0, 0, " -5", kTwo32 - 5, 0},
            {-12.5, 0, "-12", kTwo32 - 12, 0},
            {kNaN, 0, "-21", kUnrepresentable, 0},
            {kInf, 0, "-21", kUnrepresentable, 0},
            {-kInf, 0, "-21", kUnrepresentable, 0},
            {1e300, 0, "-21", kUnrepresentable, 0},
            {-1e300, 0, "-21", kUnrepresentable, 0},
        }},
        {"mach_readout", 8, 4, {
            {512, 0, ".249", 249, 0},  // 249.99936
            {1024, 0, ".499", 499, 0},
            {0, 0, ".  0", 0, 0},
            {20, 0, ".  9", 9, 0},
            {2048, 0, ".999", 999, 0},
            {2049, 0, ".100", 1000, 0},  // ".1000" cut to four
            {8193, 0, ".400", 4000, 0},
            {-3, 0, ". -1", kTwo32 - 1, 0},
            {-100, 0, ".-48", kTwo32 - 48, 0},
            {kNaN, 0, ".-21", kUnrepresentable, 0},
            {kInf, 0, ".-21", kUnrepresentable, 0},
            {-kInf, 0, ".-21", kUnrepresentable, 0},
            {1e300, 0, ".-21", kUnrepresentable, 0},
            {-1e300, 0, ".-21", kUnrepresentable, 0},
        }},
        {"ground_speed_label", 9, 2, {
            {0, 0, "GS", 1.0, 0},
            {kNaN, kNaN, "GS", 1.0, 0},
            {1e300, -kInf, "GS", 1.0, 0},
        }},
        {"ground_speed_readout", 10, 9, {
            {0, 0, "  0DME", 0, 0},
            {100, 0, " 59DME", 59.2531, 0},
            {168.77, 0, "100DME", 100.00145687, 0},
            {168.76, 0, " 99DME", 99.99553156, 0},
            {-50, 0, "-29DME", -29.62655, 0},
            {1e6, 0, "592531DME", 592531, 0},
            {1e7, 0, "5925310DM", 5925310, 0},  // cut to nine
            {kNaN, 0, "-21474836", kNaN, 0},
            {kInf, 0, "-21474836", kInf, 0},
            {-kInf, 0, "-21474836", -kInf, 0},
            {1e300, 0, "-21474836", 5.92531e299, 0},
            {-1e300, 0, "-21474836", -5.92531e299, 0},
        }},
        {"selected_heading_readout", 11, 7, {
            {5.9, 0, "HDG   5", 5.9, 0},
            {359.9, 0, "HDG 359", 359.9, 0},
            {0, 0, "HDG   0", 0, 0},
            {-90.5, 0, "HDG -90", -90.5, 0},
            {1000, 0, "HDG 100", 1000, 0},
            {kNaN, 0, "HDG -21", kNaN, 0},
            {kInf, 0, "HDG -21", kInf, 0},
            {-kInf, 0, "HDG -21", -kInf, 0},
            {1e300, 0, "HDG -21", 1e300, 0},
            {-1e300, 0, "HDG -21", -1e300, 0},
        }},
        {"course_readout", 12, 7, {
            {90, 0, "CRS  90", 90, 0},
            {270.7, 0, "CRS 270", 270.7, 0},
            {-1, 0, "CRS  -1", -1, 0},
            {-0.5, 0, "CRS   0", -0.5, 0},
            {kNaN, 0, "CRS -21", kNaN, 0},
            {kInf, 0, "CRS -21", kInf, 0},
            {-kInf, 0, "CRS -21", -kInf, 0},
            {1e300, 0, "CRS -21", 1e300, 0},
            {-1e300, 0, "CRS -21", -1e300, 0},
        }},
        // First variable metres, second the GPS flags word, tested on its lowest byte.
        {"gps_distance_readout", 13, 8, {
            {1851.8519, 0, "1.0 NM", 1.0, 0},
            {0, 0, "0.0 NM", 0, 0},
            {185111.16, 0, "100.0 NM", 99.96002380103938, 0},  // rounded after the test
            {185185.18, 0, "100.0 NM", 99.9999946, 0},
            {185185.19, 0, " 100 NM", 100.00000000000001, 0},
            {501666.68, 0, " 270 NM", 270.9000001566, 0},
            {1851851.9, 0, "1000 NM", 1000, 0},
            {18518519, 0, "10000 NM", 10000, 0},
            {185185190, 0, "100000 N", 100000, 0},  // cut to eight
            {-1851.8519, 0, "-1.0 NM", -1.0, 0},
            {1851.8519, from_bits(0xFF), "--- NM", 1.0, 0},
            {1e300, from_bits(0x3FF00000000000FF), "--- NM", 5.399999859600004e296, 0},
            {kNaN, from_bits(0xFFFFFFFFFFFFFFFF), "--- NM", kNaN, 0},
            {1851.8519, from_bits(0xFE), "1.0 NM", 1.0, 0},
            {1851.8519, 255.0, "1.0 NM", 1.0, 0},  // the number 255 has a low byte of 0
            {kNaN, 0, "-2147483", kNaN, 0},
            {kInf, 0, "-2147483", kInf, 0},
            {-kInf, 0, "-inf NM", -kInf, 0},
            {1e300, 0, "-2147483", 5.399999859600004e296, 0},
            {-1e300, 0, "-5399999", -5.399999859600004e296, 0},
        }},
        // First variable the DME distance, second the unread auxiliary one.
        {"dme_readout", 20, 4, {
            {-1.0, 0, "---", -1.0, 0},
            {-1.0000000000000002, 0, "-1.0", -1.0000000000000002, 0},
            {99.94, 0, "99.9", 99.94, 0},
            {99.96, 0, "100.", 99.96, 0},  // "100.0" cut to four
            {100.0, 0, "100", 100.0, 0},
            {-2.5, 0, "-2.5", -2.5, 0},
            {0.0, 0, "0.0", 0.0, 0},
            {-0.0, 0, "-0.0", -0.0, 0},
            {150.7, 0, "150", 150.7, 0},
            {9999.9, 0, "9999", 9999.9, 0},
            {10000, 0, "1000", 10000, 0},
            {-9.94, 0, "-9.9", -9.94, 0},
            {-9.96, 0, "-10.", -9.96, 0},
            {-100, 0, "-100", -100, 0},
            {99.94, 1e300, "99.9", 99.94, 0},
            {kNaN, 0, "-214", kNaN, 0},
            {kInf, 0, "-214", kInf, 0},
            {-kInf, 0, "-inf", -kInf, 0},
            {1e300, 0, "-214", 1e300, 0},
            {-1e300, 0, "-100", -1e300, 0},
        }},
        // Ten times the whole of six times the value, in 32-bit arithmetic.
        {"vertical_speed_readout", 21, 8, {
            {-20.37, 0, "-1220 VS", kTwo32 - 1220, 0},
            {0.16, 0, "   0 VS", 0, 0},
            {-0.16, 0, "   0 VS", 0, 0},
            {10, 0, " 600 VS", 600, 0},
            {166.7, 0, "10000 VS", 10000, 0},
            {-166.7, 0, "-10000 V", kTwo32 - 10000, 0},
            {35791394, 0, "21474836", 2147483640, 0},
            {35791395, 0, "-2147483", 2147483700, 0},  // the product wraps past 2^31
            {kNaN, 0, "   0 VS", 0, 0},  // 0x80000000 times ten wraps to 0
            {kInf, 0, "   0 VS", 0, 0},
            {-kInf, 0, "   0 VS", 0, 0},
            {1e300, 0, "   0 VS", 0, 0},
            {-1e300, 0, "   0 VS", 0, 0},
        }},
        {"selected_speed_readout", 27, 3, {
            {109.99, 0, "SEL", 109, 1},
            {110.0, 0, "110", 110, 0},
            {250.5, 0, "250", 250, 0},
            {0, 0, "SEL", 0, 1},
            {-5, 0, "SEL", kTwo32 - 5, 1},
            {1000, 0, "100", 1000, 0},
            {2147483647.0, 0, "214", 2147483647.0, 0},
            {kNaN, 0, "SEL", kUnrepresentable, 1},
            {kInf, 0, "SEL", kUnrepresentable, 1},
            {-kInf, 0, "SEL", kUnrepresentable, 1},
            {1e300, 0, "SEL", kUnrepresentable, 1},
            {-1e300, 0, "SEL", kUnrepresentable, 1},
        }},
        {"selected_altitude_readout", 36, 5, {
            {3000, 0, " 3000", 3000, 0},
            {35000.9, 0, "35000", 35000, 0},
            {99999, 0, "99999", 99999, 0},
            {100000, 0, "10000", 100000, 0},
            {-500, 0, " -500", kTwo32 - 500, 0},
            {-9999, 0, "-9999", kTwo32 - 9999, 0},
            {-10000, 0, "-1000", kTwo32 - 10000, 0},
            {kNaN, 0, "-2147", kUnrepresentable, 0},
            {kInf, 0, "-2147", kUnrepresentable, 0},
            {-kInf, 0, "-2147", kUnrepresentable, 0},
            {1e300, 0, "-2147", kUnrepresentable, 0},
            {-1e300, 0, "-2147", kUnrepresentable, 0},
        }},
        // The whole altitude with its units digit dropped toward zero.
        {"altitude_readout", 47, 6, {
            {345.9, 0, "  340B", 340, 0},
            {99.0, 0, "   90B", 90, 0},
            {-125, 0, " -120B", kTwo32 - 120, 0},
            {9.9, 0, "    0B", 0, 0},
            {-9.9, 0, "    0B", 0, 0},
            {12345.6, 0, "12340B", 12340, 0},
            {99999, 0, "99990B", 99990, 0},
            {100000, 0, "100000", 100000, 0},
            {-10005, 0, "-10000", kTwo32 - 10000, 0},
            {kNaN, 0, "-21474", kTwo32 - 2147483640.0, 0},
            {kInf, 0, "-21474", kTwo32 - 2147483640.0, 0},
            {-kInf, 0, "-21474", kTwo32 - 2147483640.0, 0},
            {1e300, 0, "-21474", kTwo32 - 2147483640.0, 0},
            {-1e300, 0, "-21474", kTwo32 - 2147483640.0, 0},
        }},
        // Metres in, whole feet returned; shown only from 0 to 1399 feet.
        {"radio_altitude_readout", 48, 4, {
            {426.7, 0, "1399", 1399, 0},
            {426.8, 0, "", 1400, 0},
            {-0.2, 0, "   0", 0, 0},
            {-1.0, 0, "", kTwo32 - 3, 0},
            {0, 0, "   0", 0, 0},
            {100, 0, " 328", 328, 0},
            {1e9, 0, "", kUnrepresentable, 0},
            {kNaN, 0, "", kUnrepresentable, 0},
            {kInf, 0, "", kUnrepresentable, 0},
            {-kInf, 0, "", kUnrepresentable, 0},
            {1e300, 0, "", kUnrepresentable, 0},
            {-1e300, 0, "", kUnrepresentable, 0},
        }},
        // The whole airspeed limited to 45..450; 0x80000000 is below 45.
        {"airspeed_readout", 49, 3, {
            {44.9, 0, " 45", 45, 0},
            {45, 0, " 45", 45, 0},
            {250.7, 0, "250", 250, 0},
            {450.9, 0, "450", 450, 0},
            {451, 0, "450", 450, 0},
            {-3, 0, " 45", 45, 0},
            {1e9, 0, "450", 450, 0},
            {3e9, 0, " 45", 45, 0},
            {kNaN, 0, " 45", 45, 0},
            {kInf, 0, " 45", 45, 0},
            {-kInf, 0, " 45", 45, 0},
            {1e300, 0, " 45", 45, 0},
            {-1e300, 0, " 45", 45, 0},
        }},
    };
    // The tables are built on the first call and live until the program ends, so callers may keep
    // references into them.
    return tables;
}

const std::vector<int>& every_readout_index() {
    // Seventeen entries: the fifteen table indices plus 41 and 50, in rising order. A String
    // element added to or moved within the chain changes this list as well as the index in its
    // table.
    static const std::vector<int> indices = {4, 6, 8, 9, 10, 11, 12, 13, 20, 21, 27, 36, 41, 47, 48, 49, 50};
    return indices;
}

// The assertions at the top come before anything in the record is changed, so leaving early needs
// no clean-up. The later checks are non-fatal, so one wrong case does not hide the rest and the
// restore at the end is still reached.
void check_readout_table(Element* element, const ReadoutTable& table, RecordingServices& host) {
    // The kind must be confirmed before the cast below, since fields of another element kind would
    // be misread as a String's.
    ASSERT_EQ(element->kind, String) << table.name;
    StringElement* s = element_as<StringElement>(element);
    // The expected texts are cut for exactly this capacity: heading -123.4 gives "H -12" with room
    // for five, but with six it would be "H -123".
    ASSERT_EQ(s->text_capacity, table.capacity) << table.name;
    ASSERT_NE(s->callback, nullptr) << table.name;

    // Saved because the loop points the record at a local buffer and overwrites these two slots.
    // The third slot is never written, so it needs no saving.
    char* const loaded_text = s->text;
    const double loaded_first = s->vars[0].value;
    const double loaded_second = s->vars[1].value;
    GuardedText buffer(s->text_capacity);
    for (const ReadoutCase& c : table.cases) {
        // Names the table and both inputs in any failure message from this pass, as many rows
        // share the same checks.
        SCOPED_TRACE(std::string(table.name) + " with " + ::testing::PrintToString(c.first) + ", " +
                     ::testing::PrintToString(c.second));
        // An empty slot keeps its loaded value, so for an element with one variable the second
        // column of the table has no effect.
        if (s->vars[0].token != 0) s->vars[0].value = c.first;
        if (s->vars[1].token != 0) s->vars[1].value = c.second;
        // A fresh fill for each case stops the previous text from passing as the new one. It also
        // separates an empty text from an untouched buffer: the blank radio altitude must put a
        // zero in the first byte, while an untouched buffer starts with 'x'.
        buffer.refill();
        s->text = buffer.buffer();
        // Cleared per case so that the counts below belong to this one call.
        host.calls.clear();

        const double value = s->callback(element);

        // The two checks find different errors. With capacity 5, "H 005" and its zero fill bytes 0
        // to 5: a missing zero fails the first check, and a changed byte from 6 on fails the
        // second, even when the text itself is right.
        EXPECT_TRUE(buffer.terminated());
        EXPECT_TRUE(buffer.guards_intact());
        EXPECT_EQ(buffer.text(), c.text);
        // Compared with a tolerance because some expected values are rounded products, such as
        // 5.92531e299. Both numbers are printed, as the check itself yields only true or false.
        EXPECT_TRUE(same_result(value, c.value)) << "returned " << ::testing::PrintToString(value) << ", want "
                                                 << ::testing::PrintToString(c.value);
        // This count and the total below must both equal the expected events, which leaves no room
        // for a call to another service. Selected speed 109.99 becomes 109, below 110, so one
        // event is due; 110.0 sends none. NaN becomes 0x80000000, negative when read as signed, so
        // it counts as below 110 too.
        EXPECT_EQ(host.count(host_slot::TriggerKeyEvent), c.events);
        EXPECT_EQ(static_cast<int>(host.calls.size()), c.events) << "no other host service is called";
        // With no events expected and none recorded the loop does nothing. The second argument is
        // the floor of 110 itself, not the selected speed that fell below it.
        for (const HostCall& call : host.calls) {
            EXPECT_EQ(call.args[0], 0x101F5u);
            EXPECT_EQ(call.args[1], 110u);
        }
    }
    // The buffer is destroyed on return, so the record must stop pointing at it before then.
    s->text = loaded_text;
    // Both slots are written back without a token test; an empty one simply receives the value it
    // already had.
    s->vars[0].value = loaded_first;
    s->vars[1].value = loaded_second;
}
