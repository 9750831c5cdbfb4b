// flight_command_test.cpp - under Wine: the table of flight variables
// against what the loaded modules read; the README's example flight flown
// through the HUD (a right bank, nose up, its speed and climb); and
// panel.exe's vars command and its render of flights from standard input,
// with a time column, with nan cells, with misspelt names.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gps/indices.h"
#include "interface/element_kinds.h"
#include "hud/indices.h"
#include "panel/drawing/compositor.h"
#include "panel/flights/flight.h"
#include "panel/flights/var_names.h"
#include "panel/flights/var_reference.h"
#include "panel/windows/gdi_text.h"
#include "panel/windows/windows_gauge.h"
#include "readme_text.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// The modules' element names, by element index along their chains.
const char* const kHudElements[] = {
    "hud_background", "bank_pointer", "slip_indicator", "bank_scale", "heading_readout", "wind_arrow",
    "wind_speed_readout", "aircraft_reference", "mach_readout", "ground_speed_label", "ground_speed_readout",
    "selected_heading_readout", "course_readout", "gps_distance_readout", "compass_rose", "track_pointer",
    "heading_bug", "course_pointer", "bearing_pointer", "course_deviation_bar", "dme_readout",
    "vertical_speed_readout", "speed_tape", "speed_drum_ones", "speed_drum_tens", "speed_drum_hundreds", "speed_bug",
    "selected_speed_readout", "pitch_ladder", "horizon_heading_scale", "flight_path_vector", "altitude_tape",
    "altitude_drum_ten_thousands", "altitude_drum_thousands", "altitude_drum_hundreds", "altitude_drum_tens",
    "selected_altitude_readout", "altitude_bug", "glideslope_scale", "glideslope_pointer", "primary_guidance_cue",
    "nav_source_readout", "approach_pitch_ladder", "approach_horizon_heading_scale", "localizer_line",
    "glideslope_reference_line", "approach_guidance_cue", "altitude_readout", "radio_altitude_readout",
    "airspeed_readout", "approach_annunciator"};
const char* const kGpsElements[] = {"dial_face", "bearing_needle", "distance_readout", "index_mark"};

static_assert(sizeof kHudElements / sizeof kHudElements[0] == element::approach_annunciator + 1, "every HUD element");
static_assert(sizeof kGpsElements / sizeof kGpsElements[0] == gps::kElementCount, "every GPS element");

// The tokens of an element record's variable slots.
std::vector<uint32_t> slot_tokens(Element* e, RecordLayout layout) {
    const ElementView view(e, layout);
    std::vector<uint32_t> tokens;
    for (int i = 0; i < view.slot_count(); ++i)
        if (view.slot(i).token != 0) tokens.push_back(view.slot(i).token);
    return tokens;
}

// Whether `text` has `word` as a whole word (letters, digits, underscores).
bool has_word(const std::string& text, const std::string& word) {
    auto part_of_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool starts = at == 0 || !part_of_word(text[at - 1]);
        const bool ends = at + word.size() == text.size() || !part_of_word(text[at + word.size()]);
        if (starts && ends) return true;
    }
    return false;
}

struct ModuleCase {
    const char* path;
    const char* label;  // how read_by names the module
    const char* const* elements;
    size_t element_count;
};

