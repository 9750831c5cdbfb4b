// command_options_test.cpp - the option table read as the commands read it:
// values and their ranges, the usage errors, "did you mean", the help lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "panel/options/command_options.h"
#include "panel/flights/spelling.h"

namespace {

// Splits option strings into words, reads them with parse_command_line and checks the fields it
// fills or the problem it reports. Each call also passes the list of options its command accepts,
// and that list decides which spellings are known and which field a shared name fills. The later
// tests call the number parser, the nearest-name search and the help text directly. No state is
// shared between tests. Words are split at white space alone, so quotes have no effect and an
// argument holding a space can't be written this way.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// What render takes.
bool read_render(const std::string& args, CommandLine* line, std::string* problem) {
    // An option missing from this list is unknown to the command even if the table has it:
    // --record has its own Opt, yet read_render refuses it.
    return parse_command_line(words(args),
                              {Opt::flight, Opt::out_folder, Opt::force, Opt::frames, Opt::every, Opt::click,
                               Opt::mode, Opt::scene, Opt::threads, Opt::timeout, Opt::video, Opt::fps},
                              line, problem);
}

// Several values sit on the edge of their range (64 threads, 1000 fps), so a limit drawn one too
// tight fails here; the table of bad lines holds 65 and 1001. A lone "-" counts as a value, while
// --video refuses a following word such as --fps.
TEST(CommandOptions, ReadsEveryValueIntoItsField) {
    CommandLine line;
    std::string problem;
    ASSERT_TRUE(read_render("hud.gau --flight - --out f --frames 3-9 --every 2 --click 4:10,-2:right "
                            "--click 0:1,1 --mode 2 --scene --threads 64 --timeout 0.5 --video - --fps 1000 --force",
                            &line, &problem))
        << problem;
    const OptionValues& v = line.values;
    EXPECT_EQ(line.positional, std::vector<std::string>{"hud.gau"});
    EXPECT_EQ(v.flight, "-");
    EXPECT_EQ(v.out, "f");
    EXPECT_EQ(v.frames.first, 3);
    EXPECT_EQ(v.frames.last, 9);
    EXPECT_EQ(v.frames.every, 2);
    // Clicks keep the order they were given in. "4:10,-2:right" is frame 4, x 10, y -2, right
    // button: a coordinate may be negative, but a frame number may not, as "-1:4,4" is refused
    // below.
    ASSERT_EQ(v.clicks.size(), 2u);
    EXPECT_EQ(v.clicks[0].frame, 4);
    EXPECT_EQ(v.clicks[0].x, 10);
    EXPECT_EQ(v.clicks[0].y, -2);
    EXPECT_TRUE(v.clicks[0].right);
    EXPECT_FALSE(v.clicks[1].right);
    EXPECT_EQ(v.mode, 2);
    EXPECT_TRUE(v.scene && v.force);
    EXPECT_EQ(v.threads, 64);
    EXPECT_DOUBLE_EQ(v.timeout, 0.5);
    EXPECT_EQ(v.video, "-");
    EXPECT_EQ(v.fps, 1000);
    EXPECT_TRUE(line.has(Opt::click) && !line.has(Opt::record));
    EXPECT_FALSE(line.help);
}

// The -1 in mode and in frames.last can't be mistaken for a given value, since --mode and --frames
// both refuse negative numbers.
TEST(CommandOptions, DefaultsHoldWhenNothingIsGiven) {
    CommandLine line;
    std::string problem;
    ASSERT_TRUE(read_render("", &line, &problem));
    EXPECT_EQ(line.values.fps, kDefaultFps);
    EXPECT_EQ(line.values.mode, -1);
    EXPECT_EQ(line.values.frames.last, -1);
    EXPECT_DOUBLE_EQ(line.values.timeout, kDefaultCallTimeout);
}

TEST(CommandOptions, EveryBadCommandLineGetsItsUsageError) {
    // The problem is compared whole, so any change of wording has to be made here too. A missing
    // value leaves out the "(got ...)" part, as "--fps" alone shows, and a name with nothing close
    // to it gets no "did you mean".
    const struct {
        const char* args;
        const char* problem;
    } cases[] = {
        {"--fps 0", "--fps needs a whole number from 1 to 1000 (got '0')"},
        {"--fps 1001", "--fps needs a whole number from 1 to 1000 (got '1001')"},
        {"--fps", "--fps needs a whole number from 1 to 1000"},
        {"--every 0", "--every needs a whole number from 1 to 2147483647 (got '0')"},
        {"--threads 65", "--threads needs a whole number from 1 to 64 (got '65')"},
        {"--frames 5-2", "--frames needs A-B with 0 <= A <= B <= 2147483647 (got '5-2')"},
        {"--frames 0-99999999999", "--frames needs A-B with 0 <= A <= B <= 2147483647 (got '0-99999999999')"},
        {"--frames -1-3", "--frames needs A-B with 0 <= A <= B <= 2147483647 (got '-1-3')"},
        {"--click 3:4", "--click needs FRAME:X,Y or FRAME:X,Y:right (got '3:4')"},
        {"--click -1:4,4", "--click needs FRAME:X,Y or FRAME:X,Y:right (got '-1:4,4')"},
        {"--click 1:4,4:middle", "--click needs FRAME:X,Y or FRAME:X,Y:right (got '1:4,4:middle')"},
        {"--mode -1", "--mode needs a display mode number (0 or more) (got '-1')"},
        {"--timeout 86401", "--timeout needs seconds from 0 (no limit) to 86400 (got '86401')"},
        {"--video --fps", "--video needs a file (FILE.mp4) or - for standard output (got '--fps')"},
        {"--out a --out b", "--out is given twice (it may be given once)"},
        {"--scene --scene", "--scene is given twice (it may be given once)"},
        {"--evrey 2", "unknown option --evrey (did you mean --every?)"},
        {"--thr 2", "unknown option --thr (did you mean --threads?)"},
        {"--flite x", "unknown option --flite (did you mean --flight?)"},
        {"--fast", "unknown option --fast"},
        {"--record d", "unknown option --record"},
    };
    for (const auto& c : cases) {
        CommandLine line;
        std::string problem;
        EXPECT_FALSE(read_render(c.args, &line, &problem)) << c.args;
        EXPECT_EQ(problem, c.problem) << c.args;
    }
    // A click may be given many times; help ends the reading wherever it stands.
    CommandLine line;
    std::string problem;
    // --fast is refused when it stands alone, as in the table above; here the reading succeeds
    // because --help comes before it.
    EXPECT_TRUE(read_render("--click 1:1,1 --click 1:1,1 --help --fast", &line, &problem)) << problem;
    EXPECT_TRUE(line.help);
}

// --scale belongs to two entries of the table. The accepted list picks one: window_scale fills
// scale, sheet_scale fills sheet_scale, so no command may accept both.
TEST(CommandOptions, SharedNamesMeanWhatTheCommandTakes) {
    CommandLine fly, sheet;
    std::string problem;
    ASSERT_TRUE(parse_command_line({"--scale", "0.75"}, {Opt::window_scale}, &fly, &problem));
    EXPECT_EQ(fly.values.scale, 0.75);
    CommandLine fly_again;
    EXPECT_FALSE(parse_command_line({"--scale", "5"}, {Opt::window_scale}, &fly_again, &problem));
    EXPECT_EQ(problem, "--scale needs a number above 0.1 and at most 4 (got '5')");
    ASSERT_TRUE(parse_command_line({"--scale", "0.5", "--labels", "a,,b"}, {Opt::sheet_scale, Opt::labels}, &sheet,
                                   &problem));
    EXPECT_DOUBLE_EQ(sheet.values.sheet_scale, 0.5);
    // An empty label between two commas is kept, so "b" stays the third label and doesn't move up
    // to second.
    EXPECT_EQ(sheet.values.labels, (std::vector<std::string>{"a", "", "b"}));
    CommandLine panel;
    ASSERT_TRUE(parse_command_line({"--gauges", "a", "--gauges", "b", "--screen", "800X600", "--verbose"},
                                   {Opt::gauges, Opt::screen, Opt::verbose}, &panel, &problem));
    // --gauges may be repeated and adds to the list in order, unlike --out, whose second use is an
    // error.
    EXPECT_EQ(panel.values.panel.gauges, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(panel.values.panel.screen.width, 800);
    EXPECT_EQ(panel.values.panel.screen.height, 600);
    EXPECT_TRUE(panel.values.panel.verbose);
    // 15 and 16385 lie outside the range for a side; the other three lack a number or the x. The
    // good case above shows that a capital X separates as well.
    for (const char* screen : {"15x600", "800x16385", "800", "x600", "800x"}) {
        CommandLine bad;
        EXPECT_FALSE(parse_command_line({"--screen", screen}, {Opt::screen}, &bad, &problem)) << screen;
    }
}

TEST(CommandOptions, ImportsOptionsFillTheTracksOptions) {
    // The braces' backing array lives as long as this variable, so the list can be used again by
    // the loop at the end. --out means out_file here, where render takes out_folder.
    const std::initializer_list<Opt> kImport = {Opt::out_file, Opt::wind, Opt::waypoint, Opt::elevation, Opt::aoa,
                                                Opt::smoothing, Opt::fps, Opt::split_gaps, Opt::track_format};
    CommandLine line;
    std::string problem;
    ASSERT_TRUE(parse_command_line(words("t.gpx --out f.csv --wind 270/15 --waypoint 47.5,8.5 --elevation -100 "
                                         "--aoa -30 --smoothing 0.1 --split-gaps 60 --format igc"),
                                   kImport, &line, &problem))
        << problem;
    const ImportOptions& o = line.values.import;
    EXPECT_TRUE(o.has_wind && o.has_waypoint && o.has_elevation && o.has_split_gaps);
    EXPECT_DOUBLE_EQ(o.wind_from_deg, 270);
    EXPECT_DOUBLE_EQ(o.wind_speed_kt, 15);
    EXPECT_DOUBLE_EQ(o.elevation_ft, -100);
    EXPECT_DOUBLE_EQ(o.angle_of_attack_deg, -30);
    EXPECT_DOUBLE_EQ(o.smoothing_s, 0.1);
    EXPECT_DOUBLE_EQ(o.split_gaps_s, 60);
    EXPECT_EQ(line.values.track_format, "igc");
    // Several of these lie just past a limit or miss a part: 31 degrees where -30 was taken, 0.05
    // s where 0.1 was, a wind with no speed, a latitude above 90. "inf" parses as a number in many
    // readers, so it needs its own refusal.
    for (const char* bad : {"--wind 270", "--elevation inf", "--aoa 31", "--smoothing 0.05", "--split-gaps 0.5",
                            "--split-gaps inf", "--format kml", "--waypoint 95,3"}) {
        CommandLine l;
        EXPECT_FALSE(parse_command_line(words(bad), kImport, &l, &problem)) << bad;
    }
}

TEST(CommandOptions, NumbersKeepToTheir32BitRange) {
    int v = 0;
    EXPECT_TRUE(parse_int("2147483647", &v));
    EXPECT_EQ(v, 2147483647);
    EXPECT_TRUE(parse_int("-2147483648", &v));
    // Written as a subtraction because 2147483648 doesn't fit an int, so -2147483648 would be a
    // wider type.
    EXPECT_EQ(v, -2147483647 - 1);
    // The limit is on the value and not on the count of digits: this has more digits than
    // 2147483647 but is only 12.
    EXPECT_TRUE(parse_int("0000000000012", &v));
    EXPECT_EQ(v, 12);
    // The whole text must be a number. std::stoi would take "1.5", "1e3", " 1" and "+1", each as
    // 1, so it can't simply replace parse_int.
    for (const char* bad : {"2147483648", "-2147483649", "", "-", "1.5", "1e3", " 1", "+1"})
        EXPECT_FALSE(parse_int(bad, &v)) << bad;
    double d = 0;
    // The lower bound is excluded and the upper one included. NaN compares false with everything,
    // so a test for "too low or too high" alone would let it through.
    EXPECT_FALSE(parse_number_above("0.01", 0.01, 4, &d));
    EXPECT_TRUE(parse_number_above("4", 0.01, 4, &d));
    EXPECT_FALSE(parse_number_above("nan", 0.01, 4, &d));
}

// "--flite" is three edits from "--flight" and is matched, while "--fast" is only two from "--fps"
// and gets an empty answer, meaning no suggestion. "--fsp" is one swap of neighbours. "--fr" lacks
// four letters of "--frames" and is found as its beginning.
TEST(CommandOptions, NearestNamesAllowMoreEditsForLongerNames) {
    const std::vector<std::string> names = {"--flight", "--fps", "--frames", "--force", "--threads", "--timeout"};
    EXPECT_EQ(nearest_name("--flite", names), "--flight");
    EXPECT_EQ(nearest_name("--flght", names), "--flight");
    EXPECT_EQ(nearest_name("--fr", names), "--frames");
    EXPECT_EQ(nearest_name("--th", names), "--threads");
    EXPECT_EQ(nearest_name("--fast", names), "");
    EXPECT_EQ(nearest_name("--fsp", names), "--fps");
    EXPECT_EQ(nearest_name("--colour", names), "");
}

TEST(CommandOptions, HelpShowsEachOptionWithinEightyColumns) {
    const std::string help = options_help({Opt::flight, Opt::click, Opt::video, Opt::force});
    std::istringstream lines(help);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LT(line.size(), 80u) << line;
        // rfind with position 0 tests only the start of the line, so the deeper-indented lines of
        // a help text aren't counted as options.
        if (line.rfind("  --", 0) == 0) ++options;
    }
    EXPECT_EQ(options, 4);
    // A long option name stands on a line of its own; a "\n" in a help text keeps its line whole.
    EXPECT_NE(help.find("  --click FRAME:X,Y[:right]\n"), std::string::npos) << help;
    // The leading spaces are part of the match, so moving the column of the help texts fails here
    // and in the --force check.
    EXPECT_NE(help.find("\n                         -f rawvideo -pix_fmt bgr0 -s WxH -r FPS -i -\n"), std::string::npos)
        << help;
    EXPECT_NE(help.find("  --force                remove"), std::string::npos) << help;
}

}  // namespace
