// drum_pixels_test.cpp - the speed and altitude readouts read off frames the
// panel renders from the loaded qelmora.gau: each drum's window is matched
// against its own strip at every row, the best match is where the drum
// stands and the nearest cell the digit on its reading line, and the digits
// read left to right give the value rounded to the lowest drum's unit, also
// where the drums carry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hud/indices.h"
#include "panel/drawing/compositor.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/windows_gauge.h"

namespace {

constexpr uint32_t kAirspeed = 0x3D;
constexpr uint32_t kAltitude = 0x4A;
constexpr uint32_t kWindowColour = 0x010101;

uint32_t green_of(uint32_t pixel) { return (pixel >> 8) & 0xFF; }

// Where a drum's strip stands in a rendered frame: the strip row at its
// window's top that matches the window best, by the green of every window
// pixel, as a drum position (the strip's value range over its rows).
double position_shown(const ElementPlan& drum, const Picture& frame) {
    const Picture& strip = *drum.picture;
    const Picture& mask = *drum.mask;
    int best_row = -1;
    long best_difference = 0;
    for (int row = 0; row + mask.height <= strip.height; ++row) {
        long difference = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x) {
                if (mask.at(x, y) != kWindowColour) continue;
                const int want = static_cast<int>(green_of(strip.at(x, row + y)));
                const int got = static_cast<int>(green_of(frame.at(drum.position.x + x, drum.position.y + y)));
                difference += std::abs(want - got);
            }
        if (best_row < 0 || difference < best_difference) {
            best_row = row;
            best_difference = difference;
        }
    }
    return drum.y_first - (drum.y_first - drum.y_last) * best_row / (strip.height - mask.height);
}

// The cell on the reading line: the nearest cell position (cells `step` apart).
int cell_shown(const ElementPlan& drum, const Picture& frame, int step) {
    return static_cast<int>(std::lround(position_shown(drum, frame) / step)) * step;
}

class DrumPixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(host_.load(QELMORA_GAU, &error)) << error;
        host_.install();
        std::string what;
        ASSERT_TRUE(host_.click(120, 70, false, &what)) << "the mode area: " << what;  // mode 1, the tapes
        flight_.tokens = {kAirspeed, kAltitude};
        flight_.cells = {0, 0};
        flight_.present = {1, 1};
        flight_.rows = 1;
        flight_.lines = {1};
    }
    void TearDown() override {
        host_.uninstall();
        EXPECT_TRUE(host_.faults().empty()) << host_.faults().front();
    }

    // The frame the panel draws at this speed and altitude.
    Picture frame_at(double knots, double feet) {
        flight_.cells = {knots, feet};
        FlightState state(flight_);
        state.apply_row(0);
        FrameSnapshot snapshot;
        host_.run_frame(frames_++, &state, &snapshot);
        Picture frame;
        render_frame(host_.plan(), snapshot, RenderOptions{}, &frame);
        return frame;
    }
    const ElementPlan& plan(int element) const { return host_.plan().elements.at(static_cast<size_t>(element)); }

    int speed_read(const Picture& frame) const {
        int value = 0;
        for (int drum : {element::speed_drum_hundreds, element::speed_drum_tens, element::speed_drum_ones})
            value = value * 10 + cell_shown(plan(drum), frame, 1) % 10;
        return value;
    }
    // Feet, negative when the ten-thousands drum shows the minus sign.
    int altitude_read(const Picture& frame) const {
        const int ten_thousands = cell_shown(plan(element::altitude_drum_ten_thousands), frame, 1);
        const bool minus = ten_thousands == 7;
        int value = minus ? 0 : ten_thousands;
        for (int drum : {element::altitude_drum_thousands, element::altitude_drum_hundreds})
            value = value * 10 + cell_shown(plan(drum), frame, 1) % 10;
        value = value * 100 + cell_shown(plan(element::altitude_drum_tens), frame, 2) * 10 % 100;
        return minus ? -value : value;
    }

private:
    GdiTextRasterizer texts_;
    WindowsGauge host_{&texts_};
    Flight flight_;
    int frames_ = 0;
};

// Values where the drums stand on whole digits and where they turn; none
// lies exactly half way between two readings.
TEST_F(DrumPixels, ReadoutsReadTheValueRoundedToTheLowestDrum) {
    const struct {
        double knots;
        int knots_read;
        double feet;
        int feet_read;
    } cases[] = {
        {45, 45, -1000, -1000},        {99.8, 100, -985, -980},     {139.2, 139, -15, -20},
        {139.8, 140, 0, 0},            {140, 140, 1980, 1980},      {189.7, 190, 1986, 1980},
        {199.6, 200, 1996, 2000},      {250.3, 250, 9986, 9980},    {309.9, 310, 9994, 10000},
        {449.6, 450, 19999, 20000},    {450, 450, 49997, 50000},    {123.4, 123, 50000, 50000},
    };
    for (const auto& c : cases) {
        const Picture frame = frame_at(c.knots, c.feet);
        EXPECT_EQ(speed_read(frame), c.knots_read) << c.knots << " kt";
        EXPECT_EQ(altitude_read(frame), c.feet_read) << c.feet << " ft";
    }
}

}  // namespace
