// panel_command_test.cpp - panel.exe render --panel and info --panel: the
// errors a panel.cfg can hold, each with its file, line and message; the
// windows written; quiet unused keys; the example aircraft.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "panel/drawing/output_files.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Each test writes a panel.cfg and a flight into a temporary folder, runs the panel program on
// them with a built command line, and judges it by its exit code, its printed text and the files
// it leaves. The fixture's helpers share that one folder: panel() must write the configuration
// before render() names it, and each further panel() call replaces the last. Line numbers in the
// expected messages count from the fixed titles that panel() puts first, so a change to those
// lines shifts them all. Output builds up in one "out" folder within a test unless the test clears
// it.
std::string folder_of(const char* module) { return fs::path(module).parent_path().string(); }
// The order of the two folders matters: the "no hsi.gau in ..." message below expects them in this
// order. The quotes keep a path with spaces as one argument.
const std::string kGauges = " --gauges \"" + folder_of(QELMORA_GAU) + "\" --gauges \"" + folder_of(TOVIK_GAU) + "\"";

class PanelConfigCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's files.
        // Tests within one process get the same folder, so each starts by emptying it.
        dir_ = fs::temp_directory_path() / ("panel-config-command-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Two rows and no time column: runs on this flight give frames 00000 and 00001, one per
        // row.
        write("flight.csv", "pitch,bank,heading,gps_distance,waypoint_bearing\n1,2,90,1852,120\n1,2,90,3704,150\n");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& text) {
        // Binary mode keeps "\n" from becoming "\r\n" on Windows. The unnamed stream closes at the
        // end of the statement, so the file is complete before a program is started on it. It
        // makes no folders: a name such as "out/window-01/notes.txt" needs its folder to exist
        // already.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return path(name);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // A panel.cfg of the two windows below the titles, each window's keys as given.
    std::string panel(const std::string& hud_keys, const std::string& gps_keys) {
        return write("panel.cfg", "[Window Titles]\nWindow00=HUD\nWindow01=GPS\n[Window00]\n" + hud_keys +
                                      "[Window01]\n" + gps_keys);
    }
    std::string render(const std::string& cfg, const std::string& more = "") const {
        // The flight and the output folder are fixed here, so a test that needs others builds its
        // own command line.
        return "render --panel \"" + cfg + "\" --flight \"" + path("flight.csv") + "\" --out \"" + path("out") + "\"" +
               kGauges + " " + more;
    }
    fs::path dir_;
};

// Exit code 2 goes with a command line that is wrong in itself, such as a malformed --screen; code
// 1 goes with faults that depend on the panel file, its modules or its windows.
TEST_F(PanelConfigCommand, ReportsEveryPanelErrorWithFileLineAndMessage) {
    // Window00's keys start at line 5, Window01's after its header.
    const std::string hud = "size_mm=1024\ngauge00=qelmora!qelmor, 0, 0\n";
    write("bad.bmp", "not a bitmap at all, but long enough to have a header......");
    struct Case {
        const char* what;
        std::string hud, gps, more;
        int code;
        std::string message;
    } cases[] = {
        {"unknown module", hud, "size_mm=280\ngauge00=hsi!hsi, 0, 0\n", "", 1,
         "panel.cfg:9: module 'hsi' not found: no hsi.gau in " + folder_of(QELMORA_GAU) + ", " + folder_of(TOVIK_GAU)},
        {"unknown gauge", hud, "size_mm=280\ngauge00=tovik!dial, 0, 0\n", "", 1,
         "panel.cfg:9: " + folder_of(TOVIK_GAU) + "/tovik.gau: the module has no gauge 'dial' (its gauges: 'tovik')"},
        {"malformed number", "size_mm=1024\ngauge00=qelmora!qelmor, 0, O\n", "size_mm=280\n", "", 1,
         "panel.cfg:6: gauge00: y is not a number: 'O'"},
        {"no size", hud, "visible=1\n", "", 1,
         "panel.cfg:7: [Window01] has no size_mm and no background (file=) to take its size from"},
        {"missing background", hud, "file=none.bmp\n", "", 1, "panel.cfg:8: background "},
        {"bad background", hud, "file=bad.bmp\n", "", 1, "bad.bmp: not a BMP file (it does not start with 'BM')"},
        {"unknown window", hud, "size_mm=280\n", "--window MFD", 1,
         "--window MFD: " + path("panel.cfg") + " has no window of that number or ident (it has 00, 01)"},
        {"bad screen", hud, "size_mm=280\n", "--screen 1024", 2, "--screen needs WIDTHxHEIGHT"},
        {"video", hud, "size_mm=280\n", "--video -", 2, "--video is not available with --panel"},
        {"module argument", hud, "size_mm=280\n", "x.gau", 2, "unexpected argument x.gau"},
        {"mode without modes", hud, "size_mm=280\n", "--window 1 --mode 1", 1,
         "--mode 1: no gauge of the chosen windows has display modes"},
        {"mode out of reach", hud, "size_mm=280\n", "--mode 7", 1, "panel.cfg:6: --mode 7: "},
    };
    for (const Case& c : cases) {
        // The cases must run one after another, as each overwrites the same panel.cfg.
        const PanelRun r = run_panel(render(panel(c.hud, c.gps), c.more));
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << ": expected '" << c.message << "' in\n"
                                                              << r.output;
        // A fault in the second window must also stop the first from being drawn. The output
        // folder is not emptied between cases, so a frame written by one case fails the later ones
        // too.
        EXPECT_FALSE(fs::exists(dir_ / "out" / "window-00" / "frame-00000.png")) << c.what;
    }
    const PanelRun missing = run_panel(render(path("none.cfg")));
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("none.cfg: no such file"), std::string::npos) << missing.output;
}

