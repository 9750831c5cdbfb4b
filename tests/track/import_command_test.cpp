// import_command_test.cpp - panel import as a user runs it: GPX 1.0 and 1.1
// files as GPS units and route tools write them and an IGC file become
// flights that render; every refused track names its file and line.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Ten points heading north-east from 46.5 N 7.5 E at about 100 kt, climbing.
std::string gpx_points(const char* prefix, bool with_extensions) {
    // Point i lies 2 * i seconds after 10:00:00 at 600 + 2 * i metres, so the ten points span 18
    // seconds and end at 618 m. The prefix goes in front of the tag names, "g:" giving <g:trkpt>.
    // The extensions use the gpxtpx prefix, so the caller's head must declare it.
    std::string s;
    for (int i = 0; i < 10; ++i) {
        char p[512];
        // The arguments follow the order of the format, the prefix once for each opening and
        // closing tag. A point longer than 511 characters would be cut and leave broken XML.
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

// Gives each test an empty directory of its own. The process id in the name keeps test programs
// that run at the same time apart.
class Import : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("panel-import-" + std::to_string(GetCurrentProcessId()));
        // A run that was stopped before TearDown may have left files under the same process id,
        // and an old out.csv would spoil the checks that none was written.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& text) {
        // Binary mode keeps "\r\n", byte order marks and UTF-16 zeros as they are given. The
        // temporary stream closes at the end of the statement, so the file is complete before the
        // panel opens it.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return path(name);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // A missing file reads as an empty string, which then fails the checks on its contents.
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
};

// Begins with a UTF-8 byte order mark and uses "\r\n" line ends. It leaves <trk> and <trkseg>
// open, so the text that follows the points has to close them.
const char kGpx11Head[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<gpx version=\"1.1\" creator=\"a GPS unit\" xmlns=\"http://www.topografix.com/GPX/1/1\"\r\n"
    "     xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\">\r\n"
    " <metadata><time>2024-05-01T10:00:00Z</time></metadata>\r\n"
    " <trk><name>test</name><trkseg>\r\n";

TEST_F(Import, GpxAndIgcBecomeFlightsThatRender) {
    // The source is the format name the import must report. In route.gpx the track's tags carry
    // the g: prefix, so a reader that compared plain tag names would find no track. The four IGC
    // fixes are one second apart.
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
        // Without a flight file the rest of the loop would say nothing useful, so a failed import
        // ends the test here.
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.source), std::string::npos) << r.output;
        const std::string csv = read(std::string(c.name) + ".csv");
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // file begins with this text.
        EXPECT_EQ(csv.rfind("# Flight imported from ", 0), 0u) << c.name;
        EXPECT_NE(csv.find("\npitch,bank,heading,"), std::string::npos) << c.name;
        // It renders through the HUD, every frame, with no variable missing
        // that the import gives.
        const PanelRun render = run_panel("render \"" QELMORA_GAU "\" --flight \"" + flight + "\" --out \"" +
                                          path(std::string(c.name) + "-frames") + "\" --every 18 --scene");
        EXPECT_EQ(render.code, 0) << c.name << ": " << render.output;
        // Flights have 18 frames a second by default, as the counts in the walk test show, so
        // frame 18 is one second in. Even the shortest track here, the three seconds of
        // glider.igc, reaches it.
        EXPECT_TRUE(fs::exists(dir_ / (std::string(c.name) + "-frames") / "frame-00018.png")) << render.output;
        EXPECT_EQ(render.output.find("gps_distance"), std::string::npos) << render.output;
    }
}

