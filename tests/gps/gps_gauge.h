// gps_gauge.h - the GPS dial as a test drives it: through its exported
// records only, as the simulator does.
//
// The same test sources build twice: linked with the module's code
// (linked_gauge.cpp, both builds) and against the shipped tovik.gau loaded
// with LoadLibrary (loaded_gauge.cpp, win32 under Wine). Each provides
// gauge_under_test().
//
// GpsGaugeTest installs the recording RecordingServices, gives the readout a text
// buffer with guard bytes, and puts every element record back as it found
// it after each test, so that tests do not see each other's flags or texts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interface/element.h"
#include "gps/indices.h"
#include "interface/module.h"
#include "support/recording_services.h"

namespace element = gps::element;  // the dial's element indices

struct GaugeUnderTest {
    ModuleLinkage* linkage = nullptr;
    ModuleImportTable* imports = nullptr;
    HostServices* services_at_load = nullptr;  // ImportTable's pointer before any host filled it
    std::string error;                         // why the module could not be reached
};

const GaugeUnderTest& gauge_under_test();

// The readout's text buffer as the host supplies it: capacity + 1 bytes for
// the text and its zero, then guard bytes that must never change.
struct TextBuffer {
    static constexpr int kCapacity = 4;
    static constexpr int kGuards = 8;
    static constexpr char kGuard = '\x5A';
    char bytes[kCapacity + 1 + kGuards];

    TextBuffer() { fill("prev"); }
    void fill(const char* text) {
        std::memset(bytes, kGuard, sizeof bytes);
        std::memcpy(bytes, text, std::strlen(text) + 1);
    }
    std::string str() const { return std::string(bytes, strnlen(bytes, kCapacity + 1)); }
    bool terminated() const { return std::memchr(bytes, '\0', kCapacity + 1) != nullptr; }
    bool guards_intact() const {
        for (int i = kCapacity + 1; i < kCapacity + 1 + kGuards; ++i)
            if (bytes[i] != kGuard) return false;
        return true;
    }
};

class GpsGaugeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const GaugeUnderTest& g = gauge_under_test();
        ASSERT_TRUE(g.linkage && g.imports) << g.error;
        module = g;
        host.reset();
        module.imports->services = &host.services;
        for (int i = 0; i < gps::kElementCount; ++i) {
            ASSERT_NE(element_at(i), nullptr) << "chain ends before element " << i;
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(element_at(i));
            saved[i].assign(bytes, bytes + record_size(i));
        }
        readout()->text = text.bytes;
    }

    void TearDown() override {
        for (int i = 0; i < gps::kElementCount; ++i)
            if (!saved[i].empty()) std::memcpy(element_at(i), saved[i].data(), saved[i].size());
    }

    GaugeDescriptor* gauge() const { return module.linkage->gauges[0]; }

    // The element `index` steps along the chain from the descriptor's first.
    Element* element_at(int index) const {
        Element* e = gauge()->element_list[0];
        for (int i = 0; i < index && e; ++i) e = next_element(e);
        return e;
    }

    template <typename Kind>
    Kind* record_at(int index) const { return element_as<Kind>(element_at(index)); }
    StaticImageElement610* dial_face() const { return record_at<StaticImageElement610>(element::dial_face); }
    NeedleElement610* needle() const { return record_at<NeedleElement610>(element::bearing_needle); }
    StringElement610* readout() const { return record_at<StringElement610>(element::distance_readout); }
    StaticImageElement610* index_mark() const { return record_at<StaticImageElement610>(element::index_mark); }

    static size_t record_size(int index) {
        switch (index) {
            case element::bearing_needle: return sizeof(NeedleElement610);
            case element::distance_readout: return sizeof(StringElement610);
            default: return sizeof(StaticImageElement610);
        }
    }

    // What the host does before the callbacks: refresh the variable slots.
    void refresh(double waypoint_bearing, double gps_distance) {
        needle()->var.value = waypoint_bearing;
        readout()->vars[0].value = gps_distance;
    }
    double call_needle() { return needle()->var_callback(&needle()->var); }
    double call_distance() { return readout()->string_callback(readout()->vars[0].value); }

    bool hidden(int index) const { return (element_at(index)->image_flags & kHiddenFlag) != 0; }

    RecordingServices& host = RecordingServices::get();
    GaugeUnderTest module;
    TextBuffer text;
    std::vector<uint8_t> saved[gps::kElementCount];
};

// Tokens and values the module's records and callbacks are built on.
namespace expected {
constexpr uint32_t reference_heading = 0x56;
constexpr uint32_t waypoint_bearing = 0x34F;
constexpr uint32_t gps_distance = 0x343;
constexpr double metres_per_mile = 1852.17592592593;
}  // namespace expected
