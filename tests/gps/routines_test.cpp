// The GPS dial's seven standard routines, called through its descriptor:
// the host services each calls, in order, with which arguments, and the
// mouse-area list that routine 2 registers.
#include <cstring>

#include "gps_gauge.h"

namespace {

class StandardRoutines : public GpsGaugeTest {
protected:
    void call(int routine, uint32_t value) { call_standard_routine(gauge()->routines, routine, value); }

    // The first word of the first element's host working area, where the
    // host keeps the record it attached in ElementListService2.
    uint32_t host_word() const {
        uint32_t w;
        std::memcpy(&w, dial_face()->host_area, sizeof w);
        return w;
    }
    void set_host_word(uint32_t w) { std::memcpy(dial_face()->host_area, &w, sizeof w); }

    static uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

    // A host record: the bytes ElementListService2 attaches to the first element.
    uint8_t host_record[16] = {};
};

// What a call should look like; `list` in an argument stands for the
// mouse-area list, whose address the module does not export.
enum Arg { First, Value, List, Gauge, HostRecordPlus4, None };
struct Expected {
    int slot;
    Arg args[3];
};

TEST_F(StandardRoutines, EachPassesItsCallOnInOrder) {
    using namespace host_slot;
    struct Case {
        int routine;
        std::vector<Expected> calls;
    };
    const Case cases[] = {
        {1, {{ElementListService1, {First, None, None}}}},
        {2,
         {{ElementListService2, {First, Value, None}},
          {MouseListPrepare, {List, Gauge, HostRecordPlus4}},
          {MouseListAttach, {List, Gauge, None}}}},
        {3, {{ElementListService3, {First, None, None}}}},
        {4, {{ElementListService4, {First, None, None}}}},
        {5, {{ElementListService5, {First, Value, None}}}},
        {6, {{ElementListService6, {First, None, None}}}},
        {7, {{MouseListDetach, {List, Gauge, None}}, {ElementListService7, {First, None, None}}}},
    };
    // Routine 2 gives the list's address; the others must use the same list.
    host.service2_record = static_cast<uint32_t>(address(host_record));
    call(2, 0);
    ASSERT_EQ(host.count(host_slot::MouseListPrepare), 1);
    const uintptr_t list = host.calls[1].args[0];

    for (uint32_t value : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "routine " << c.routine << ", value " << value);
            set_host_word(0xDEAD0000);  // stale: routine 2 must read it after the service
            host.calls.clear();
            call(c.routine, value);
            ASSERT_EQ(host.calls.size(), c.calls.size());
            for (size_t i = 0; i < c.calls.size(); ++i) {
                const HostCall& got = host.calls[i];
                EXPECT_EQ(got.slot, c.calls[i].slot) << "call " << i;
                for (int a = 0; a < 3; ++a) {
                    uintptr_t want = 0;
                    switch (c.calls[i].args[a]) {
                        case First: want = address(dial_face()); break;
                        case Value: want = value; break;
                        case List: want = list; break;
                        case Gauge: want = address(gauge()); break;
                        case HostRecordPlus4: want = address(host_record) + 4; break;
                        case None: want = 0; break;
                    }
                    EXPECT_EQ(got.args[a], want) << "call " << i << ", argument " << a;
                }
            }
        }
    }
    EXPECT_EQ(host.unexpected_calls(), 0);
}

// MouseListPrepare gets four bytes into whatever record the host attached,
// whichever address that is.
TEST_F(StandardRoutines, MouseListPrepareFollowsTheAttachedHostRecord) {
    for (uint32_t record : {0x00401000u, 0x10000000u, 0xFFFF0000u}) {
        host.calls.clear();
        host.service2_record = record;
        call(2, 5);
        ASSERT_EQ(host.count(host_slot::MouseListPrepare), 1);
        EXPECT_EQ(host.calls[1].args[2], uintptr_t{record} + 4) << std::hex << record;
        EXPECT_EQ(host_word(), record);  // the module leaves the host's word alone
    }
}

TEST_F(StandardRoutines, RegistersItsMouseAreaList) {
    call(2, 0);
    ASSERT_EQ(host.count(host_slot::MouseListPrepare), 1);
    const MouseArea* list = reinterpret_cast<const MouseArea*>(host.calls[1].args[0]);
    ASSERT_NE(list, nullptr);
    struct Row {
        uint32_t kind;
        MouseBox box;
        uint32_t help_id;
    };
    const Row rows[] = {
        {MouseGroupOpen, {0, 0, 0, 0}, 0},
        {MouseGroupOpen, {0, 0, 125, 125}, 0xF861},
        {MouseGroupClose, {0, 0, 0, 0}, 0},
        {MouseGroupClose, {0, 0, 0, 0}, 0},
        {MouseListEnd, {0, 0, 0, 0}, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(::testing::Message() << "mouse area " << i + 1);
        const MouseArea& a = list[i];
        EXPECT_EQ(a.kind, rows[i].kind);
        EXPECT_EQ(a.box.x, rows[i].box.x);
        EXPECT_EQ(a.box.y, rows[i].box.y);
        EXPECT_EQ(a.box.width, rows[i].box.width);
        EXPECT_EQ(a.box.height, rows[i].box.height);
        EXPECT_EQ(a.cursor, kCursorNone);
        EXPECT_EQ(a.help_id, rows[i].help_id);
        EXPECT_EQ(a.event_flags, 0u);
        EXPECT_EQ(a.zero_20, 0u);
        EXPECT_EQ(a.handler, nullptr);
        EXPECT_EQ(a.zero_28, 0u);
    }
    EXPECT_EQ(host.unexpected_calls(), 0);
}

}  // namespace
