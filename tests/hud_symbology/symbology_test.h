// symbology_test.h - fixture and element builders for the symbology unit
// tests: the HUD's module variables and state start from their loaded values
// in every test, and the element records under test are built in the test.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "interface/element.h"
#include "hud/callbacks.h"
#include "hud/hud_vars.h"
#include "support/recording_services.h"

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The 64-bit pattern of a double, for exact comparisons (NaN included).
inline uint64_t bits_of(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline NeedleElement needle_with(double var) {
    NeedleElement e{};
    e.header.kind = Needle;
    e.var.value = var;
    return e;
}

inline SpriteElement sprite_with(double x, double y, double angle) {
    SpriteElement e{};
    e.header.kind = Sprite;
    e.x_var.value = x;
    e.y_var.value = y;
    e.angle_var.value = angle;
    return e;
}

inline MovingImageElement strip_with(double y) {
    MovingImageElement e{};
    e.header.kind = MovingImage;
    e.y_var.value = y;
    return e;
}

inline SliderElement slider_with(double y) {
    SliderElement e{};
    e.header.kind = Slider;
    e.y_var.value = y;
    return e;
}

// Every test starts from the module's variables and state as loaded, with a
// recording host installed; no symbology callback may call the host.
class Symbology : public ::testing::Test {
protected:
    void SetUp() override {
        static const HudVars loaded_vars = hud_vars;
        hud_vars = loaded_vars;
        hud_state = HudState{};
        host.reset();
        ImportTable.services = &host.services;
    }
    void TearDown() override { EXPECT_TRUE(host.calls.empty()) << "a symbology callback called the host"; }

    RecordingServices& host = RecordingServices::get();
};
