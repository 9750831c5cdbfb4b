// plot_command_test.cpp - panel plot as a user runs it: a render's events
// log with its clicks, the plot of the flight with them marked, and the
// errors of a bad variable list.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "panel/drawing/output_files.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Runs the panel program and judges it by exit code, printed text, log and the pixels of the PNG
// it writes. SetUp gives a test an empty directory holding climb.csv; tests add flights or logs of
// their own there and pass full paths on the command line. The first test chains two runs, because
// the plot reads the events.log that the render wrote. Pixel checks rely on the plot's layout: a
// time axis from x 96 to 1572 and a first panel of 170 rows from y 96.
class Plot : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at once out of one another's files. Ids
        // come round again, so anything left under the name is removed first.
        dir_ = fs::temp_directory_path() / ("panel-plot-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // 60 frames: a climb at 120 kt, turning right.
        std::string csv = "airspeed,altitude,vertical_speed,pitch,bank,heading\n";
        for (int i = 0; i < 60; ++i)
            csv += "120," + std::to_string(1000 + i) + ",8.3,-3,-20," + std::to_string((350 + i) % 360) + "\n";
        // The temporary stream closes at the end of the statement, so the file is written out
        // before a test starts the program.
        std::ofstream(dir_ / "climb.csv", std::ios::binary) << csv;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // A file that cannot be opened reads as an empty string, so a missing log fails the searches
    // made in it.
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
};

// Blue must be under 90 here and over 140 in line_blue, so no pixel counts as both a mark and a
// curve.
bool orange(uint32_t p) { return red_of(p) > 180 && green_of(p) > 80 && green_of(p) < 170 && blue_of(p) < 90; }

TEST_F(Plot, TheRendersClicksAreLoggedAndMarked) {
    const PanelRun render = run_panel("render \"" QELMORA_GAU "\" --flight \"" + path("climb.csv") + "\" --out \"" +
                                      path("frames") + "\" --every 60 --click 3:120,70 --click 5:2,2");
    ASSERT_EQ(render.code, 0) << render.output;
    const std::string log = read("frames/events.log");
    EXPECT_NE(log.find("frame 3: left click at (120, 70): area "), std::string::npos) << log;
    EXPECT_NE(log.find("frame 5: left click at (2, 2): no mouse area takes it"), std::string::npos) << log;

    const PanelRun plot = run_panel("plot \"" + path("climb.csv") + "\" --out \"" + path("plot.png") + "\" --events \"" +
                                    path("frames/events.log") + "\"");
    ASSERT_EQ(plot.code, 0) << plot.output;
    // The two clicks and the module's selected-airspeed event (the flight
    // gives no selected airspeed, so the HUD asks for 110 on frame 0).
    EXPECT_NE(log.find("frame 0: event 0x101F5"), std::string::npos) << log;
    EXPECT_NE(plot.output.find("6 panels, 60 frames, 3 marks"), std::string::npos) << plot.output;
    Picture picture;
    std::string error;
    ASSERT_TRUE(read_png(path("plot.png"), &picture, &error)) << error;
    EXPECT_EQ(picture.width, 1600);
    EXPECT_EQ(picture.height, 96 + 6 * (170 + 28) + 44);
    // The mark of frame 3 crosses the panels at its time, 3/18 s of 59/18 s
    // along the axis from x 96 to 1572; frame 30 of no event has none.
    auto marked = [&](double frame) {
        // Frame 59 is the last of 60, so the axis spans 59 steps. Frame 3 gives 96 + 75.05 + 0.5,
        // cut to x 171; frame 5 gives 221 and frame 30 gives 847.
        const int x = static_cast<int>(96 + 1476 * frame / 59.0 + 0.5);
        int hits = 0;
        for (int y = 100; y < picture.height - 50; ++y)
            for (int dx = -1; dx <= 1; ++dx) hits += orange(picture.at(x + dx, y));
        return hits;
    };
    EXPECT_GT(marked(3), 300);
    EXPECT_GT(marked(5), 300);
    // Zero here shows that the plot's own drawing adds no orange at such a column, so the counts
    // above come from the marks.
    EXPECT_EQ(marked(30), 0);
}

bool line_blue(uint32_t p) { return blue_of(p) > 140 && red_of(p) < 120 && green_of(p) > 80 && green_of(p) < 170; }

// Pixels of the first panel's line colour in columns x0..x1 of the plot.
int blue_in(const Picture& p, int x0, int x1) {
    int hits = 0;
    for (int y = 96; y < 96 + 170; ++y)
        for (int x = x0; x <= x1; ++x) hits += line_blue(p.at(x, y));
    return hits;
}