TEST_F(Import, RefusedTracksNameTheirFileAndLine) {
    // One point on one line with its newline, so that the line numbers in the messages below can
    // be counted.
    const std::string pt = "<trkpt lat=\"46.5\" lon=\"7.5\"><ele>600</ele><time>2024-05-01T10:00:00Z</time></trkpt>\n";
    auto gpx = [](const std::string& points) {
        return "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><trkseg>\n" + points +
               "</trkseg></trk></gpx>\n";
    };
    const std::string cut_short = "<gpx version=\"1.1\">\n<trk><trkseg>\n" + pt +
                                  "<trkpt lat=\"46.6\" lon=\"7.5\"><time>2024-05-01T10:01:00Z</time></trkpt>";
    // The message is looked for anywhere in the output, so it can be a part of the full text. A
    // number after the file name is the line; faults of the track as a whole, such as too few
    // points, name the file alone.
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
        // What XmlLite is given: never a document without a root element
        // (Wine's stops on an assertion), never bytes it would misread.
        {"declaration.gpx", "<?xml version=\"1.0\"?>", "declaration.gpx: not a GPX file (no XML elements)"},
        {"unclosed.gpx", "<?xml", "unclosed.gpx:1: the XML declaration (<?xml ...) is not closed with ?>"},
        {"comment.gpx", "<?xml version=\"1.0\"?>\n<!-- a track", "comment.gpx:2: the file ends inside <!--"},
        {"text.gpx", "<?xml version=\"1.0\"?>\n\ntrack", "text.gpx:3: not a GPX file (no root element after"},
        {"koi.gpx", "<?xml version=\"1.0\" encoding=\"KOI8-X\"?>\n<gpx/>",
         "koi.gpx:1: the XML declaration names the encoding \"KOI8-X\", which the panel does not read (it reads "
         "UTF-8, UTF-16, US-ASCII, ISO-8859-1 to -15"},
        {"latin.gpx", gpx("<trkpt lat=\"1\" lon=\"2\"><name>Caf\xE9</name></trkpt>\n"),
         "latin.gpx:3: the byte 0xE9 is not UTF-8, and the XML declaration names no other encoding"},
        {"high.gpx",
         gpx(pt + "<trkpt lat=\"46.6\" lon=\"7.5\"><ele>1e300</ele><time>2024-05-01T10:01:00Z</time></trkpt>\n"),
         "high.gpx:4: an altitude of 1e+300 m, out of reach (-1000 to 100000 m)"},
    };
    for (const Case& c : cases) {
        const std::string track = write(c.name, c.text);
        const PanelRun r = run_panel("import \"" + track + "\" --out \"" + path("out.csv") + "\"");
        // A track that is refused gives 1; a wrong command line gives 2, as CommandLineErrors
        // checks.
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
        // The directory starts empty and the cases share this name, so a file written by one of
        // them would also fail the cases after it.
        EXPECT_FALSE(fs::exists(dir_ / "out.csv")) << c.name;
    }
}

// The encodings GPX files are written in: each reaches the reader as the
// text it is (its name's letters are not UTF-8 but must not refuse it).
TEST_F(Import, GpxInTheEncodingsItIsWrittenIn) {
    // NAME stands where the track's name goes. The search for it is case-sensitive, so it finds
    // the text and not the <name> tag before it.
    const std::string body = "<gpx version=\"1.1\"><trk><name>NAME</name><trkseg>\n" + gpx_points("", false) +
                             "</trkseg></trk></gpx>\n";
    auto with = [&](const std::string& declaration, const std::string& name) {
        std::string b = body;
        b.replace(b.find("NAME"), 4, name);
        return declaration + "\n" + b;
    };
    // Widens each character to two bytes, which is right for ASCII input alone: '<' becomes 3C 00
    // in little-endian order and 00 3C in big-endian order.
    auto utf16 = [](const std::string& ascii, bool big_endian, bool bom) {
        std::string s = bom ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (char c : ascii) {
            // The zero byte is built with a count, because a "\0" literal would be taken as an
            // empty string and add nothing.
            s += big_endian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        }
        return s;
    };
    // The name is plain ASCII here, as utf16() needs. The declaration gives no byte order, so for
    // utf16be.gpx, which has no mark, the reader must find the order from the bytes.
    const std::string utf16_text = with("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "Bergweg");
    // The names hold bytes above 0x7F that are not valid UTF-8 in the first three files. 0xA4 is
    // the euro sign in ISO-8859-15, and 0x80 is the euro sign in windows-1252.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"latin1.gpx", with("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "Caf\xE9 du Lac")},
        {"cp1252.gpx", with("<?xml version='1.0' encoding='windows-1252'?>", "\x80 \x93Tour\x94")},
        {"latin9.gpx", with("<?xml version=\"1.0\" encoding=\"iso-8859-15\"?>", "\xA4 pour l'\xE9t\xE9")},
        {"bom.gpx", "\xEF\xBB\xBF" + with("<?xml version=\"1.0\" encoding=\"utf-8\"?>", "Caf\xC3\xA9")},
        {"utf16le.gpx", utf16(utf16_text, false, true)},
        {"utf16be.gpx", utf16(utf16_text, true, false)},
    };
    for (const Case& c : cases) {
        // The cases write to the same out.csv, so from the second one on the import must accept a
        // file that is already there.
        const PanelRun r = run_panel("import \"" + write(c.name, c.text) + "\" --out \"" + path("out.csv") + "\"");
        EXPECT_EQ(r.code, 0) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find("wrote "), std::string::npos) << c.name << ": " << r.output;
        // Ten is the number of points gpx_points() writes, so a track cut or misread on the way
        // would show in the count. The name itself is not compared.
        EXPECT_NE(r.output.find("from 10 points of GPX 1.1"), std::string::npos) << c.name << ": " << r.output;
    }
}

