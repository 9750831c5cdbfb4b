// config_test.cpp - panel.cfg as panel builders write it: sections and keys in
// any case, comments, spaces, gauge lines out of order, and every error with
// its file, line and message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "panel/configs/panel_config.h"

namespace fs = std::filesystem;

namespace {

// Expects instead of asserting, because ASSERT_TRUE cannot be used in a function that returns a
// value. After a failed parse the caller therefore goes on with whatever the config holds, so
// tests check list sizes before indexing.
PanelConfig parsed(const std::string& text) {
    PanelConfig c;
    std::string error;
    EXPECT_TRUE(parse_panel_config(text, "panel.cfg", &c, &error)) << error;
    return c;
}

// Tests below expect exact line numbers from this text, such as 7 for FILE, 13 for gauge02 and 15
// for zorder, so a line added or removed here changes them. Window01's section stands before
// window00's on purpose, as does gauge10 before gauge02.
const char kWritten[] =
    "// The aircraft's panel\r\n"
    "[WINDOW TITLES]\r\n"
    "window00=Head-up display   ; the HUD\r\n"
    "Window01 = Instruments\r\n"
    "\r\n"
    "[Window01]\r\n"
    "FILE=Instruments.bmp\r\n"
    "Size_MM = 280 , 290\r\n"
    "position=8\r\n"
    "visible=0\r\n"
    "ident = GPS_PANEL\r\n"
    "gauge10 = tovik!tovik ,  15 , 20 , 250 , 250 // twice its size\r\n"
    "gauge02=tovik!tovik,0,0\r\n"
    "Gauge07=tovik, 5, 6, 100\r\n"
    "zorder=3\r\n"
    "\r\n"
    "[window00]\r\n"
    "size_mm=1024\r\n"
    "gauge00=qelmora!qelmor, 0,0, 1024,768\r\n"
    "[Views]\r\n"
    "eyepoint=0,0,0\r\n";

TEST(PanelConfigFile, ReadsWhatPanelBuildersWrite) {
    const PanelConfig c = parsed(kWritten);
    // The windows come in number order although their sections are written the other way round.
    ASSERT_EQ(c.windows.size(), 2u);
    const PanelWindow& hud = c.windows[0];
    EXPECT_EQ(hud.number, 0);
    EXPECT_EQ(hud.title, "Head-up display");
    EXPECT_EQ(hud.size_width, 1024);
    // A single number in size_mm is the width. The height stays 0, meaning not given, and
    // design_size works it out later.
    EXPECT_EQ(hud.size_height, 0);
    // Visible is the default; only window 1 has a line that turns it off.
    EXPECT_TRUE(hud.visible);
    ASSERT_EQ(hud.gauges.size(), 1u);
    EXPECT_EQ(hud.gauges[0].module, "qelmora");
    EXPECT_EQ(hud.gauges[0].gauge, "qelmor");
    EXPECT_EQ(hud.gauges[0].width, 1024);
    EXPECT_EQ(hud.gauges[0].height, 768);

    const PanelWindow& gps = c.windows[1];
    EXPECT_EQ(gps.title, "Instruments");
    EXPECT_EQ(gps.file, "Instruments.bmp");
    EXPECT_EQ(gps.file_line, 7);
    EXPECT_EQ(gps.size_width, 280);
    EXPECT_EQ(gps.size_height, 290);
    EXPECT_EQ(gps.position, 8);
    EXPECT_FALSE(gps.visible);
    EXPECT_EQ(gps.ident, "GPS_PANEL");
    // In number order, whatever the order of the lines.
    ASSERT_EQ(gps.gauges.size(), 3u);
    EXPECT_EQ(gps.gauges[0].number, 2);
    EXPECT_EQ(gps.gauges[0].line, 13);
    // A gauge line without a size leaves 0, which layout_window replaces with the gauge's own
    // size.
    EXPECT_EQ(gps.gauges[0].width, 0);
    EXPECT_EQ(gps.gauges[1].number, 7);
    EXPECT_EQ(gps.gauges[1].gauge, "");  // the module's first gauge
    EXPECT_EQ(gps.gauges[1].width, 100);
    EXPECT_EQ(gps.gauges[1].height, 0);
    EXPECT_EQ(gps.gauges[2].number, 10);
    EXPECT_EQ(gps.gauges[2].x, 15);
    EXPECT_EQ(gps.gauges[2].y, 20);
    EXPECT_EQ(gps.gauges[2].width, 250);

    // Unused keys and sections are kept for --verbose, with their lines.
    ASSERT_EQ(c.unused.size(), 2u);
    EXPECT_EQ(c.unused[0], "panel.cfg:15: zorder is not used");
    EXPECT_EQ(c.unused[1], "panel.cfg:20: section [Views] is not used");
    EXPECT_TRUE(c.warnings.empty());
}

TEST(PanelConfigFile, WarnsAboutWhatItDrops) {
    const PanelConfig c = parsed(
        "[Window Titles]\nWindow00=Main\n[Window00]\nsize_mm=640\ngauge01=a!b,1,2\ngauge01=a!c,3,4\n"
        "gauge02 a!b,1,2\n[Window00]\ngauge03=a!b,0,0\n[Window04]\ngauge00=x!y,0,0\n");
    ASSERT_EQ(c.windows.size(), 1u);
    // One gauge is left of four lines in [Window00]: the second gauge01 is a repeat, gauge02 has
    // no '=', and gauge03 stands in the repeated section. In each clash the first one wins.
    ASSERT_EQ(c.windows[0].gauges.size(), 1u);
    EXPECT_EQ(c.windows[0].gauges[0].gauge, "b");
    ASSERT_EQ(c.warnings.size(), 3u);
    EXPECT_EQ(c.warnings[0], "panel.cfg:6: gauge01 repeats the gauge number of line 5; this line is ignored");
    EXPECT_EQ(c.warnings[1], "panel.cfg:7: not a key=value line, ignored: 'gauge02 a!b,1,2'");
    EXPECT_EQ(c.warnings[2], "panel.cfg:8: a second [Window00] section; its keys are ignored");
    ASSERT_EQ(c.unused.size(), 1u);
    // A window that is not listed counts as unused and not as a warning, and its gauge line is not
    // reported separately.
    EXPECT_EQ(c.unused[0], "panel.cfg:10: [Window04] is not listed in [Window Titles] and is not used");
}

// The messages are compared whole, so rewording one in the parser means changing it here too. An
// error about something absent from the file as a whole carries no line number.
TEST(PanelConfigFile, ReportsEveryErrorWithFileLineAndMessage) {
    const std::string head = "[Window Titles]\nWindow00=Main\n[Window00]\n";  // the window's keys start at line 4
    // Numbers are plain decimals: hex, exponents and inner spaces are refused as not a number,
    // while 9999999 is read and then refused for its range. The NUL is added as a string of its
    // own because a '\\0' within a literal would end the text there. "gauge00=qel" is 11
    // characters long, so the NUL is in column 12, counting from 1.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "panel.cfg: no [Window Titles] section, so no window is listed"},
        {"[Window Titles]\n[Window00]\n", "panel.cfg: [Window Titles] lists no window (Window00=TITLE, ...)"},
        {"[Window Titles]\nWindow00=Main\nWindow01=GPS\n[Window00]\nsize_mm=1\n",
         "panel.cfg:3: Window01 is listed in [Window Titles] but there is no [Window01] section"},
        {"[Window Titles\n", "panel.cfg:1: a section header needs its closing ']' (got '[Window Titles')"},
        {head + "gauge00=qelmora!qelmor, 0, 0x10\n", "panel.cfg:4: gauge00: y is not a number: '0x10'"},
        {head + "gauge00=qelmora!qelmor, a, 0\n", "panel.cfg:4: gauge00: x is not a number: 'a'"},
        {head + "gauge00=qelmora!qelmor, 0, 0, 1 00\n", "panel.cfg:4: gauge00: width is not a number: '1 00'"},
        {head + "gauge00=qelmora!qelmor, 0, 0, 100, -5\n", "panel.cfg:4: gauge00: the height must be more than 0"},
        {head + "gauge00=qelmora!qelmor, 0, 0, 0\n", "panel.cfg:4: gauge00: the width must be more than 0"},
        {head + "gauge00=qelmora!qelmor, 0, 1e9\n", "panel.cfg:4: gauge00: y is not a number: '1e9'"},
        {head + "gauge00=qelmora!qelmor, 0, 9999999\n", "panel.cfg:4: gauge00: y 9999999 is out of range"},
        {head + "gauge00=qelmora!qelmor, 0\n",
         "panel.cfg:4: gauge00 needs module!gauge, x, y[, width[, height]] (got 'qelmora!qelmor, 0')"},
        {head + "gauge00=!qelmor, 0, 0\n", "panel.cfg:4: gauge00: no module name before the '!'"},
        {head + "size_mm=wide\n", "panel.cfg:4: size_mm: not a number: 'wide'"},
        {head + "size_mm=640,480,3\n", "panel.cfg:4: size_mm needs 1 or 2 numbers (got '640,480,3')"},
        {head + "size_mm=0\n", "panel.cfg:4: size_mm must be more than 0 (got '0')"},
        {head + "position=9\n", "panel.cfg:4: position must be a whole number from 0 to 8 (got '9')"},
        {head + "visible=yes\n", "panel.cfg:4: visible must be 0 or 1 (got 'yes')"},
        {head + "window_pos=0.5\n", "panel.cfg:4: window_pos needs 2 numbers (got '0.5')"},
        {head + "window_size_ratio=-1\n", "panel.cfg:4: window_size_ratio must be more than 0 (got '-1')"},
        {head + "gauge00=qel" + std::string(1, '\0') + "mora!qelmor, 0, 0\n",
         "panel.cfg:4: column 12: a NUL byte, which no panel.cfg holds (a binary file, or one saved as UTF-16?)"},
    };
    for (const Case& c : cases) {
        PanelConfig config;
        std::string error;
        EXPECT_FALSE(parse_panel_config(c.text, "panel.cfg", &config, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(PanelConfigFile, FindsWindowsByNumberOrIdent) {
    const PanelConfig c = parsed(kWritten);
    // The result points into the config's own list, so it is valid only as long as that list is
    // neither changed nor destroyed.
    EXPECT_EQ(find_window(c, "1"), &c.windows[1]);
    // Numbers are compared by value, so a leading zero does not matter, and idents are compared in
    // any case.
    EXPECT_EQ(find_window(c, "01"), &c.windows[1]);
    EXPECT_EQ(find_window(c, "gps_panel"), &c.windows[1]);
    EXPECT_EQ(find_window(c, "0"), &c.windows[0]);
    EXPECT_EQ(find_window(c, "2"), nullptr);
    // A title is not a way to name a window, even when it matches exactly.
    EXPECT_EQ(find_window(c, "Instruments"), nullptr);
}

class ModuleFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the two tests that use this fixture out of each other's folders.
        root_ = fs::temp_directory_path() / ("panel-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left the same folder behind; its files would otherwise
        // mix with this run's.
        fs::remove_all(root_);
        fs::create_directories(root_ / "Gauges");
        fs::create_directories(root_ / "Aircraft" / "Jet" / "panel");
        fs::create_directories(root_ / "other" / "Qelmora.GAU");  // a folder of that name is no module
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the test looks for it. The name's mixed case is what the search has to cope with.
        std::ofstream(root_ / "Gauges" / "QELMORA.gau") << "x";
        std::ofstream(root_ / "other" / "tovik.gau") << "x";
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(ModuleFolders, DefaultFoldersAreTheSimulatorsGaugesThenTheCurrentFolder) {
    // Gauges lies beside Aircraft, three folders up from the one that holds panel.cfg: panel, Jet,
    // Aircraft.
    const std::string cfg = (root_ / "Aircraft" / "Jet" / "panel" / "panel.cfg").string();
    const std::vector<std::string> folders = gauge_folders(cfg, {});
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(fs::path(folders[0]), (root_ / "Gauges").lexically_normal());
    EXPECT_EQ(folders[1], ".");
    // Folders given by the caller replace both defaults; they are not added to them.
    EXPECT_EQ(gauge_folders(cfg, {"a", "b"}), (std::vector<std::string>{"a", "b"}));
    // Named as the panel is: relative stays relative, and slashes stay slashes (not Z:\tmp\... under Wine).
    EXPECT_EQ(gauge_folders("/tmp/sim/Aircraft/Jet/panel/panel.cfg", {})[0], "/tmp/sim/Gauges");
    // Jet/panel has only two folders to climb out of, so the third step up remains as "..".
    EXPECT_EQ(gauge_folders("Jet/panel/panel.cfg", {})[0], "../Gauges");
    EXPECT_EQ(gauge_folders("sim/Aircraft/Jet/panel/panel.cfg", {})[0], "sim/Gauges");
}

TEST_F(ModuleFolders, FindsTheModuleInAnyCaseInTheFirstFolderThatHasIt) {
    // The folder "other" comes first and holds a directory called Qelmora.GAU. The search must
    // pass over it and go on to the file in Gauges.
    const std::vector<std::string> folders = {(root_ / "other").string(), (root_ / "Gauges").string()};
    std::string path, error;
    ASSERT_TRUE(find_module_file("qelmora", folders, "panel.cfg:4: ", &path, &error)) << error;
    // The path carries the name as it is on disk, not as it was asked for, so it also opens where
    // case matters.
    EXPECT_EQ(fs::path(path), root_ / "Gauges" / "QELMORA.gau");
    ASSERT_TRUE(find_module_file("Tovik", folders, "panel.cfg:5: ", &path, &error)) << error;
    EXPECT_EQ(fs::path(path), root_ / "other" / "tovik.gau");
    // A name that already ends in .gau must not get a second one.
    ASSERT_TRUE(find_module_file("tovik.gau", folders, "panel.cfg:5: ", &path, &error)) << error;

    EXPECT_FALSE(find_module_file("hsi", folders, "panel.cfg:9: ", &path, &error));
    // The caller's prefix goes in front unchanged, and the folders are listed in the order they
    // were searched.
    EXPECT_EQ(error, "panel.cfg:9: module 'hsi' not found: no hsi.gau in " + folders[0] + ", " + folders[1] +
                         " (--gauges DIR names the folder that holds it)");
    // A folder that does not exist is no separate error; it is searched in vain and listed like
    // the others.
    EXPECT_FALSE(find_module_file("hsi", {(root_ / "missing").string()}, "panel.cfg:9: ", &path, &error));
    EXPECT_NE(error.find("no hsi.gau in " + (root_ / "missing").string()), std::string::npos) << error;
}

// A window of design size `w` x `h` on the default screen, its first window `reference` wide.
WindowLayout laid_out(const std::string& window_keys, double w, double h, double reference,
                      const std::vector<PictureSize>& native, ScreenSize screen = {}) {
    const PanelConfig c = parsed("[Window Titles]\nWindow00=Main\n[Window00]\n" + window_keys);
    WindowLayout l;
    std::string error;
    EXPECT_TRUE(layout_window(c, c.windows[0], w, h, reference, screen, native, &l, &error)) << error;
    return l;
}

TEST(PanelLayout, DesignSizeFromSizeMmOrTheBackground) {
    const PanelConfig c = parsed(
        "[Window Titles]\nWindow00=a\nWindow01=b\nWindow02=c\nWindow03=d\n"
        "[Window00]\nsize_mm=1024\n[Window01]\nsize_mm=300\n[Window02]\nsize_mm=300,100\n[Window03]\nfile=x.bmp\n");
    struct Case {
        // With 300 wide and a background of 600 x 400, the height is 300 * 400 / 600 = 200. When
        // size_mm gives both numbers, the background's proportions no longer count.
        int window;
        PictureSize background;
        double width, height;
    } cases[] = {
        {0, {}, 1024, 768},         // no background: the screen's proportions
        {1, {600, 400}, 300, 200},  // the background's proportions
        {2, {600, 400}, 300, 100},
        {3, {280, 290}, 280, 290},  // the background's own size
    };
    for (const Case& k : cases) {
        double w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(design_size(c, c.windows[k.window], k.background, ScreenSize{}, &w, &h, &error)) << error;
        EXPECT_EQ(w, k.width) << k.window;
        EXPECT_EQ(h, k.height) << k.window;
    }
    double w, h;
    std::string error;
    EXPECT_FALSE(design_size(c, c.windows[3], PictureSize{}, ScreenSize{}, &w, &h, &error));
    EXPECT_EQ(error, "panel.cfg:12: [Window03] has no size_mm and no background (file=) to take its size from");
}

TEST(PanelLayout, GaugesAtTheirLinesSizesInWindowPixels) {
    // One native size for each gauge, in the order of the window's gauges.
    const std::vector<PictureSize> native = {{125, 125}, {125, 125}, {1024, 768}, {100, 50}};
    const WindowLayout l = laid_out(
        "gauge00=g,10,20\ngauge01=g,15,20,250,250\ngauge02=q,0,0,512\ngauge03=s,1,2,30,40\n", 280, 290, 1024, native);
    EXPECT_EQ(l.width, 280);
    EXPECT_EQ(l.height, 290);
    EXPECT_EQ(l.scale, 1.0);
    struct Expect {
        int x, y, w, h;
        double sx, sy;
    } expected[] = {{10, 20, 125, 125, 1, 1}, {15, 20, 250, 250, 2, 2}, {0, 0, 512, 384, 0.5, 0.5}, {1, 2, 30, 40, 0.3, 0.8}};
    for (size_t i = 0; i < 4; ++i) {
        const GaugePlace& r = l.gauges[i];
        EXPECT_EQ(r.x, expected[i].x) << i;
        EXPECT_EQ(r.y, expected[i].y) << i;
        EXPECT_EQ(r.width, expected[i].w) << i;
        EXPECT_EQ(r.height, expected[i].h) << i;
        EXPECT_DOUBLE_EQ(r.scale_x, expected[i].sx) << i;
        EXPECT_DOUBLE_EQ(r.scale_y, expected[i].sy) << i;
    }
}

TEST(PanelLayout, TheFirstWindowSpansTheScreenAndOthersKeepItsScale) {
    // A 2048-wide screen with a 1024-unit main panel: two pixels a unit.
    const WindowLayout l = laid_out("position=8\ngauge00=g,15,20,250,250\n", 280, 290, 1024, {{125, 125}}, ScreenSize{2048, 1536});
    EXPECT_EQ(l.scale, 2.0);
    EXPECT_EQ(l.width, 560);
    EXPECT_EQ(l.height, 580);
    EXPECT_EQ(l.screen_x, 2048 - 560);  // lower right
    EXPECT_EQ(l.screen_y, 1536 - 580);
    EXPECT_EQ(l.gauges[0].x, 30);
    EXPECT_EQ(l.gauges[0].width, 500);
    // Screen scale and the line's own enlargement multiply: 500 pixels for a native 125.
    EXPECT_DOUBLE_EQ(l.gauges[0].scale_x, 4.0);

    const WindowLayout ratio = laid_out("window_size_ratio=0.5\nposition=4\n", 280, 290, 1024, {});
    EXPECT_EQ(ratio.width, 140);
    // Position 4 is the middle of the screen: the 140 pixels are 280 * 0.5, leaving (1024 - 140) /
    // 2 = 442 on either side.
    EXPECT_EQ(ratio.screen_x, (1024 - 140) / 2);
    // window_size gives fractions of the screen and overrides the design size: 0.5 * 1024 = 512
    // and 0.25 * 768 = 192. Positions round to nearest: 102.4 becomes 102 and 153.6 becomes 154.
    const WindowLayout fractions = laid_out("window_size=0.5,0.25\nwindow_pos=0.1,0.2\n", 280, 290, 1024, {});
    EXPECT_EQ(fractions.width, 512);
    EXPECT_EQ(fractions.height, 192);
    EXPECT_EQ(fractions.screen_x, 102);
    EXPECT_EQ(fractions.screen_y, 154);
}

TEST(PanelLayout, RefusesRectanglesBeyondWhatCanBeDrawn) {
    const PanelConfig c = parsed("[Window Titles]\nWindow00=Main\n[Window00]\ngauge00=g,0,0,900000\n");
    WindowLayout l;
    std::string error;
    EXPECT_FALSE(layout_window(c, c.windows[0], 1024, 768, 1024, ScreenSize{}, {{125, 125}}, &l, &error));
    // The line gives only the width; the native size is square, so the height is 900000 as well.
    EXPECT_EQ(error, "panel.cfg:4: the gauge would be 900000 x 900000 pixels (at most 16384 each)");
    // With a first window 1 unit wide the scale is 1024, so the window would need 1048576 pixels.
    // The message stops at 16385, one above the limit. The window is refused before its gauge,
    // which is too large as well.
    EXPECT_FALSE(layout_window(c, c.windows[0], 1024, 768, 1, ScreenSize{}, {{125, 125}}, &l, &error));
    EXPECT_EQ(error, "panel.cfg:3: the window would be 16385 x 16385 pixels on the screen (1 to 16384 each)");
}

TEST(PanelLayout, AClickGoesToTheTopmostGaugeAtTheScaledPoint) {
    WindowLayout l;
    // The fields are x, y, width, height and the two scales. The second gauge lies wholly within
    // the first.
    l.gauges = {GaugePlace{0, 0, 512, 384, 0.5, 0.5}, GaugePlace{100, 100, 250, 250, 2, 2}};
    // The HUD's mode area (110, 51, 28 x 49) lies at (55..69, 25..50) at half size.
    std::vector<GaugeHit> hits = gauges_at(l, 60, 35);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gauge, 0);
    // The middle of the pixel is scaled back, not its corner: 60.5 / 0.5 = 121 and 35.5 / 0.5 =
    // 71, where 60 / 0.5 would give 120.
    EXPECT_EQ(hits[0].x, 121);
    EXPECT_EQ(hits[0].y, 71);
    // Column 349 is the last of the second gauge, which spans 100 to 349, and row 100 is its
    // first. (349.5 - 100) / 2 = 124.75 is cut to 124, the last native column of 125, so a hit
    // cannot fall outside the gauge's own picture here.
    hits = gauges_at(l, 349, 100);  // both: the later gauge first
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gauge, 1);
    EXPECT_EQ(hits[0].x, 124);
    EXPECT_EQ(hits[0].y, 0);
    // The gauge underneath is still listed, after the topmost one.
    EXPECT_EQ(hits[1].gauge, 0);
    EXPECT_TRUE(gauges_at(l, 600, 10).empty());
}

}  // namespace
