// import_command_test.cpp - panel import as a user runs it: GPX 1.0 and 1.1
// files as GPS units and route tools write them and an IGC file become
// flights that render; every refused track names its file and line.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Ten points heading north-east from 46.5 N 7.5 E at about 100 kt, climbing.
std::string gpx_points(const char* prefix, bool with_extensions) {
    std::string s;
    for (int i = 0; i < 10; ++i) {
        char p[512];
        std::snprintf(p, sizeof p,
                      "   <%strkpt lat=\"%.6f\" lon=\"%.6f\">\n     <%sele>%.1f</%sele>\n"
                      "     <%stime>2024-05-01T10:00:%02dZ</%stime>\n%s   </%strkpt>\n",
                      prefix, 46.5 + i * 0.00026, 7.5 + i * 0.00038, prefix, 600.0 + 2 * i, prefix, prefix, i * 2,
                      prefix,
                      with_extensions ? "     <extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>92</gpxtpx:hr>"
                                        "</gpxtpx:TrackPointExtension></extensions>\n"
                                      : "",
                      prefix);
        s += p;
    }
    return s;
}

class Import : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("panel-import-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return path(name);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
};

const char kGpx11Head[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<gpx version=\"1.1\" creator=\"a GPS unit\" xmlns=\"http://www.topografix.com/GPX/1/1\"\r\n"
    "     xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\">\r\n"
    " <metadata><time>2024-05-01T10:00:00Z</time></metadata>\r\n"
    " <trk><name>test</name><trkseg>\r\n";

TEST_F(Import, GpxAndIgcBecomeFlightsThatRender) {
    struct Case {
        const char* name;
        std::string text;
        const char* source;
    } cases[] = {
        {"unit.gpx", kGpx11Head + gpx_points("", true) + " </trkseg></trk>\r\n</gpx>\r\n", "GPX 1.1"},
        {"route.gpx",
         "<?xml version=\"1.0\"?>\n<g:gpx version=\"1.0\" xmlns:g=\"http://www.topografix.com/GPX/1/0\">\n"
         "<g:trk><g:trkseg>\n" + gpx_points("g:", false) + "</g:trkseg></g:trk></g:gpx>\n",
         "GPX 1.0"},
        {"glider.igc",
         "AXXXABC\r\nHFDTE010524\r\n"
         "B1000004630000N00730000EA0060000610\r\nB1000014630010N00730020EA0060100611\r\n"
         "B1000024630020N00730040EA0060200612\r\nB1000034630030N00730060EA0060300613\r\n",
         "IGC"},
    };
    for (const Case& c : cases) {
        const std::string track = write(c.name, c.text);
        const std::string flight = path(std::string(c.name) + ".csv");
        const PanelRun r = run_panel("import \"" + track + "\" --out \"" + flight + "\"");
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.source), std::string::npos) << r.output;
        const std::string csv = read(std::string(c.name) + ".csv");
        EXPECT_EQ(csv.rfind("# Flight imported from ", 0), 0u) << c.name;
        EXPECT_NE(csv.find("\npitch,bank,heading,"), std::string::npos) << c.name;
        // It renders through the HUD, every frame, with no variable missing
        // that the import gives.
        const PanelRun render = run_panel("render \"" QELMORA_GAU "\" --flight \"" + flight + "\" --out \"" +
                                          path(std::string(c.name) + "-frames") + "\" --every 18 --scene");
        EXPECT_EQ(render.code, 0) << c.name << ": " << render.output;
        EXPECT_TRUE(fs::exists(dir_ / (std::string(c.name) + "-frames") / "frame-00018.png")) << render.output;
        EXPECT_EQ(render.output.find("gps_distance"), std::string::npos) << render.output;
    }
}