// A file cut anywhere before its end is refused with a message: never an
// assertion or a crash of the XML reader (byte by byte through the
// declaration and the root element's start, where XmlLite once stopped).
TEST_F(Import, AGpxFileCutAnywhere) {
    const std::string whole = kGpx11Head + gpx_points("", false) + " </trkseg></trk>\r\n</gpx>\r\n";
    // The last 8 bytes are "</gpx>\r\n", so even the longest cut leaves the root element open.
    // Lengths 1 to 60 are tried one by one: the mark, the declaration and its line end take 43
    // bytes, and the rest reaches into the <gpx tag. After that the steps are 37 bytes: 97, 134
    // and so on.
    for (size_t n = 1; n < whole.size() - 8; n += n < 60 ? 1 : 37) {
        const std::string track = write("cut.gpx", whole.substr(0, n));
        // The format is named because a cut of a few bytes may be too short to tell what the file
        // is.
        const PanelRun r = run_panel("import \"" + track + "\" --out \"" + path("cut.csv") + "\" --format gpx");
        // The exit code alone would not prove an orderly refusal, so the panel's own error line is
        // required as well.
        EXPECT_TRUE(r.code == 1 && r.output.find("panel: error: ") != std::string::npos) << n << ": " << r.output;
    }
}

// The cells of a flight file's column, by name.
std::vector<double> column(const std::string& csv, const std::string& name) {
    // Skips empty lines and lines that start with '#'; the first line left holds the column names,
    // and the lines after it are values. A name that is not there gives an empty vector.
    std::istringstream in(csv);
    std::string line;
    int at = -1;
    std::vector<double> values;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        for (std::string cell; std::getline(ss, cell, ',');) cells.push_back(cell);
        if (at < 0) {
            for (size_t c = 0; c < cells.size(); ++c)
                if (cells[c] == name) at = static_cast<int>(c);
            if (at < 0) return {};
            continue;
        }
        // A row too short for the column, or a cell that does not start with a number, throws and
        // so fails the test instead of giving a wrong value.
        values.push_back(std::stod(cells.at(at)));
    }
    return values;
}

// A walk as a phone logs it: two and a half minutes standing at the start
// with the fix wandering, one fix 184 m off, and fifteen minutes without a
// fix while the walk goes on.
std::string walk_gpx() {
    // This head takes three lines, so the fix for second t is on line t + 4 up to the gap.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"a phone\">\n"
                    "<trk><trkseg>\n";
    // A fixed start value makes the track the same on each run, so the expected texts and limits
    // can be exact.
    uint32_t noise = 7;
    auto wander = [&]() {
        noise = noise * 1664525u + 1013904223u;
        // The shift leaves 24 bits, from 0 to just under 2^24. Dividing by 2^23 and taking off 1
        // gives -1 to 1, so the result lies within 2 metres either way.
        return ((noise >> 8) / double(1 << 23) - 1.0) * 2.0;  // metres
    };
    for (int t = 0; t <= 1800; ++t) {
        // The last fix before the gap is at 599 s (9:59) and the next at 1491 s (24:51), which
        // leaves 892 s, the 14:52 the test expects.
        if (t >= 600 && t < 1491) continue;
        // Stands still up to second 160, then goes 1.4 m/s to the north-east. The division by the
        // square root of 2 gives about 0.99 m/s on each axis.
        const double walked = std::max(0, t - 160) * 1.4 / std::sqrt(2.0);
        const double north = walked + wander() + (t == 400 ? 184 : 0), east = walked + wander();
        char p[256];
        // The divisors are metres per degree of latitude and of longitude; the second is smaller
        // because meridians draw together away from the equator. Altitude wanders by up to 3 m
        // around 600.
        std::snprintf(p, sizeof p,
                      "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele><time>2024-05-01T%02d:%02d:%02dZ</time>"
                      "</trkpt>\n",
                      46.5 + north / 111132.0, 7.5 + east / 76466.0, 600 + 1.5 * wander(), 10 + t / 3600,
                      t / 60 % 60, t % 60);
        s += p;
    }
    return s + "</trkseg></trk></gpx>\n";
}