// The table names exactly the variables each module reads, and for each
// element that holds a variable in its record, that element.
TEST(VarTableAgainstTheModules, TheTableNamesWhatEachModuleReadsAndWhichElementsHoldIt) {
    const ModuleCase modules[] = {
        {QELMORA_GAU, "HUD", kHudElements, sizeof kHudElements / sizeof kHudElements[0]},
        {TOVIK_GAU, "GPS", kGpsElements, sizeof kGpsElements / sizeof kGpsElements[0]},
    };
    for (const ModuleCase& m : modules) {
        GdiTextRasterizer texts;
        WindowsGauge host(&texts);
        std::string error;
        ASSERT_TRUE(host.load(m.path, &error)) << error;
        host.install();
        ASSERT_EQ(host.chain().size(), m.element_count) << m.label;
        FlightState nothing{std::vector<uint32_t>{}};
        FrameSnapshot snapshot;
        host.run_frame(0, &nothing, &snapshot);
        // With an empty flight every variable the module reads is unknown.
        const std::set<uint32_t> read = host.unknown_tokens();
        for (uint32_t t : read) {
            const NamedVar* v = var_of_token(t);
            ASSERT_NE(v, nullptr) << m.label << " reads token " << std::hex << t << ", which the table lacks";
            EXPECT_TRUE(has_word(v->read_by, m.label)) << v->name << " is read by the " << m.label << ": " << v->read_by;
        }
        int count = 0;
        const NamedVar* vars = named_vars(&count);
        for (int i = 0; i < count; ++i) {
            if (has_word(vars[i].read_by, m.label)) {
                EXPECT_EQ(read.count(vars[i].token), 1u) << vars[i].name << ": the " << m.label << " never reads it";
            }
        }
        for (size_t e = 0; e < host.chain().size(); ++e) {
            for (uint32_t t : slot_tokens(host.chain()[e], record_layout(host.gauge()))) {
                const NamedVar* v = var_of_token(t);
                ASSERT_NE(v, nullptr) << m.elements[e] << " holds token " << std::hex << t;
                EXPECT_TRUE(has_word(v->read_by, m.elements[e]))
                    << v->name << " is held by " << m.elements[e] << ", which its read_by omits: " << v->read_by;
            }
        }
        host.uninstall();
    }
}

// Whether a pixel of the outside view is ground: the ground is redder than
// blue, the sky bluer.
bool ground(uint32_t pixel) { return ((pixel >> 16) & 0xFF) > (pixel & 0xFF); }

// The first row from the top where column x shows the ground, inside the combiner.
int horizon_at(const Picture& frame, int x) {
    for (int y = 100; y < 520; ++y)
        if (ground(frame.pixels[static_cast<size_t>(y) * frame.width + x])) return y;
    return -1;
}

std::string text_of(const WindowsGauge& host, int element) {
    const char* text = ElementView(host.chain()[element], record_layout(host.gauge())).text();
    return text ? text : "";
}

// The README's example, flown as `panel render --scene --click 0:120,70`
// would: at 15 s into the turn the HUD shows a right bank and the nose up
// against the outside view, 120 kt, a climb of 500 ft/min, the heading
// half-way round.
TEST(ReadmeExampleFlown, TheHudShowsARightBankNoseUpTheSpeedAndTheClimb) {
    const std::string text = readme_example_flight();
    TextSource source(text);
    FlightReader reader(&source, "turn.csv");
    std::string error;
    ASSERT_TRUE(reader.start(&error)) << error << "\n" << text;
    GdiTextRasterizer texts;
    WindowsGauge host(&texts);
    ASSERT_TRUE(host.load(QELMORA_GAU, &error)) << error;
    host.install();
    std::string what;
    ASSERT_TRUE(host.click(120, 70, false, &what)) << what;  // display mode 1
    FlightState state(reader.tokens());
    FlightRow row;
    FrameSnapshot snapshot;
    const int frame = 15 * 18;
    for (int f = 0; f <= frame; ++f) {
        ASSERT_TRUE(reader.next(&row, &error)) << f << ": " << error;
        state.apply(row);
        host.run_frame(f, &state, &snapshot);
    }
    EXPECT_EQ(text_of(host, element::airspeed_readout), "120");
    EXPECT_EQ(text_of(host, element::ground_speed_readout), "120DME");
    EXPECT_EQ(text_of(host, element::vertical_speed_readout), " 500 VS");
    EXPECT_EQ(text_of(host, element::heading_readout), "H 153");
    Picture picture(host.plan().width, host.plan().height);
    render_frame(host.plan(), snapshot, RenderOptions{true}, &picture);
    host.uninstall();

    const int left = horizon_at(picture, 380), middle = horizon_at(picture, 512), right = horizon_at(picture, 644);
    ASSERT_GT(left, 0);
    ASSERT_GT(right, 0);
    // Banked 25 degrees right, the horizon rises to the right: tan(25) * 264 px.
    EXPECT_NEAR(left - right, 123, 12) << "horizon at x 380: " << left << ", at x 644: " << right;
    // 5 degrees nose up: the horizon 5 * 23 px below the boresight at (512,
    // 196), across the banked horizon; straight down that is 115 / cos(25).
    EXPECT_NEAR(middle, 196 + 5 * 23 / std::cos(25 / 57.29578), 6);
}

// ---- panel.exe

struct PanelRun {
    int code;
    std::string output;  // stdout and stderr together
};