TEST_F(Import, RefusedTracksNameTheirFileAndLine) {
    const std::string pt = "<trkpt lat=\"46.5\" lon=\"7.5\"><ele>600</ele><time>2024-05-01T10:00:00Z</time></trkpt>\n";
    auto gpx = [](const std::string& points) {
        return "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><trkseg>\n" + points +
               "</trkseg></trk></gpx>\n";
    };
    const std::string cut_short = "<gpx version=\"1.1\">\n<trk><trkseg>\n" + pt +
                                  "<trkpt lat=\"46.6\" lon=\"7.5\"><time>2024-05-01T10:01:00Z</time></trkpt>";
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"one.gpx", gpx(pt), "one.gpx: the track has 1 point with distinct times; at least two are needed"},
        {"no-times.gpx", gpx("<trkpt lat=\"1\" lon=\"2\"/>\n<trkpt lat=\"1\" lon=\"3\"/>\n"),
         "no-times.gpx: the track's points have no <time>"},
        {"backwards.gpx",
         gpx(pt + "<trkpt lat=\"46.6\" lon=\"7.5\"><time>2024-05-01T09:59:00Z</time></trkpt>\n"),
         "backwards.gpx:4: the time goes backwards (earlier than the point on line 3)"},
        {"bad-time.gpx", gpx("<trkpt lat=\"1\" lon=\"2\"><time>yesterday</time></trkpt>\n"),
         "bad-time.gpx:3: <time> is not an ISO 8601 time"},
        {"no-lat.gpx", gpx("<trkpt lon=\"2\"><time>2024-05-01T10:00:00Z</time></trkpt>\n"),
         "no-lat.gpx:3: a trkpt without a numeric lat attribute"},
        {"broken.gpx", "<gpx version=\"1.1\">\n<trk><trkseg>\n<trkpt lat=\"1\" lon=\"2\">\n</trk>\n",
         "broken.gpx:4: not well-formed XML"},
        // Two good points, then the file stops (a download or a copy cut
        // short), right after a point's end tag or after the line's end.
        {"cut.gpx", cut_short, "cut.gpx: ends before <trkseg> is closed (the file seems cut short)"},
        {"cut-line.gpx", cut_short + "\n", "cut-line.gpx: ends before <trkseg> is closed (the file seems cut short)"},
        {"cut-open.gpx", "<gpx version=\"1.1\">\n<trk><trkseg>", "cut-open.gpx: ends before <trkseg> is closed"},
        {"kml.gpx", "<?xml version=\"1.0\"?>\n<kml><Document/></kml>\n",
         "kml.gpx:2: not a GPX file (the root element is <kml>)"},
        {"bad.igc", "HFDTE010524\nB100000463000\n", "bad.igc:2: not a B record"},
        {"empty.igc", "AXXX\nHFDTE010524\n", "empty.igc: the track has 0 points"},
        {"photo.gpx", std::string("\x89PNG\r\n", 6), "neither a GPX (XML) nor an IGC file"},
    };
    for (const Case& c : cases) {
        const std::string track = write(c.name, c.text);
        const PanelRun r = run_panel("import \"" + track + "\" --out \"" + path("out.csv") + "\"");
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
        EXPECT_FALSE(fs::exists(dir_ / "out.csv")) << c.name;
    }
}

TEST_F(Import, CommandLineErrors) {
    const std::string track = write("t.igc", "HFDTE010524\n");
    struct Case {
        std::string args;
        const char* message;
    } cases[] = {
        {"import", "import needs a track"},
        {"import \"" + track + "\"", "import needs --out FLIGHT.csv"},
        {"import \"" + track + "\" --out x.csv --wind 270", "--wind needs DIR/KT"},
        {"import \"" + track + "\" --out x.csv --waypoint 95,3", "--waypoint needs LAT,LON"},
        {"import \"" + track + "\" --out x.csv --fps 0", "--fps needs a whole number from 1 to 1000"},
        {"import \"" + track + "\" --out x.csv --format kml", "--format needs gpx or igc"},
        {"import \"" + track + "\" --out x.csv --bogus", "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        const PanelRun r = run_panel(c.args);
        EXPECT_EQ(r.code, 2) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
    }
    const PanelRun help = run_panel("import --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("usage: panel import"), std::string::npos);
}

}  // namespace