// The walk imported: the glitch gone, the gap bridged, standing still said;
// no frame faster than the walk's plausible speed, no pitch or bank beyond
// a walk's, no jump of the heading; DME and the selected values read as
// nothing.
TEST_F(Import, AWalkWithAGlitchAGapAndAStandstill) {
    const std::string track = write("walk.gpx", walk_gpx());
    const PanelRun r = run_panel("import \"" + track + "\" --out \"" + path("walk.csv") + "\"");
    ASSERT_EQ(r.code, 0) << r.output;
    // The summary line (a progress bar may come before it).
    const size_t summary_at = r.output.find("import: ");
    ASSERT_NE(summary_at, std::string::npos) << r.output;
    // When no newline follows, the length comes out very large and substr takes the rest of the
    // text.
    const std::string summary = r.output.substr(summary_at, r.output.find('\n', summary_at) - summary_at);
    // The whole line must match. The end of the standstill may be anything from 2:40 to 2:59,
    // since the wandering fixes blur the moment the walk starts at 160 s.
    EXPECT_TRUE(std::regex_match(
        summary, std::regex(R"(import: 1 position glitch dropped, 1 gap bridged \(14:52\), standing still 0:00-2:[45]\d)")))
        << r.output;
    const std::string csv = read("walk.csv");
    EXPECT_NE(csv.find("# position glitches: 1 point dropped (line 404)"), std::string::npos) << csv.substr(0, 2000);
    EXPECT_NE(csv.find("# gaps in the recording bridged on a straight line at a steady speed: 9:59-24:51"),
              std::string::npos);
    const size_t plausible_at = csv.find("plausible speed of ");
    ASSERT_NE(plausible_at, std::string::npos);
    // The searched text is 19 characters long, so the number starts right after it; stod stops at
    // the first character that does not belong to it.
    const double plausible_kt = std::stod(csv.substr(plausible_at + 19));
    const std::vector<double> speed = column(csv, "ground_speed"), pitch = column(csv, "pitch"),
                              bank = column(csv, "bank"), dme = column(csv, "dme_distance"),
                              ap_airspeed = column(csv, "ap_airspeed"), heading = column(csv, "heading");
    // 1800 seconds at 18 frames each, and one more for the frame at the very end: 32401.
    ASSERT_EQ(speed.size(), 1800u * 18 + 1);
    // Speeds are stored in feet per second, and 1.6878 of them make a knot. Headings are compared
    // by remainder, so a turn from 359 to 1 counts as 2 and not as 358.
    for (size_t f = 0; f < speed.size(); ++f) {
        EXPECT_LT(speed[f] / 1.6878, plausible_kt) << f;
        EXPECT_LT(speed[f] / 1.6878, 4) << f;  // a walk at 2.7 kt
        // Pitch is centred on -3, so values between -9 and 3 pass.
        EXPECT_LT(std::fabs(pitch[f] + 3), 6) << f;
        EXPECT_LT(std::fabs(bank[f]), 6) << f;
        EXPECT_EQ(dme[f], -1) << f;
        EXPECT_EQ(ap_airspeed[f], 110) << f;
        // The compass turns, never jumps: not when the walker moves off or
        // stops, not at the track's ends.
        if (f > 0) EXPECT_LT(std::fabs(std::remainder(heading[f] - heading[f - 1], 360.0)), 5) << f;
    }

    // Split at the gap instead: two flights, numbered.
    const PanelRun split = run_panel("import \"" + track + "\" --out \"" + path("part.csv") + "\" --split-gaps 600");
    ASSERT_EQ(split.code, 0) << split.output;
    // The gap of 892 s is longer than the 600 s given, so the track is cut there instead of
    // bridged.
    EXPECT_NE(split.output.find("1 gap split (14:52) into 2 flights"), std::string::npos) << split.output;
    // The first part runs from 0 to 599 s and the second from 1491 to 1800 s, which is 309 s; each
    // has one closing frame. The seconds of the gap belong to neither.
    EXPECT_EQ(column(read("part-1.csv"), "pitch").size(), 599u * 18 + 1);
    EXPECT_EQ(column(read("part-2.csv"), "pitch").size(), 309u * 18 + 1);
    // With two flights the number goes before the extension, and the plain name is not written.
    EXPECT_FALSE(fs::exists(dir_ / "part.csv"));
}

TEST_F(Import, CommandLineErrors) {
    // This track has no fixes and would be refused with code 1 if it were judged, so the 2
    // expected below shows that errors in the command line come first.
    const std::string track = write("t.igc", "HFDTE010524\n");
    // The values are just out of range or incomplete: a wind without its speed, a latitude of 95
    // degrees, 0 frames a second and a gap of 0 seconds.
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
        {"import \"" + track + "\" --out x.csv --split-gaps 0", "--split-gaps needs seconds, 1 or more"},
        {"import \"" + track + "\" --out x.csv --bogus", "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        const PanelRun r = run_panel(c.args);
        EXPECT_EQ(r.code, 2) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
    }
    // Asking for help needs neither a track nor --out, and counts as success.
    const PanelRun help = run_panel("import --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("usage: panel import"), std::string::npos);
}

}  // namespace