PanelRun run_panel(const std::string& arguments, const std::optional<std::string>& input = std::nullopt) {
    ProgramOptions options;
    options.merge_stderr = true;
    options.input = input;
    const ProgramRun r = run_program(std::string("\"") + PANEL_EXE + "\" " + arguments, options);
    return PanelRun{r.code, r.out};
}

class FlightCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("panel-flight-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return path(name);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string render(const char* module, const std::string& flight, const std::string& more = "") const {
        return std::string("render \"") + module + "\" --flight \"" + flight + "\" --out \"" + path("out") + "\" " +
               more;
    }
    int frames_written() const {
        int n = 0;
        if (fs::exists(dir_ / "out"))
            for (const auto& entry : fs::directory_iterator(dir_ / "out")) n += entry.path().extension() == ".png";
        return n;
    }

    fs::path dir_;
};

TEST_F(FlightCommand, VarsPrintsTheReferenceAndHelpsWithMisspeltNames) {
    const PanelRun all = run_panel("vars");
    EXPECT_EQ(all.code, 0);
    int count = 0;
    const NamedVar* vars = named_vars(&count);
    for (int i = 0; i < count; ++i)
        EXPECT_NE(all.output.find("\n" + std::string(vars[i].name) + "  "), std::string::npos) << vars[i].name;

    const PanelRun markdown = run_panel("vars --markdown");
    EXPECT_EQ(markdown.code, 0);
    EXPECT_EQ(markdown.output, vars_markdown());

    const PanelRun two = run_panel("vars 0x4e Bank");
    EXPECT_EQ(two.code, 0);
    EXPECT_EQ(two.output, var_text(*var_of_token(0x4E)) + var_text(*var_of_token(0x50)));

    const struct {
        const char* arguments;
        int code;
        const char* message;
    } refused[] = {
        {"vars bnak", 2, "panel: unknown variable 'bnak'; did you mean bank?"},
        {"vars 0x1234", 1, "0x1234: no variable of the table has this token"},
        {"vars --markdown pitch", 2, "--markdown prints the whole table"},
    };
    for (const auto& c : refused) {
        const PanelRun r = run_panel(c.arguments);
        EXPECT_EQ(r.code, c.code) << c.arguments;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << ":\n" << r.output;
    }
}

TEST_F(FlightCommand, RenderReadsStandardInput) {
    const PanelRun good = run_panel(render(TOVIK_GAU, "-"), "gps_distance,waypoint_bearing\n1000,10\n2000,20\n3000,30\n");
    EXPECT_EQ(good.code, 0) << good.output;
    EXPECT_NE(good.output.find("wrote 3 frames"), std::string::npos) << good.output;
    EXPECT_EQ(frames_written(), 3);

    // A fault late in the stream fails the run and leaves no frames.
    fs::remove_all(dir_ / "out");
    const PanelRun bad = run_panel(render(TOVIK_GAU, "-"), "gps_distance\n1000\n2000\nx\n");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.output.find("standard input:4:1: not a number: 'x'"), std::string::npos) << bad.output;
    EXPECT_EQ(frames_written(), 0);

    const PanelRun beyond = run_panel(render(TOVIK_GAU, "-", "--frames 0-5"), "gps_distance\n1\n2\n");
    EXPECT_EQ(beyond.code, 1);
    EXPECT_NE(beyond.output.find("--frames 0-5: the flight has 2 rows (frames 0 to 1)"), std::string::npos)
        << beyond.output;
}

TEST_F(FlightCommand, RenderResamplesATimeStampedFlightToTheFrameRate) {
    const std::string flight = write("timed.csv", "time,gps_distance,waypoint_bearing\n0,1000,10\n1,2000,20\n2,,30\n");
    const PanelRun r = run_panel(render(TOVIK_GAU, flight, "--fps 4"));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("timed.csv: time-stamped rows from 0 to 2 s make 9 frames at 4 a second"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(frames_written(), 9);
    const PanelRun past = run_panel(render(TOVIK_GAU, flight, "--frames 0-9 --fps 4"));
    EXPECT_EQ(past.code, 1);
    EXPECT_NE(past.output.find("the flight makes 9 frames (0 to 8)"), std::string::npos) << past.output;
    const std::string backwards = write("backwards.csv", "time,gps_distance\n0,1\n2,2\n1,3\n");
    const PanelRun refused = run_panel(render(TOVIK_GAU, backwards));
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.output.find("backwards.csv:4:1: time 1 is before the time of the row above (2, line 3)"),
              std::string::npos)
        << refused.output;
}

