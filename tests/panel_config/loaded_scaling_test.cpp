// loaded_scaling_test.cpp - the real modules, loaded from a panel.cfg as the
// simulator loads them and drawn at the sizes their lines ask for: the HUD at
// half size against its full picture box-filtered, a click at the scaled
// mode area, the GPS dial's needle pivot at twice its size, a gauge at its
// own size as alone, two lines of one module sharing its display mode.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interface/element.h"
#include "panel/drawing/compositor.h"
#include "panel/flights/flight.h"
#include "panel/drawing/scaling.h"
#include "panel/windows/command_line.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/panel_loader.h"

namespace fs = std::filesystem;

namespace {

// The built modules' folders, as --gauges names them.
std::string folder_of(const char* module) { return fs::path(module).parent_path().string(); }

class LoadedPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("panel-loaded-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::string text, error;
        ASSERT_TRUE(read_text(std::string(SOURCE_DIR) + "/flights/approach.csv", kFlightFile, &text, &error)) << error;
        ASSERT_TRUE(parse_flight(text, "approach.csv", &flight_, &error)) << error;
    }
    void TearDown() override {
        panel_.gauges.uninstall();
        fs::remove_all(dir_);
    }
    // Loads a panel of one window holding `gauge_lines`.
    void load(const std::string& gauge_lines) {
        const fs::path cfg = dir_ / "panel.cfg";
        std::ofstream(cfg) << "[Window Titles]\nWindow00=Test\n[Window00]\nsize_mm=1024\n" << gauge_lines;
        PanelOptions o;
        o.panel = cfg.string();
        o.gauges = {folder_of(QELMORA_GAU), folder_of(TOVIK_GAU)};
        std::string error;
        ASSERT_TRUE(load_panel(o, &texts_, &panel_, &error)) << error;
        std::string none;
        ASSERT_TRUE(panel_.gauges.install(-1, &none)) << none;
    }
    PanelSnapshots frame(int row, FlightState* state) {
        state->apply_row(row);
        PanelSnapshots s;
        panel_.run_frame(row, state, &s);
        return s;
    }
    size_t visible(const FrameSnapshot& s) const {
        size_t n = 0;
        for (const ElementFrame& e : s.elements) n += e.visible;
        return n;
    }

    fs::path dir_;
    Flight flight_;
    GdiTextRasterizer texts_;
    LoadedPanel panel_;
};

struct Difference {
    double mean = 0;       // levels per channel
    double far_off = 0;    // the share of pixels off by more than 64 levels in a channel
    int largest = 0;       // levels
};

Difference difference(const Picture& a, const Picture& b) {
    Difference d;
    EXPECT_EQ(a.pixels.size(), b.pixels.size());
    if (a.pixels.size() != b.pixels.size()) return Difference{255, 1, 255};
    long sum = 0, off = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int c[3] = {std::abs(red_of(a.pixels[i]) - red_of(b.pixels[i])),
                          std::abs(green_of(a.pixels[i]) - green_of(b.pixels[i])),
                          std::abs(blue_of(a.pixels[i]) - blue_of(b.pixels[i]))};
        sum += c[0] + c[1] + c[2];
        off += std::max({c[0], c[1], c[2]}) > 64;
        d.largest = std::max({d.largest, c[0], c[1], c[2]});
    }
    d.mean = double(sum) / (3.0 * a.pixels.size());
    d.far_off = double(off) / a.pixels.size();
    return d;
}

