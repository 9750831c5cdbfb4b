// var_reference_test.cpp - the table of flight variables: whole and
// consistent, the README's copy equal to what `panel vars --markdown`
// prints, suggestions for misspelt names, and the README's example flight
// meaning what its text says.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <sstream>
#include <string>

#include "panel/flights/flight.h"
#include "panel/flights/var_names.h"
#include "panel/flights/var_reference.h"
#include "readme_text.h"

namespace {

std::vector<NamedVar> all_vars() {
    int count = 0;
    const NamedVar* vars = named_vars(&count);
    return std::vector<NamedVar>(vars, vars + count);
}

TEST(VarTable, EveryEntryIsWholeAndNamesAndTokensAreUnique) {
    std::set<std::string> names{time_column().name};
    std::set<uint32_t> tokens;
    for (const NamedVar& v : all_vars()) {
        EXPECT_TRUE(names.insert(v.name).second) << v.name;
        EXPECT_TRUE(tokens.insert(v.token).second) << v.name;
        EXPECT_NE(v.token, 0u) << v.name;
        for (const char* field : {v.unit, v.meaning, v.typical, v.read_by}) EXPECT_STRNE(field, "") << v.name;
        // A name is written as a header cell gives it: it must read back as itself.
        EXPECT_EQ(normalized_name(v.name), v.name);
    }
}

TEST(VarTable, NamesAndTokensReadBackInAnyCase) {
    for (const NamedVar& v : all_vars()) {
        std::string upper = v.name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const std::string& header : {std::string(v.name), upper}) {
            uint32_t token = 0;
            ASSERT_TRUE(token_for_column(header, &token)) << header;
            EXPECT_EQ(token, v.token) << header;
        }
        EXPECT_STREQ(name_of_token(v.token), v.name);
        EXPECT_EQ(var_of_token(v.token)->name, v.name);
    }
    uint32_t token = 0;
    EXPECT_FALSE(token_for_column("time", &token));
    EXPECT_TRUE(is_time_column("TIME"));
    EXPECT_EQ(describe_token(0x4E), "pitch (0x4E, degrees)");
    EXPECT_EQ(describe_token(0x1234), "0x1234");
    EXPECT_TRUE(value_unused(0x1));   // gps_aux
    EXPECT_TRUE(value_unused(0x2E));  // dme_aux
    EXPECT_FALSE(value_unused(0x4E));
    EXPECT_FALSE(value_unused(0x1234));
}

TEST(VarTable, TheInstrumentsTokensAreTheirs) {
    struct Case {
        const char* name;
        uint32_t token;
    } cases[] = {{"nav_course", 0x2D},    {"ils_nav_flag", 0x35A}, {"ground_speed", 0x227},  {"radio_height", 0x266},
                 {"ap_airspeed", 0x74},   {"gps_flags", 0x33B},    {"marker_beacon", 0x162}, {"wind_direction", 0x158},
                 {"reference_heading", 0x56}, {"gps_aux", 0x1}};
    for (const Case& c : cases) {
        uint32_t token = 0;
        ASSERT_TRUE(token_for_column(c.name, &token)) << c.name;
        EXPECT_EQ(token, c.token) << c.name;
    }
}

// One slip of the keyboard (two letters swapped, one left out, one doubled)
// in any name of five letters or more suggests that name first.
TEST(VarTable, AMisspeltNameSuggestsItselfFirst) {
    for (const NamedVar& v : all_vars()) {
        const std::string name = v.name;
        if (name.size() < 5) continue;
        const std::string slips[] = {
            name.substr(0, 1) + name[2] + name[1] + name.substr(3),  // swapped
            name.substr(0, 2) + name.substr(3),                      // left out
            name.substr(0, 3) + name[2] + name.substr(3),            // doubled
        };
        for (const std::string& slip : slips) {
            const std::vector<std::string> found = nearest_names(slip);
            ASSERT_FALSE(found.empty()) << slip;
            EXPECT_EQ(found[0], name) << slip;
        }
    }
    EXPECT_TRUE(nearest_names("warp_factor").empty());
    EXPECT_TRUE(nearest_names(std::string(1000, 'p')).empty());
    EXPECT_EQ(did_you_mean("bnak"), "did you mean bank?");
    EXPECT_EQ(did_you_mean("roll"), "did you mean bank?");
    EXPECT_EQ(did_you_mean("gps_dist"), "did you mean gps_distance?");
    EXPECT_EQ(did_you_mean("zzz"), "");
}

TEST(VarReference, TheReadmeCarriesTheTableThatPanelVarsPrints) {
    EXPECT_EQ(readme_vars_table(), vars_markdown())
        << "README.md's table of flight variables is not the one panel vars prints: put the output of "
           "`build/win32/wine-run dist/panel.exe vars --markdown` between its two marker lines";
}

TEST(VarReference, TheTextNamesEveryVariableOnLinesThatFit) {
    const std::string text = vars_text(79);
    for (const NamedVar& v : all_vars()) EXPECT_NE(text.find("\n" + std::string(v.name) + "  "), std::string::npos) << v.name;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), 79u) << line;
}

// The example flight of the README, as a user types it from there: a
// 30-second right turn at 120 kt, climbing. The frames must mean that in
// the host's conventions.
TEST(ReadmeExample, TheTurnFlightMeansARightClimbingTurnAt120Knots) {
    const std::string text = readme_example_flight();
    Flight f;
    std::string error;
    ASSERT_TRUE(parse_flight(text, "turn.csv", &f, &error)) << error << "\n" << text;
    EXPECT_TRUE(f.timed);
    EXPECT_EQ(f.rows, 30 * 18 + 1);
    FlightState s(f);
    for (int r = 0; r < f.rows; ++r) {
        s.apply_row(r);
        ASSERT_EQ(s.value(0x3D), 120) << r;                           // airspeed, knots
        ASSERT_NEAR(s.value(0x227) * 0.592531, 120, 0.1) << r;        // ground speed, feet per second
        ASSERT_NEAR(s.value(0x22C) * 60, 500, 1) << r;                // climbing 500 ft/min
        ASSERT_LT(s.value(0x50), -20) << r;                           // right wing down
        ASSERT_LT(s.value(0x4E), 0) << r;                             // nose up
        // The track, in radians, follows the heading.
        ASSERT_NEAR(s.value(0x342) * 57.29578, s.value(0x51), 0.1) << r;
    }
    // Turning right at the rate a 25-degree bank gives at 120 kt (g tan(bank) / speed).
    EXPECT_NEAR(s.value(0x51) - 90, 30 * 9.80665 * std::tan(25 / 57.29578) / (120 / 1.943844) * 57.29578, 3);
    EXPECT_NEAR(s.value(0x4A), 2250, 1);
}

}  // namespace