TEST_F(PanelConfigCommand, WritesEveryVisibleWindowAndKeepsUnusedKeysQuietUnlessVerbose) {
    const std::string cfg = panel("size_mm=1024\nzorder=1\ngauge00=qelmora!qelmor, 0, 0, 512\n",
                                  "size_mm=280\nvisible=0\ngauge00=tovik!tovik, 15, 20, 250, 250\n");
    PanelRun r = run_panel(render(cfg));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("zorder"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("wrote 2 frames of window-00 (1024 x 768, 1 gauge)"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(dir_ / "out" / "window-00" / "frame-00001.png"));
    EXPECT_FALSE(fs::exists(dir_ / "out" / "window-01")) << "a hidden window is not drawn by default";

    // Without this, the first run's window-00 would still be there and the last check on this
    // run's output would fail.
    fs::remove_all(dir_ / "out");
    // Naming the window draws it despite visible=0. The note about zorder belongs to window 0, yet
    // is expected although only window 1 is drawn.
    r = run_panel(render(cfg, "--window 1 --verbose"));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("panel: note: " + cfg + ":6: zorder is not used"), std::string::npos) << r.output;
    Picture gps;
    std::string error;
    ASSERT_TRUE(read_png((dir_ / "out" / "window-01" / "frame-00000.png").string(), &gps, &error)) << error;
    EXPECT_EQ(gps.width, 280);
    EXPECT_EQ(gps.height, 280 * 768 / 1024);  // no background: the screen's proportions
    EXPECT_FALSE(fs::exists(dir_ / "out" / "window-00"));

    // Into a folder that holds another run's frames only with --force, which
    // removes them first; a file of the user's stays.
    write("out/window-01/notes.txt", "mine");
    // The refusal rests on the events.log that the run before left in this folder.
    r = run_panel(render(cfg, "--window 1"));
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("holds the output of another run: events.log; give --force"), std::string::npos)
        << r.output;
    // The flight has only frames 0 and 1, so a new run would not overwrite number 7; it can only
    // go by being removed.
    write("out/window-01/frame-00007.png", "an old frame");
    r = run_panel(render(cfg, "--window 1 --force"));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_FALSE(fs::exists(dir_ / "out" / "window-01" / "frame-00007.png"));
    EXPECT_TRUE(fs::exists(dir_ / "out" / "window-01" / "frame-00001.png"));
    EXPECT_TRUE(fs::exists(dir_ / "out" / "window-01" / "notes.txt"));

    // A time-stamped flight is resampled to --fps, as for one module.
    fs::remove_all(dir_ / "out");
    write("timed.csv", "time,pitch,heading\n0,1,90\n1,2,90\n");
    // One second at 4 frames a second, both ends included, gives times 0, 0.25, 0.5, 0.75 and 1:
    // five frames, the last numbered 4.
    r = run_panel("render --panel \"" + cfg + "\" --flight \"" + path("timed.csv") + "\" --fps 4 --out \"" + path("out") +
                  "\"" + kGauges);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("wrote 5 frames of window-00"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(dir_ / "out" / "window-00" / "frame-00004.png"));
}

// As text, "frame-100000" sorts before "frame-99999", so a flight that reaches index 100000 needs
// six digits in the names of its earlier frames too.
TEST_F(PanelConfigCommand, FrameNamesPastAHundredThousandSortInFrameOrder) {
    const std::string cfg = panel("size_mm=1024\nvisible=0\n", "size_mm=280\ngauge00=tovik!tovik, 15, 20\n");
    std::string flight = "pitch\n";
    // The bound is inclusive: 100001 rows, numbered 0 to 100000. Asking for the last two frames
    // alone avoids writing the rest.
    for (int r = 0; r <= 100000; ++r) flight += "1\n";
    write("long.csv", flight);
    const PanelRun r = run_panel("render --panel \"" + cfg + "\" --flight \"" + path("long.csv") + "\" --out \"" +
                                 path("out") + "\" --frames 99999-100000" + kGauges);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir_ / "out" / "window-01" / "frame-099999.png"));
    EXPECT_TRUE(fs::exists(dir_ / "out" / "window-01" / "frame-100000.png"));
}

