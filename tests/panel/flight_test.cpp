// flight_test.cpp - flight files: header names and tokens, rows, empty cells, errors.
#include <gtest/gtest.h>

#include "panel/core/flight.h"
#include "panel/core/var_names.h"

namespace {

// Parses under the file name "f.csv", which the expected error messages also use. A failure is
// only recorded: EXPECT lets the test go on with whatever the parser left in the flight, because
// an ASSERT cannot be used in a function that returns a value.
Flight parsed(const std::string& text) {
    Flight f;
    std::string error;
    EXPECT_TRUE(parse_flight(text, "f.csv", &f, &error)) << error;
    return f;
}

TEST(FlightFile, HeaderTakesNamesAndTokens) {
    // Names and hexadecimal tokens mix freely in one header, and both the 0x prefix and the digits
    // are accepted in either case. A header without rows is still a valid flight.
    const Flight f = parsed("pitch,gps_distance,waypoint_bearing,reference_heading,dme_aux,0x4f,0X162\n");
    EXPECT_EQ(f.tokens, (std::vector<uint32_t>{0x4E, 0x343, 0x34F, 0x56, 0x2E, 0x4F, 0x162}));
    EXPECT_EQ(f.rows, 0);
}

TEST(FlightFile, EveryNamedVariableRoundTrips) {
    int count = 0;
    const NamedVar* vars = named_vars(&count);
    // Looking each entry up in both directions also catches a token listed under two names, since
    // name_of_token can give back only one of them.
    for (int i = 0; i < count; ++i) {
        uint32_t token = 0;
        ASSERT_TRUE(token_for_column(vars[i].name, &token)) << vars[i].name;
        EXPECT_EQ(token, vars[i].token) << vars[i].name;
        EXPECT_STREQ(name_of_token(token), vars[i].name);
    }
}

// The tokens are written out here because the round trip above would pass just as well with a
// wrong number in the table.
TEST(FlightFile, SpecificTokensOfTheInstruments) {
    struct Case {
        const char* name;
        uint32_t token;
    } cases[] = {{"nav_course", 0x2D}, {"ils_nav_flag", 0x35A}, {"ground_speed", 0x227}, {"radio_height", 0x266},
                 {"ap_airspeed", 0x74}, {"gps_flags", 0x33B},  {"marker_beacon", 0x162}, {"wind_direction", 0x158}};
    for (const Case& c : cases) {
        uint32_t token = 0;
        ASSERT_TRUE(token_for_column(c.name, &token)) << c.name;
        EXPECT_EQ(token, c.token) << c.name;
    }
}

TEST(FlightFile, EmptyCellsKeepThePreviousValue) {
    const Flight f = parsed(
        "# a comment\n"
        "pitch, bank\r\n"
        "\n"
        "1.5,-2\n"
        "  # indented comment\n"
        ",3\n"
        ",\n");
    ASSERT_EQ(f.rows, 3);
    EXPECT_EQ(f.lines, (std::vector<int>{4, 6, 7}));
    FlightState s(f);
    const double expected[3][2] = {{1.5, -2}, {1.5, 3}, {1.5, 3}};
    for (int row = 0; row < 3; ++row) {
        s.apply_row(row);
        EXPECT_EQ(s.value(0x4E), expected[row][0]) << row;
        EXPECT_EQ(s.value(0x50), expected[row][1]) << row;
    }
}

TEST(FlightFile, ValuesBeforeTheFirstCellAreZeroAndUnknownTokensAreFlagged) {
    const Flight f = parsed("pitch,bank\n,4\n");
    FlightState s(f);
    s.apply_row(0);
    bool known = false;
    EXPECT_EQ(s.value(0x4E, &known), 0.0);
    EXPECT_TRUE(known);
    // 0x51 is no column of this flight, so it reads as zero and unknown, while pitch is known
    // although its only cell is empty.
    EXPECT_EQ(s.value(0x51, &known), 0.0);
    EXPECT_FALSE(known);
}

TEST(FlightFile, AnEventValueHoldsUntilTheFlightSetsItAgain) {
    const Flight f = parsed("ap_airspeed\n100\n\n\n120\n");
    FlightState s(f);
    s.apply_row(0);
    s.set(0x74, 110);
    EXPECT_EQ(s.value(0x74), 110);
    s.apply_row(1);  // the blank line is skipped: row 1 is "120"
    EXPECT_EQ(s.value(0x74), 120);
}

TEST(FlightFile, EmptyCellDoesNotUndoAnEvent) {
    const Flight f = parsed("ap_airspeed,pitch\n100,0\n,1\n");
    FlightState s(f);
    s.apply_row(0);
    s.set(0x74, 110);
    // The empty cell leaves the state as it stands, so 110 survives; falling back to the last
    // filled cell of the column would bring back 100.
    s.apply_row(1);
    EXPECT_EQ(s.value(0x74), 110);
    EXPECT_EQ(s.value(0x4E), 1);
}

TEST(FlightFile, ErrorsNameFileLineAndColumn) {
    // Columns count from 1 and point at the cell's text after its leading blanks: in "1, 2.5.1"
    // the number starts at column 4. A row that is too short is reported just past its end.
    // Duplicates are found by token, so 0x4E and pitch clash.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"pitch,bnak\n", "f.csv:1:7: unknown variable 'bnak'"},
        {"# c\npitch,,bank\n", "f.csv:2:7: empty column name in the header"},
        {"pitch,bank,pitch\n", "f.csv:1:12: variable 'pitch' appears twice in the header"},
        {"0x4E,pitch\n", "f.csv:1:6: variable 'pitch' appears twice in the header"},
        {"pitch,0x0\n", "f.csv:1:7: unknown variable '0x0'"},
        {"pitch,0x12G\n", "f.csv:1:7: unknown variable '0x12G'"},
        {"pitch,bank\n1,2\n3,x4\n", "f.csv:3:3: not a number: 'x4'"},
        {"pitch,bank\n1, 2.5.1\n", "f.csv:2:4: not a number: '2.5.1'"},
        {"pitch,bank\n1,2,3\n", "f.csv:2:5: row has 3 cells, the header 2"},
        {"pitch,bank\n1\n", "f.csv:2:2: row has 1 cells, the header 2"},
        {"# only a comment\n", "f.csv:2:1: no header line"},
        {"", "f.csv:1:1: no header line"},
    };
    for (const Case& c : cases) {
        Flight f;
        std::string error;
        EXPECT_FALSE(parse_flight(c.text, "f.csv", &f, &error)) << c.text;
        // rfind from position 0 matches only at the start, so an error may carry more text after
        // the expected part.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "text: " << c.text << "\nerror: " << error;
    }
}

}  // namespace
