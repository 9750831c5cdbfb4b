// The GPS dial's records as the host reads them, field by field: Linkage,
// ImportTable, the version-610 descriptor and its chain of four elements.
#include <cstring>

#include "gps_gauge.h"

namespace {

using Records = GpsGaugeTest;

// Works on raw bytes, so it also covers pointers, padding and doubles; a length of zero counts as
// all zero.
bool all_zero(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

// A variable slot as loaded: its token, every other byte zero.
void expect_slot(const VarSlot& slot, uint32_t token) {
    EXPECT_EQ(slot.token, token);
    // The token fills the first four bytes, so the check starts just after it and runs to the end
    // of the slot.
    EXPECT_TRUE(all_zero(reinterpret_cast<const uint8_t*>(&slot) + 4, sizeof slot - 4)) << "token " << token;
}

TEST_F(Records, LinkageAndImportTable) {
    const ModuleLinkage& l = *module.linkage;
    EXPECT_EQ(l.module_id, 0x13u);
    ASSERT_NE(l.module_init, nullptr);
    ASSERT_NE(l.module_deinit, nullptr);
    EXPECT_TRUE(all_zero(l.zero_0c, sizeof l.zero_0c));
    EXPECT_NE(l.gauges[0], nullptr);
    EXPECT_EQ(l.gauges[1], nullptr);
    l.module_init();
    l.module_deinit();
    EXPECT_TRUE(host.calls.empty());  // both do nothing

    // Taken by gauge_under_test when it first built its record. The live field can no longer show
    // this, since by now it holds the test host's table, as checked below.
    EXPECT_EQ(module.services_at_load, nullptr);
    const ModuleImportTable& t = *module.imports;
    EXPECT_EQ(t.id, 0x0Fu);
    EXPECT_EQ(t.services, &host.services);  // where the host put its table
    EXPECT_EQ(t.end_id, 0u);
    EXPECT_EQ(t.end_pointer, nullptr);
}

TEST_F(Records, Descriptor) {
    const GaugeDescriptor& g = *gauge();
    EXPECT_EQ(g.version, 610u);
    EXPECT_STREQ(g.name, "tovik");
    ASSERT_NE(g.element_list, nullptr);
    EXPECT_NE(g.element_list[0], nullptr);
    // Only the first element is listed here; the others are reached through next_elements.
    EXPECT_EQ(g.element_list[1], nullptr);
    // The routines differ in signature, since some take a value, so they are cast to one pointer
    // type to share an array.
    const void* routines[] = {
        reinterpret_cast<const void*>(g.routines.routine1), reinterpret_cast<const void*>(g.routines.routine2),
        reinterpret_cast<const void*>(g.routines.routine3), reinterpret_cast<const void*>(g.routines.routine4),
        reinterpret_cast<const void*>(g.routines.routine5), reinterpret_cast<const void*>(g.routines.routine6),
        reinterpret_cast<const void*>(g.routines.routine7)};
    for (int i = 0; i < 7; ++i) EXPECT_NE(routines[i], nullptr) << "routine " << i + 1;
    EXPECT_EQ(g.zero_28, 0u);
    EXPECT_EQ(g.size, 100u);
    EXPECT_TRUE(all_zero(g.zero_30, sizeof g.zero_30));
    // The descriptor itself names no mouse areas; routine 2 hands the module's list to the host
    // instead, as routines_test.cpp checks.
    EXPECT_EQ(g.mouse_areas, nullptr);
    EXPECT_EQ(g.gauge_callback, nullptr);
}

TEST_F(Records, ElementHeaders) {
    struct Row {
        const char* name;
        uint32_t kind, bitmap_id;
        Point position, offset;
        uint32_t image_flags;
    };
    // In chain order, with bitmap ids matching the resources in module_file_test.cpp. The
    // positions fit together: (62, 62) is the centre pixel of the 125-pixel face, (46, 46) that of
    // the 93-pixel needle, and the 5-pixel index mark at x = 60 covers 60 to 64, centred on 62. If
    // kElementCount grows without a new row here, the extra row is zero-filled and its name is
    // null.
    const Row rows[gps::kElementCount] = {
        {"dial_face", StaticImage, 0x1000, {0, 0}, {0, 0}, 0x4001},
        {"bearing_needle", Needle, 0x3000, {62, 62}, {46, 46}, 0x7},
        {"distance_readout", String, 0xFFFFFFFF, {15, 83}, {0, 0}, 0x6},
        {"index_mark", StaticImage, 0x2000, {60, 0}, {0, 0}, 0x5},
    };
    for (int i = 0; i < gps::kElementCount; ++i) {
        SCOPED_TRACE(rows[i].name);
        const Element& e = *element_at(i);
        EXPECT_EQ(e.kind, rows[i].kind);
        EXPECT_EQ(e.bitmap_id, rows[i].bitmap_id);
        EXPECT_EQ(e.position.x, rows[i].position.x);
        EXPECT_EQ(e.position.y, rows[i].position.y);
        EXPECT_EQ(e.previous_position.x, 0);
        EXPECT_EQ(e.previous_position.y, 0);
        EXPECT_EQ(e.offset.x, rows[i].offset.x);
        EXPECT_EQ(e.offset.y, rows[i].offset.y);
        EXPECT_EQ(e.gauge, gauge());
        EXPECT_EQ(e.previous_element, nullptr);
        // Every element but the last has exactly one successor in a null-ended list; the last has
        // no list at all, rather than an empty one. The assert comes first because the next lines
        // read through the pointer.
        if (i + 1 < gps::kElementCount) {
            ASSERT_NE(e.next_elements, nullptr);
            EXPECT_EQ(e.next_elements[0], element_at(i + 1));
            EXPECT_EQ(e.next_elements[1], nullptr);
        } else {
            EXPECT_EQ(e.next_elements, nullptr);
        }
        EXPECT_EQ(e.failure, nullptr);
        EXPECT_EQ(e.image_flags, rows[i].image_flags);
        EXPECT_EQ(e.special_flags, 0u);
        EXPECT_EQ(e.reserved, 0u);
    }
}

TEST_F(Records, PicturesLeaveTheHostAreaZero) {
    EXPECT_TRUE(all_zero(dial_face()->host_area, sizeof dial_face()->host_area));
    EXPECT_TRUE(all_zero(index_mark()->host_area, sizeof index_mark()->host_area));
}

TEST_F(Records, BearingNeedle) {
    const NeedleElement610& n = *needle();
    expect_slot(n.var, expected::waypoint_bearing);
    EXPECT_NE(n.var_callback, nullptr);
    EXPECT_TRUE(all_zero(n.zero_5c, sizeof n.zero_5c));
    EXPECT_EQ(n.calibration_count, 6);
    EXPECT_EQ(n.rate_limit, 360);
    EXPECT_TRUE(all_zero(n.host_7c, sizeof n.host_7c));

    ASSERT_NE(n.calibration, nullptr);
    // The points go clockwise round the edge of the face: 0 at the top, 90 at the right, 180 at
    // the bottom, 270 at the left. The entry for 359 lies just left of the top at x = 60, and 360
    // repeats the point of 0, so the table covers the full turn.
    const NeedleCalibrationPoint points[6] = {
        {62, 0, 0.0, 0.0},  {124, 62, 90.0, 0.0}, {62, 124, 180.0, 0.0},
        {0, 62, 270.0, 0.0}, {60, 0, 359.0, 0.0},  {62, 0, 360.0, 0.0},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(::testing::Message() << "calibration entry " << i + 1);
        EXPECT_EQ(n.calibration[i].x, points[i].x);
        EXPECT_EQ(n.calibration[i].y, points[i].y);
        // Exact comparison is sound here, because whole numbers of this size have exact double
        // values.
        EXPECT_EQ(n.calibration[i].value, points[i].value);
        // Checked as bytes because a negative zero would compare equal to 0.0 although its sign
        // bit is set.
        EXPECT_TRUE(all_zero(&n.calibration[i].angle, sizeof(double)));
    }
}

TEST_F(Records, DistanceReadout) {
    // GoogleTest calls TearDown again after the body, so the fixture's version has to bear running
    // twice.
    TearDown();  // the record as loaded, without the test's text buffer
    const StringElement610& s = *readout();
    expect_slot(s.vars[0], expected::gps_distance);
    expect_slot(s.vars[1], 0);
    expect_slot(s.vars[2], 1);
    EXPECT_TRUE(all_zero(s.host_90, sizeof s.host_90));
    EXPECT_NE(s.string_callback, nullptr);
    EXPECT_EQ(s.text, nullptr);
    EXPECT_TRUE(all_zero(s.zero_bc, sizeof s.zero_bc));
    // Placed at (15, 83), the box covers x 15 to 109 and y 83 to 116, which keeps it inside the
    // 125-pixel face and centred on x = 62.
    EXPECT_EQ(s.box.width, 95);
    EXPECT_EQ(s.box.height, 34);
    EXPECT_TRUE(all_zero(s.zero_c8, sizeof s.zero_c8));
    EXPECT_EQ(s.fore_colour, 0x00616575u);
    EXPECT_EQ(s.back_colour, 0u);
    EXPECT_EQ(s.highlight_colour, 0x0000FFFFu);
    EXPECT_TRUE(all_zero(s.zero_dc, sizeof s.zero_dc));
    // The name has 16 characters, and the array's other 16 bytes are zero. Comparing all 32
    // catches stray bytes after the terminator, which a string comparison would miss.
    const char font[32] = "Courier New Bold";  // and zeros to the end
    EXPECT_EQ(std::memcmp(s.font_name, font, sizeof font), 0);
    EXPECT_EQ(s.font_weight, 400);
    EXPECT_EQ(s.font_charset, 1u);
    EXPECT_EQ(s.text_format, 0x25u);
    EXPECT_EQ(s.text_capacity, 4);
    EXPECT_TRUE(all_zero(s.zero_128, sizeof s.zero_128));
}

}  // namespace