TEST_F(LoadedPanelTest, TheHudAtHalfSizeIsItsFullPictureBoxFilteredToHalf) {
    load("gauge00=qelmora!qelmor, 0, 0, 512\n");
    const LoadedGauge& g = panel_.windows[0].gauges[0];
    ASSERT_EQ(g.rect.width, 512);
    ASSERT_EQ(g.rect.height, 384);
    FlightState state(flight_);
    std::string what;
    ASSERT_TRUE(panel_.click(0, 62, 37, false, &what)) << what;  // mode 1: most of the symbology
    const PanelSnapshots s = frame(2400, &state);
    // The window as the panel draws it, against the same frame at full size box-filtered.
    const Picture window = panel_.draw(0, s);
    ASSERT_EQ(window.width, 1024);
    Picture half(512, 384);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; ++x) half.at(x, y) = window.at(x, y);
    Picture full;
    render_frame(g.host->plan(), s[0], RenderOptions{}, &full);
    const Difference d = difference(half, resample(full, 512, 384));
    std::printf("HUD at half size against the full picture box-filtered: mean %.4f levels a channel, %.4f%% of pixels "
                "off by more than 64, largest %d\n",
                d.mean, 100 * d.far_off, d.largest);
    EXPECT_LT(d.mean, 0.01);
    EXPECT_LE(d.largest, 1);
}

TEST_F(LoadedPanelTest, AClickAtTheScaledModeAreaChangesTheMode) {
    load("gauge00=qelmora!qelmor, 0, 0, 512\n");
    FlightState state(flight_);
    const size_t off = visible(frame(0, &state)[0]);
    std::string what;
    // The mode area's unscaled place is no longer on it...
    EXPECT_FALSE(panel_.click(0, 120, 70, false, &what));
    EXPECT_EQ(visible(frame(1, &state)[0]), off);
    // ... its scaled place (110..137, 51..99 halved) is.
    ASSERT_TRUE(panel_.click(0, 62, 37, false, &what)) << what;
    EXPECT_NE(what.find("at its point (125, 75)"), std::string::npos) << what;
    EXPECT_GT(visible(frame(2, &state)[0]), off);
}

TEST_F(LoadedPanelTest, TheGpsDialAtTwiceItsSizeKeepsItsNeedlePivotAtTheCentre) {
    load("gauge00=tovik!tovik, 0, 0, 250, 250\n");
    FlightState state(flight_);
    PanelSnapshots s = frame(0, &state);
    const GaugePlan& plan = panel_.windows[0].gauges[0].host->plan();
    size_t needle = plan.elements.size();
    for (size_t i = 0; i < plan.elements.size(); ++i)
        if (plan.elements[i].kind == Needle) needle = i;
    ASSERT_LT(needle, plan.elements.size());
    // The needle alone, turned four ways: its pixels centre on the pivot.
    for (ElementFrame& e : s[0].elements) e.visible = false;
    s[0].elements[needle].visible = true;
    double sx = 0, sy = 0, sw = 0;
    for (double angle : {0.0, 90.0, 180.0, 270.0}) {
        s[0].elements[needle].value[0] = angle;
        Picture p(250, 250);
        draw_gauge(plan, s[0], GaugeRectangle{0, 0, 250, 250}, &p);
        for (int y = 0; y < 250; ++y)
            for (int x = 0; x < 250; ++x) {
                const double v = red_of(p.at(x, y)) + green_of(p.at(x, y)) + blue_of(p.at(x, y));
                sx += v * (x + 0.5);
                sy += v * (y + 0.5);
                sw += v;
            }
    }
    ASSERT_GT(sw, 0);
    EXPECT_NEAR(sx / sw, 125.0, 0.25);
    EXPECT_NEAR(sy / sw, 125.0, 0.25);
}

TEST_F(LoadedPanelTest, AGaugeAtItsOwnSizeDrawsExactlyAsAlone) {
    load("gauge00=tovik!tovik, 30, 40\n");
    FlightState state(flight_);
    const PanelSnapshots s = frame(0, &state);
    const LoadedGauge& g = panel_.windows[0].gauges[0];
    EXPECT_EQ(g.rect.width, 125);
    EXPECT_EQ(g.rect.scale_x, 1.0);
    Picture alone;
    render_frame(g.host->plan(), s[0], RenderOptions{}, &alone);
    const Picture window = panel_.draw(0, s);
    for (int y = 0; y < 125; ++y)
        for (int x = 0; x < 125; ++x) ASSERT_EQ(window.at(x + 30, y + 40), alone.at(x, y)) << x << "," << y;
}