TEST_F(Plot, ALongFlightIsDrawnToItsEnd) {
    // 5,000,000 frames over 1,476 columns: column times frames passes 2^32.
    std::string csv = "pitch\n";
    // 4,500,000 rows of 2 bytes and 500,000 of 4 make 11,000,006 bytes with the header, so the
    // string does not reallocate as it grows.
    csv.reserve(12000000);
    for (int i = 0; i < 5000000; ++i) csv += i < 4500000 ? "0\n" : "-30\n";
    std::ofstream(dir_ / "long.csv", std::ios::binary) << csv;
    const PanelRun r = run_panel("plot \"" + path("long.csv") + "\" --out \"" + path("long.png") + "\"");
    ASSERT_EQ(r.code, 0) << r.output;
    Picture p;
    std::string error;
    ASSERT_TRUE(read_png(path("long.png"), &p, &error)) << error;
    EXPECT_GT(blue_in(p, 96 + 2, 96 + 100), 50) << "the start";
    // The product passes 2^32 from column 859 on, so the start alone would not show a wrap. The
    // pitch changes near x 1424, which leaves x 1472 to 1570 wholly in the last tenth.
    EXPECT_GT(blue_in(p, 1572 - 100, 1572 - 2), 50) << "the last tenth of the flight";
}

TEST_F(Plot, AMillionEventsAreMarked) {
    std::string log;
    log.reserve(40000000);
    for (int i = 0; i < 1000000; ++i) log += "frame " + std::to_string(i % 50 + 5) + ": event 0x1 parameter 0\n";
    std::ofstream(dir_ / "events.log", std::ios::binary) << log;
    const PanelRun r = run_panel("plot \"" + path("climb.csv") + "\" --out \"" + path("p.png") + "\" --vars pitch --events \"" +
                                 path("events.log") + "\"");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("1 panel, 60 frames, 1000000 marks"), std::string::npos) << r.output;
    Picture p;
    std::string error;
    ASSERT_TRUE(read_png(path("p.png"), &p, &error)) << error;
    int marked = 0;
    // Row 200 crosses the single panel. Neighbouring frames lie 1476 / 59, about 25 pixels, apart,
    // so the marks of the 50 frames stay separate although 20,000 events share each one.
    for (int x = 96; x < 1572; ++x) marked += orange(p.at(x, 200));
    EXPECT_GT(marked, 40) << "a mark at each of frames 5 to 54";
}

TEST_F(Plot, AOneRowFlightIsADotAndUndrawnValuesAreSaid) {
    std::ofstream(dir_ / "one.csv", std::ios::binary) << "pitch,altitude\n-3,1000\n";
    std::ofstream(dir_ / "huge.csv", std::ios::binary) << "pitch,altitude\n-3,1000\n-3,1e308\n-3,1100\n-3,nan\n";
    const PanelRun one = run_panel("plot \"" + path("one.csv") + "\" --out \"" + path("one.png") + "\"");
    ASSERT_EQ(one.code, 0) << one.output;
    Picture p;
    std::string error;
    ASSERT_TRUE(read_png(path("one.png"), &p, &error)) << error;
    EXPECT_GT(blue_in(p, 96, 1572), 10) << "the one frame is drawn";
    const PanelRun huge = run_panel("plot \"" + path("huge.csv") + "\" --out \"" + path("huge.png") + "\"");
    ASSERT_EQ(huge.code, 0) << huge.output;
    // 1e308 is a finite double, so a test for nan or infinity alone would count one frame here,
    // not two.
    EXPECT_NE(huge.output.find("2 of 4 frames of altitude are not drawn"), std::string::npos) << huge.output;
    EXPECT_EQ(huge.output.find("frames of pitch"), std::string::npos) << huge.output;
}

TEST_F(Plot, VariableErrors) {
    // A name the program does not know ends with 2, a known one that the flight lacks with 1.
    // Neither may leave a picture behind.
    struct Case {
        const char* vars;
        int code;
        const char* message;
    } cases[] = {
        {"airspeed,bnak", 2, "unknown variable 'bnak' (did you mean bank"},
        {"gps_distance", 1, "gives no gps_distance"},
    };
    for (const Case& c : cases) {
        const PanelRun r =
            run_panel("plot \"" + path("climb.csv") + "\" --out \"" + path("p.png") + "\" --vars " + c.vars);
        EXPECT_EQ(r.code, c.code) << c.vars << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.vars << ": " << r.output;
        EXPECT_FALSE(fs::exists(dir_ / "p.png"));
    }
}

}  // namespace