TEST_F(FlightCommand, RenderNotesNanCellsAndNamesWhatTheFlightLacks) {
    const std::string flight =
        write("nan.csv", "gps_distance;waypoint_bearing\n1000;nan\n2000,5;inf\nnan;nan\n");
    const PanelRun r = run_panel(render(TOVIK_GAU, flight));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("nan.csv:1:1: note: read as semicolon-separated"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("nan.csv:2:6: note: waypoint_bearing is nan"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("nan.csv:4:1: note: gps_distance is nan"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("is infinite"), std::string::npos) << "one note a column:\n" << r.output;
    // Named with its unit; gps_aux, which the GPS record carries but never uses, is left out.
    EXPECT_NE(r.output.find("the module read 1 variable the flight does not give, read as 0 (panel vars NAME tells "
                            "more):\n  reference_heading (0x56, degrees)\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("gps_aux"), std::string::npos) << r.output;
    EXPECT_EQ(frames_written(), 3);
    // The sample GPS leg gives everything the dial uses: no note. (--force:
    // the folder holds the frames of the run before.)
    const PanelRun sample =
        run_panel(render(TOVIK_GAU, std::string(SOURCE_DIR) + "/flights/gps-leg.csv", "--frames 0-0 --force"));
    EXPECT_EQ(sample.code, 0) << sample.output;
    EXPECT_EQ(sample.output.find("does not give"), std::string::npos) << sample.output;
    EXPECT_EQ(frames_written(), 1);
}

// A flight in a pilot's units and the same flight in the host's: the same
// frames, pixel for pixel (the host's values written out by hand here).
TEST_F(FlightCommand, AFlightInAPilotsUnitsRendersTheFramesOfTheSameFlightInTheHosts) {
    const std::string pilot = write("pilot.csv",
                                    "time,ground_speed[kt],vertical_speed[fpm],radio_height[ft],pitch[up],bank[right],"
                                    "ground_track[deg],gps_distance[nm],airspeed,heading\n"
                                    "0,120,-700,1500,3,20,90,5,118,92\n"
                                    "2,130,600,1200,-2,-15,100,4.5,126,101\n");
    const double fps_per_knot = 1852.0 / 0.3048 / 3600, radians_per_degree = 3.14159265358979323846 / 180;
    char host_text[512];
    std::snprintf(host_text, sizeof host_text,
                  "time,ground_speed,vertical_speed,radio_height,pitch,bank,ground_track,gps_distance,airspeed,heading\n"
                  "0,%.17g,%.17g,%.17g,-3,-20,%.17g,9260,118,92\n2,%.17g,10,%.17g,2,15,%.17g,8334,126,101\n",
                  120 * fps_per_knot, -700 * (1 / 60.0), 1500 * 0.3048, 90 * radians_per_degree, 130 * fps_per_knot,
                  1200 * 0.3048, 100 * radians_per_degree);
    const std::string host = write("host.csv", host_text);
    for (const char* name : {"pilot", "host"}) {
        const PanelRun r = run_panel(std::string("render \"") + QELMORA_GAU + "\" --flight \"" + path(name) +
                                     ".csv\" --out \"" + path(name) + "\" --mode 1 --scene --every 6");
        ASSERT_EQ(r.code, 0) << r.output;
    }
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "pilot")) {
        if (entry.path().extension() != ".png") continue;
        std::ifstream a(entry.path(), std::ios::binary), b(dir_ / "host" / entry.path().filename(), std::ios::binary);
        const std::string pa((std::istreambuf_iterator<char>(a)), {}), pb((std::istreambuf_iterator<char>(b)), {});
        EXPECT_FALSE(pa.empty());
        EXPECT_EQ(pa, pb) << entry.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, 7);  // frames 0, 6, ..., 36 of the 37 in 2 s
}

TEST_F(FlightCommand, RenderSuggestsNamesForAMisspeltOne) {
    const std::string flight = write("typo.csv", "\xEF\xBB\xBF\"Time\",\"Pitch\",\"bnak\"\r\n0,1,2\r\n");
    const PanelRun r = run_panel(render(QELMORA_GAU, flight));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("typo.csv:1:16: unknown variable 'bnak'; did you mean bank? (panel vars lists every "
                            "name)"),
              std::string::npos)
        << r.output;
}

}  // namespace