// Two lines of one module share the module's data, its display mode with it:
// --mode N is reached once for both, and a click on either moves both.
TEST_F(LoadedPanelTest, TwoHudLinesOfOneModuleReachTheModeOnceAndShareIt) {
    const std::string head = "[Window Titles]\nWindow00=Test\n[Window00]\nsize_mm=1024\n";
    const fs::path one = dir_ / "one.cfg", two = dir_ / "two.cfg";
    std::ofstream(one) << head << "gauge00=qelmora!qelmor, 0, 0, 1024\n";
    std::ofstream(two) << head << "gauge00=qelmora!qelmor, 0, 0, 1024\ngauge01=qelmora!qelmor, 512, 384, 512\n";
    // Which elements each gauge shows at frame 2400 after installing in `mode`
    // (and a click first, when given), and the modes the set names.
    auto shown = [&](const fs::path& cfg, int mode, const int* click, std::string* modes) {
        std::vector<std::vector<bool>> out;
        PanelOptions o;
        o.panel = cfg.string();
        o.gauges = {folder_of(QELMORA_GAU)};
        LoadedPanel panel;
        std::string error;
        if (!load_panel(o, &texts_, &panel, &error) || !panel.gauges.install(mode, &error)) {
            ADD_FAILURE() << error;
            return out;
        }
        if (click) {
            EXPECT_TRUE(panel.click(0, click[0], click[1], false, &error)) << error;
        }
        FlightState state(flight_);
        state.apply_row(2400);
        PanelSnapshots s;
        panel.run_frame(2400, &state, &s);
        *modes = panel.gauges.modes_text();
        for (const FrameSnapshot& g : s) {
            out.emplace_back();
            for (const ElementFrame& e : g.elements) out.back().push_back(e.visible);
        }
        panel.gauges.uninstall();
        return out;
    };
    std::string modes;
    std::vector<std::vector<bool>> alone[5];
    const char* const titles[] = {"", "HUD: primary (mode 1)", "HUD: approach (mode 2)",
                                  "HUD: approach, no lines (mode 3)", "HUD: stowed (mode 4)"};
    for (int mode = 1; mode <= 4; ++mode) {
        alone[mode] = shown(one, mode, nullptr, &modes);
        ASSERT_EQ(alone[mode].size(), 1u);
        EXPECT_EQ(modes, titles[mode]);
        const auto both = shown(two, mode, nullptr, &modes);
        ASSERT_EQ(both.size(), 2u);
        EXPECT_EQ(both[0], alone[mode][0]) << "mode " << mode;
        EXPECT_EQ(both[1], alone[mode][0]) << "mode " << mode;
        EXPECT_EQ(modes, titles[mode]);
    }
    EXPECT_NE(alone[1], alone[2]);
    // The mode area of the half-size line, (125, 75) halved from (512, 384): mode 1 to 2 for both.
    const int mode_area[2] = {512 + 62, 384 + 37};
    const auto clicked = shown(two, 1, mode_area, &modes);
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_EQ(clicked[0], alone[2][0]);
    EXPECT_EQ(clicked[1], alone[2][0]);
    EXPECT_EQ(modes, titles[2]);
}

TEST_F(LoadedPanelTest, AGaugeNameTheModuleDoesNotHaveIsAnErrorListingItsNames) {
    const fs::path cfg = dir_ / "panel.cfg";
    std::ofstream(cfg) << "[Window Titles]\nWindow00=Test\n[Window00]\nsize_mm=1024\n\ngauge00=TOVIK!dial, 0, 0\n";
    PanelOptions o;
    o.panel = cfg.string();
    o.gauges = {folder_of(TOVIK_GAU)};
    std::string error;
    EXPECT_FALSE(load_panel(o, &texts_, &panel_, &error));
    EXPECT_EQ(error.find(cfg.string() + ":6: "), 0u) << error;
    EXPECT_NE(error.find("tovik.gau: the module has no gauge 'dial' (its gauges: 'tovik')"), std::string::npos) << error;
}

}  // namespace