TEST_F(PanelConfigCommand, AHudAtItsOwnSizeDrawsAsTheModuleAlone) {
    const std::string cfg = panel("size_mm=1024\ngauge00=qelmora!qelmor, 0, 0, 1024, 768\n", "size_mm=280\n");
    const std::string clicks = " --scene --mode 1 --click 1:512,300";
    // "HUD" is the window's title here, not an ident. One unknown --window fails the run even
    // beside a valid one.
    ASSERT_EQ(run_panel(render(cfg, "--window HUD --window 0" + clicks)).code, 1);  // no ident HUD
    PanelRun r = run_panel(render(cfg, "--window 0" + clicks));
    ASSERT_EQ(r.code, 0) << r.output;
    // The gauge sits at 0,0 unscaled, so the same click coordinates reach the same point in both
    // runs.
    r = run_panel("render \"" + std::string(QELMORA_GAU) + "\" --flight \"" + path("flight.csv") + "\" --out \"" +
                  path("alone") + "\"" + clicks);
    ASSERT_EQ(r.code, 0) << r.output;
    for (const char* frame : {"frame-00000.png", "frame-00001.png"}) {
        Picture in_panel, alone;
        std::string error;
        ASSERT_TRUE(read_png((dir_ / "out" / "window-00" / frame).string(), &in_panel, &error)) << error;
        ASSERT_TRUE(read_png((dir_ / "alone" / frame).string(), &alone, &error)) << error;
        // The pixels must match exactly. Comparing inside EXPECT_TRUE makes a failure name the
        // frame instead of printing pixel values.
        EXPECT_TRUE(in_panel.pixels == alone.pixels) << frame;
    }
}

TEST_F(PanelConfigCommand, InfoListsWindowsGaugesFilesAndScales) {
    // The GPS window fills the lower right corner of the screen: 744 + 280 = 1024 and 468 + 300 =
    // 768. Its gauge ends at 265,270, inside 280 x 300, so no "sticks out" line may appear.
    const PanelRun r = run_panel("info --panel \"" + std::string(SOURCE_DIR) + "/examples/aircraft/panel/panel.cfg\"" + kGauges);
    ASSERT_EQ(r.code, 0) << r.output;
    for (const char* expected :
         {"window-00 \"Head-up display\", ident HUD: 1024 x 768 pixels at (0, 0)",
          "gauge00  qelmora!qelmor", "at 0,0  1024 x 768 pixels  (its own 1024 x 768, scale 1 x 1)",
          "window-01 \"GPS\", ident GPS: 280 x 300 pixels at (744, 468)", "instruments.bmp (280 x 300)",
          "gauge00  tovik!tovik", "at 15,20  250 x 250 pixels  (its own 125 x 125, scale 2 x 2)",
          // Named as given, with one kind of separator (not panel\instruments.bmp, not Z:\...).
          "/examples/aircraft/panel/instruments.bmp"})
        EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
    EXPECT_EQ(r.output.find("sticks out"), std::string::npos) << r.output;
}

TEST_F(PanelConfigCommand, AGaugeOutsideItsWindowIsSaid) {
    const std::string cfg = panel("size_mm=1024\ngauge00=qelmora!qelmor, 900, 0\n",
                                  "size_mm=280\ngauge00=tovik!tovik, -40, 200\ngauge01=tovik!tovik, 400, 0\n");
    // Sticking out is reported but is no error, hence code 0. The window is 280 * 768 / 1024 = 210
    // high, so a 125-pixel gauge at y 200 passes it by 115. At x 400 it ends at 525, which is 245
    // past the right edge, and it starts beyond that edge, so none of it shows.
    const PanelRun r = run_panel("info --panel \"" + cfg + "\"" + kGauges);
    ASSERT_EQ(r.code, 0) << r.output;
    for (const char* expected :
         {"panel.cfg:6: gauge00 (qelmora) sticks out of the window (1024 x 768) by 900 pixels on the right: the part "
          "outside is not drawn",
          "panel.cfg:9: gauge00 (tovik) sticks out of the window (280 x 210) by 40 pixels on the left, 115 pixels below",
          "panel.cfg:10: gauge01 (tovik) sticks out of the window (280 x 210) by 245 pixels on the right: none of it is "
          "drawn"})
        EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
}

TEST_F(PanelConfigCommand, TheWholeLayoutIsCheckedBeforeDrawing) {
    const struct {
        const char* what;
        std::string hud, more, message;
    } cases[] = {
        {"the largest screen", "size_mm=1024\ngauge00=qelmora!qelmor, 0, 0\n", "--screen 16384x16384",
         "panel.cfg:4: [Window00] cannot be drawn: a picture of 16384 x 16384 pixels is beyond the limit of 256 MiB"},
        {"the largest gauge", "size_mm=1024\ngauge00=qelmora!qelmor, 0, 0, 16384\n", "",
         "panel.cfg:6: the gauge, 16384 x 12288 pixels on the screen, cannot be drawn: a picture of 16384 x 12288 "
         "pixels is beyond the limit of 256 MiB"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir_ / "out");
        const PanelRun r = run_panel(render(panel(c.hud, "size_mm=280\n"), c.more));
        EXPECT_EQ(r.code, 1) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << "\n" << r.output;
        // Stricter than looking for a missing frame: the output folder itself must not have been
        // made, so the size check has to come before any output is prepared.
        EXPECT_FALSE(fs::exists(dir_ / "out")) << c.what << ": no folder is left";
    }
}

}  // namespace
