// flight_reader_test.cpp - flight files: header names and tokens, rows and
// empty cells, the forms spreadsheets save, time-stamped rows resampled to
// the frame rate, reading in chunks, units named in the header, notes and
// errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "panel/flights/flight.h"
#include "panel/flights/var_names.h"

namespace {

// Feeds small flight texts, written in the tests, to parse_flight or a FlightReader and checks the
// tokens, cells, presence marks, line numbers, notes and error messages that come back. Texts that
// must be accepted go mostly through parsed, and texts that must fail go through refusal; cell and
// given then pick single entries out of the row-major arrays. Where values have to hold from frame
// to frame, a FlightState replays the flight: apply_row is called in frame order, and set between
// two calls stands for an event in the simulation.
constexpr double kPi = 3.14159265358979323846;

// A failed parse is only recorded here, and the caller still gets the Flight, so a test that
// indexes frames asserts f.rows first. The rate given by fps matters to texts with a time column;
// without one, each row is a frame.
Flight parsed(const std::string& text, int fps = 18) {
    Flight f;
    std::string error;
    EXPECT_TRUE(parse_flight(text, "f.csv", &f, &error, FlightOptions{fps})) << error;
    return f;
}

// Passes no options, so the default frame rate applies. The test of times far from zero relies on
// that: its message must say "at 18 a second".
std::string refusal(const std::string& text) {
    Flight f;
    std::string error;
    EXPECT_FALSE(parse_flight(text, "f.csv", &f, &error)) << text;
    return error;
}

// The value of column `c` in frame `row`.
double cell(const Flight& f, int row, int c) { return f.cells[static_cast<size_t>(row) * f.columns() + c]; }
// Uses the same layout as cell: with 2 columns, row 1 column 1 is element 3. Zero means that the
// frame does not set the column, and a FlightState then keeps the value it has.
bool given(const Flight& f, int row, int c) { return f.present[static_cast<size_t>(row) * f.columns() + c] != 0; }

TEST(FlightFile, HeaderTakesNamesAndTokens) {
    const Flight f = parsed("pitch,gps_distance,waypoint_bearing,reference_heading,dme_aux,0x4f,0X162\n");
    // Tokens stand in header order, so tokens[c] belongs to column c of each frame. Both prefixes,
    // 0x and 0X, and small hex digits are taken, and a header with no rows is a flight of no
    // frames rather than an error.
    EXPECT_EQ(f.tokens, (std::vector<uint32_t>{0x4E, 0x343, 0x34F, 0x56, 0x2E, 0x4F, 0x162}));
    EXPECT_EQ(f.rows, 0);
    EXPECT_FALSE(f.timed);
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
    EXPECT_FALSE(given(f, 1, 0));
    EXPECT_TRUE(given(f, 1, 1));
}

TEST(FlightFile, ValuesBeforeTheFirstCellAreZeroAndUnknownTokensAreFlagged) {
    const Flight f = parsed("pitch,bank\n,4\n");
    FlightState s(f);
    s.apply_row(0);
    bool known = false;
    // Both reads give 0, so only the flag tells them apart: pitch is a column whose cells have
    // been empty so far, while 0x51 is in no column of this flight and was never set.
    EXPECT_EQ(s.value(0x4E, &known), 0.0);
    EXPECT_TRUE(known);
    EXPECT_EQ(s.value(0x51, &known), 0.0);
    EXPECT_FALSE(known);
}

TEST(FlightFile, AnEventValueHoldsUntilTheFlightSetsItAgain) {
    // In a file of one column an empty cell cannot be told from a blank line, so this text has two
    // frames, not four. The next test covers a truly empty cell by adding a second column.
    const Flight f = parsed("ap_airspeed\n100\n\n\n120\n");
    FlightState s(f);
    s.apply_row(0);
    s.set(0x74, 110);
    EXPECT_EQ(s.value(0x74), 110);
    s.apply_row(1);  // the blank lines are skipped: row 1 is "120"
    EXPECT_EQ(s.value(0x74), 120);
}

TEST(FlightFile, EmptyCellDoesNotUndoAnEvent) {
    const Flight f = parsed("ap_airspeed,pitch\n100,0\n,1\n");
    FlightState s(f);
    s.apply_row(0);
    s.set(0x74, 110);
    // Row 1 sets pitch alone. Were its empty first cell filled with the 100 above it and marked as
    // given, this call would put 100 back over the event's 110.
    s.apply_row(1);
    EXPECT_EQ(s.value(0x74), 110);
    EXPECT_EQ(s.value(0x4E), 1);
}

// What spreadsheets and other programs save: each form must read as the
// plain file "pitch,bank,heading\n1.5,-2,90\n,3,\n" does.
TEST(FlightFile, FormsSpreadsheetsSaveReadAsThePlainFile) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"plain", "pitch,bank,heading\n1.5,-2,90\n,3,\n"},
        {"byte-order mark", "\xEF\xBB\xBFpitch,bank,heading\n1.5,-2,90\n,3,\n"},
        {"byte-order mark before a comment", "\xEF\xBB\xBF# c\npitch,bank,heading\n1.5,-2,90\n,3,\n"},
        {"CRLF", "pitch,bank,heading\r\n1.5,-2,90\r\n,3,\r\n"},
        {"CR alone", "pitch,bank,heading\r1.5,-2,90\r,3,\r"},
        {"no line end at the end", "pitch,bank,heading\n1.5,-2,90\n,3,"},
        {"names in any case", "Pitch,BANK,HeAdInG\n1.5,-2,90\n,3,\n"},
        {"blanks around cells", "pitch,bank,heading\n1.5 , -2 ,90\n  ,3,\n"},
        {"quoted names and cells", "\"pitch\",\"bank\",\"heading\"\n\"1.5\",\"-2\",90\n\"\",3,\"\"\n"},
        {"quoted with blanks around", " \"pitch\" ,\"bank\",heading\n \"1.5\" ,-2,90\n,3,\n"},
        {"semicolons", "pitch;bank;heading\n1.5;-2;90\n;3;\n"},
        {"semicolons and decimal commas", "pitch;bank;heading\n1,5;-2;90\n;3;\n"},
        {"quoted decimal commas", "\"pitch\";\"bank\";\"heading\"\r\n\"1,5\";\"-2\";\"90\"\r\n;3;\r\n"},
        {"tabs", "pitch\tbank\theading\n1.5\t-2\t90\n\t3\t\n"},
    };
    // The first case is the reference for all the others, so it must stay first in the table.
    const Flight plain = parsed(cases[0].text);
    for (const Case& c : cases) {
        const Flight f = parsed(c.text);
        EXPECT_EQ(f.tokens, plain.tokens) << c.what;
        EXPECT_EQ(f.cells, plain.cells) << c.what;
        EXPECT_EQ(f.present, plain.present) << c.what;
        // A literal count, because comparing with the plain file alone would also pass if every
        // form were read as having no rows.
        EXPECT_EQ(f.rows, 2) << c.what;
    }
}

TEST(FlightFile, NamesMayBeWrittenWithSpacesForUnderscores) {
    // Hyphens are taken like spaces, and letters in any case, so all three spellings reach the
    // names with underscores.
    EXPECT_EQ(parsed("Ground Speed,vertical-speed,GPS_Distance\n").tokens,
              (std::vector<uint32_t>{0x227, 0x22C, 0x343}));
}

TEST(FlightFile, AQuoteInsideAQuotedCellIsDoubled) {
    // No variable has a quote in its name: the doubled quote is read as one.
    const std::string error = refusal("\"pi\"\"tch\"\n");
    // The error quotes the name as it was read, which makes it a window on the unquoting: the
    // cell's pair of quotes has become one, and the outer quotes are gone.
    EXPECT_NE(error.find("unknown variable 'pi\"tch'"), std::string::npos) << error;
}

TEST(FlightFile, SemicolonFilesSayHowTheyWereRead) {
    const Flight f = parsed("pitch;bank\n1,5;2\n");
    ASSERT_EQ(f.notes.size(), 1u);
    // The note stands at the header, 1:1, where the separator is settled. It matters because the
    // same characters mean different things: here 1,5 is one value, and in a comma-separated file
    // it is two cells.
    EXPECT_EQ(f.notes[0], "f.csv:1:1: note: read as semicolon-separated, with decimal commas allowed");
    EXPECT_TRUE(parsed("pitch,bank\n1,2\n").notes.empty());
}

TEST(FlightFile, NanAndInfiniteCellsAreReadAndNotedOncePerColumn) {
    const Flight f = parsed("pitch,bank,airspeed\n1,2,3\nnan,inf,4\n-nan,-inf,5\n6,nan,6\n");
    ASSERT_EQ(f.rows, 4);
    // A NaN is unequal to itself, so EXPECT_EQ could not check this cell.
    EXPECT_TRUE(std::isnan(cell(f, 1, 0)));
    EXPECT_EQ(cell(f, 1, 1), std::numeric_limits<double>::infinity());
    EXPECT_EQ(cell(f, 2, 1), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(cell(f, 3, 1)));
    EXPECT_EQ(f.notes, (std::vector<std::string>{
                           "f.csv:3:1: note: pitch is nan (the first in its column; the modules get such values as "
                           "they are)",
                           "f.csv:3:5: note: bank is infinite (the first in its column; the modules get such values "
                           "as they are)",
                       }));
}

TEST(FlightFile, ReadingInChunksGivesTheSameFrames) {
    const std::string text =
        "\xEF\xBB\xBF# spreadsheet\r\n\"Time\";\"Pitch\";\"heading\";ground_flag\r\n"
        "0;1,5;350;0\r\n0,25;;;\r\n\r\n0,5;-2;10;1\r\n1;3;20;\r";
    // Reads the whole text with a given chunk size. The text holds what a break between chunks
    // could spoil: a three-byte mark at the start, CRLF pairs, quoted names, decimal commas and a
    // last line ended by CR alone.
    auto frames = [&](size_t chunk) {
        TextSource source(text, chunk);
        FlightReader reader(&source, "f.csv", FlightOptions{8});
        std::string error;
        // start comes before the first next: it takes in the header, which the rows need.
        EXPECT_TRUE(reader.start(&error)) << error;
        std::vector<FlightRow> rows;
        FlightRow row;
        while (reader.next(&row, &error)) rows.push_back(row);
        // The loop ends when next returns false; an empty error shows that it ran out of frames
        // and did not stop at a fault.
        EXPECT_EQ(error, "");
        return rows;
    };
    // The largest size_t puts no limit on a chunk, so this run gets the text in one piece and
    // serves as the reference.
    const std::vector<FlightRow> whole = frames(static_cast<size_t>(-1));
    ASSERT_EQ(whole.size(), 9u);  // 0 to 1 s at 8 a second
    for (size_t chunk = 1; chunk <= 7; ++chunk) {
        const std::vector<FlightRow> part = frames(chunk);
        ASSERT_EQ(part.size(), whole.size()) << chunk;
        for (size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(part[i].values, whole[i].values) << "chunk " << chunk << " frame " << i;
            EXPECT_EQ(part[i].present, whole[i].present) << "chunk " << chunk << " frame " << i;
            EXPECT_EQ(part[i].line, whole[i].line) << "chunk " << chunk << " frame " << i;
        }
    }
}

// ---- time-stamped rows

TEST(TimedFlight, RowsBecomeFramesAtTheFrameRate) {
    // Rows at 10, 11 and 12.5 s at 2 frames a second: frames at 10, 10.5, ... 12.5.
    const Flight f = parsed("time,altitude\n10,1000\n11,1100\n12.5,1400\n", 2);
    EXPECT_TRUE(f.timed);
    // The time column is not among the tokens, so altitude is column 0 here although it comes
    // second in the file.
    EXPECT_EQ(f.tokens, (std::vector<uint32_t>{0x4A}));
    ASSERT_EQ(f.rows, 6);
    // The frame at 11.5 s lies 0.5 s into the 1.5 s between the last two rows: 1100 + 300 * 0.5 /
    // 1.5 = 1200.
    const double expected[] = {1000, 1050, 1100, 1200, 1300, 1400};
    for (int r = 0; r < 6; ++r) {
        EXPECT_DOUBLE_EQ(cell(f, r, 0), expected[r]) << r;
        EXPECT_TRUE(given(f, r, 0)) << r;
    }
    EXPECT_EQ(f.lines, (std::vector<int>{2, 2, 3, 3, 3, 4}));
}

TEST(TimedFlight, TheLastFrameIsAtOrBeforeTheLastRow) {
    EXPECT_EQ(parsed("time,altitude\n0,0\n1.4,1\n", 2).rows, 3);   // 0, 0.5, 1
    EXPECT_EQ(parsed("time,altitude\n0,0\n1.5,1\n", 2).rows, 4);   // 0 to 1.5
    EXPECT_EQ(parsed("time,altitude\n5,0\n", 2).rows, 1);          // one row, one frame
    EXPECT_EQ(parsed("time,altitude\n", 2).rows, 0);
    // Times written rounded to the millisecond still land frames on their rows.
    EXPECT_EQ(parsed("time,altitude\n0,0\n0.333,1\n0.667,2\n1.000,3\n", 3).rows, 4);
}

TEST(TimedFlight, TimesFarFromZeroMakeTheFramesTheirSpanMakes) {
    // Near 1e300 a frame's 1/18 s is lost when added to the time: the frames
    // count from the first row, so the flight still ends.
    EXPECT_EQ(parsed("time,pitch\n1e300,1\n1e300,2\n1e300,3\n").rows, 1);
    // A double near 1e15 still resolves an eighth of a second, so both the 1 s between these rows
    // and the half-second frame between them are exact.
    const Flight f = parsed("time,pitch\n1e15,0\n1000000000000001,10\n", 2);  // 1 s apart
    ASSERT_EQ(f.rows, 3);
    EXPECT_DOUBLE_EQ(cell(f, 1, 0), 5);
    EXPECT_EQ(parsed("time,pitch\n-1e300,1\n-1e300,2\n").rows, 1);
    // A span beyond the frames a flight may have is refused by its times.
    EXPECT_NE(refusal("time,pitch\n1e300,1\n1.0000001e300,2\n").find("too many frames at 18 a second"),
              std::string::npos);
    // Each of these times is finite and they are in order; it is the span of 2e300 s that is
    // refused.
    EXPECT_NE(refusal("time,pitch\n-1e300,1\n1e300,2\n").find("too many frames"), std::string::npos);
}

TEST(TimedFlight, EachVariableIsFoundBetweenRowsByItsKind) {
    // Each pair is written at 0 and 1 s and read at 2 frames a second, so frame 1 is the halfway
    // one. Heading is in degrees and ground_track in radians: from 6.0 up to 0.4 is 0.683 the
    // short way, so halfway is 6.342, kept in range as 0.058.
    struct Case {
        const char* column;
        const char* first;
        const char* second;
        double halfway;  // at 0.5 s between rows at 0 and 1 s
    } cases[] = {
        {"airspeed", "100", "120", 110},
        {"bank", "-10", "10", 0},               // bank is no direction: through 0, not 180
        {"heading", "350", "10", 0},            // the short way round, kept in 0..360
        {"heading", "10", "350", 0},
        {"heading", "170", "190", 180},
        {"wind_direction", "300", "320", 310},
        {"ground_track", "6.0", "0.4", 6.0 + (0.4 + 2 * kPi - 6.0) / 2 - 2 * kPi},  // over 0 and kept in 0..2 pi
        {"ground_track", "0.2", "6.0", 0.2 - (0.2 + 2 * kPi - 6.0) / 2 + 2 * kPi},
        {"ground_flag", "0", "1", 0},           // flags are held from the earlier row
        {"marker_beacon", "1", "2", 1},
        {"ap_heading", "90", "180", 90},        // so are selections
        {"dme_distance", "-1", "10", -1},       // no DME is held, not interpolated from
        {"dme_distance", "10", "-1", 10},
        {"dme_distance", "10", "11", 10.5},
        {"0x1234", "0", "1", 0.5},              // a token of no table entry: interpolated
    };
    for (const Case& c : cases) {
        const Flight f = parsed(std::string("time,") + c.column + "\n0," + c.first + "\n1," + c.second + "\n", 2);
        ASSERT_EQ(f.rows, 3) << c.column;
        EXPECT_NEAR(cell(f, 1, 0), c.halfway, 1e-9) << c.column << " from " << c.first << " to " << c.second;
        // A frame at a row's own time must give that row's number exactly, hence no tolerance
        // here.
        EXPECT_EQ(cell(f, 2, 0), std::stod(c.second)) << c.column;
    }
}

TEST(TimedFlight, AHeldValueIsGivenOnceAndDoesNotUndoAnEvent) {
    // ap_airspeed is held: given in the frame of its row only, so that the
    // simulation's 110 (an event) holds until the next row's value.
    const Flight f = parsed("time,ap_airspeed,airspeed\n0,100,150\n1,,160\n2,130,170\n", 2);
    ASSERT_EQ(f.rows, 5);
    FlightState s(f);
    s.apply_row(0);
    EXPECT_EQ(s.value(0x74), 100);
    s.set(0x74, 110);
    // Frame 2 falls on the row at 1 s, whose ap_airspeed cell is empty, so the event's value has
    // to last through that row as well as through the frames between rows.
    for (int r = 1; r < 4; ++r) {
        s.apply_row(r);
        EXPECT_EQ(s.value(0x74), 110) << r;
        EXPECT_TRUE(given(f, r, 1)) << "airspeed moves in frame " << r;
    }
    s.apply_row(4);
    EXPECT_EQ(s.value(0x74), 130);
}

TEST(TimedFlight, RowsFasterThanTheFramesLoseNoFlagChange) {
    // At 1 frame a second, the flag set at 0.3 s is given by the frame at 1 s.
    const Flight f = parsed("time,approach_warning_flag,altitude\n0,0,0\n0.3,1,\n0.6,,\n2,,200\n", 1);
    ASSERT_EQ(f.rows, 3);
    // The row at 0.3 s falls between the frames at 0 and 1 s, and the later row at 0.6 s leaves
    // the flag empty. Taking only the newest row before a frame would lose the change.
    EXPECT_EQ(cell(f, 1, 0), 1);
    EXPECT_TRUE(given(f, 1, 0));
    // The row at 2 s has no flag cell, and the change was already given in frame 1, so it is not
    // given again.
    EXPECT_FALSE(given(f, 2, 0));
    EXPECT_DOUBLE_EQ(cell(f, 1, 1), 200 * 0.4 / 1.4);  // from 0 at 0.6 s (kept) to 200 at 2 s
}

TEST(TimedFlight, EqualTimesLetTheLaterRowWin) {
    const Flight f = parsed("time,ground_flag,altitude\n0,0,0\n1,0,10\n1,1,20\n2,1,30\n", 1);
    ASSERT_EQ(f.rows, 3);
    EXPECT_EQ(cell(f, 1, 0), 1);
    EXPECT_EQ(cell(f, 1, 1), 20);
    EXPECT_EQ(f.lines[1], 4);
}

TEST(TimedFlight, AnEmptyCellKeepsItsValueUntilTheRowThatGivesOne) {
    // altitude kept at 100 from 0 to 1 s, then on to 300 at 2 s.
    const Flight f = parsed("time,altitude,airspeed\n0,100,1\n1,,2\n2,300,3\n", 2);
    ASSERT_EQ(f.rows, 5);
    // The kept 100 counts as the altitude at 1 s, so 1.5 s is halfway from 100 to 300. A straight
    // line from 0 to 2 s that ignored the empty cell would give 150 at 0.5 s and 250 at 1.5 s.
    const double expected[] = {100, 100, 100, 200, 300};
    for (int r = 0; r < 5; ++r) EXPECT_DOUBLE_EQ(cell(f, r, 0), expected[r]) << r;
}

TEST(TimedFlight, ANanStaysANanBetweenRows) {
    const Flight f = parsed("time,pitch\n0,nan\n1,1\n", 2);
    ASSERT_EQ(f.rows, 3);
    EXPECT_TRUE(std::isnan(cell(f, 1, 0)));
    // At the second row's own time the NaN before it no longer plays a part.
    EXPECT_EQ(cell(f, 2, 0), 1);
}

// ---- units

// A column that names its unit gives the host the value in the host's
// unit; without one the value is the host's. Each case: the header cell,
// the value written and the host's value (worked out by hand).
TEST(FlightUnits, AColumnInAPilotsUnitGivesTheHostsValue) {
    // Besides the factors, the cases cover a blank before the bracket, units in any case and a
    // token with a unit. For the host, nose down and left bank are positive, so up and right
    // change the sign. Vertical speed is in feet a second: 600 / 60 = 10.
    const struct {
        const char* header;
        double written, host;
    } cases[] = {
        {"vertical_speed[fpm]", 600, 10},          {"vertical_speed [ft/min]", -300, -5},
        {"vertical_speed[m/s]", 3.048, 10},        {"vertical_speed[FPS]", 4, 4},
        {"ground_speed[kt]", 120, 202.537183},     {"ground_speed[km/h]", 180, 164.041995},
        {"ground_speed[m/s]", 30.48, 100},         {"airspeed[km/h]", 185.2, 100},
        {"airspeed[kt]", 140, 140},                {"altitude[m]", 304.8, 1000},
        {"radio_height[ft]", 1000, 304.8},         {"ground_track[deg]", 90, kPi / 2},
        {"gps_bearing[deg]", 180, kPi},            {"gps_distance[nm]", 2.5, 4630},
        {"gps_distance[km]", 1.5, 1500},           {"pitch[up]", 5, -5},
        {"pitch[down]", 5, 5},                     {"bank[right]", 25, -25},
        {"bank[left]", 25, 25},                    {"mach_raw[mach]", 0.5, 1024},
        {"wind_speed[m/s]", 10, 19.438445},        {"ap_altitude[m]", 3048, 10000},
        {"0x22C[fpm]", 60, 1},                     {"heading[deg]", 270, 270},
    };
    for (const auto& c : cases) {
        // std::to_string writes six decimals, so a value in the table must need no more than that.
        const std::string text = std::string(c.header) + "\n" + std::to_string(c.written) + "\n";
        const Flight f = parsed(text);
        ASSERT_EQ(f.rows, 1) << c.header;
        // The tolerance is relative above 1 and absolute below it: about 0.0002 for 202.537183,
        // which is itself rounded to six decimals.
        EXPECT_NEAR(cell(f, 0, 0), c.host, 1e-6 * std::max(1.0, std::fabs(c.host))) << c.header;
    }
}

// Between time-stamped rows a value in a pilot's unit moves as the host's
// does: a track in degrees the short way round through north.
TEST(FlightUnits, TimeStampedRowsInAPilotsUnitAreFoundBetweenAsTheHostsAre) {
    const Flight deg = parsed("time[s],ground_track[deg],pitch[up]\n0,350,2\n1,10,4\n", 2);
    // The same flight in the host's units: 350 and 10 degrees in radians, and nose up as negative
    // pitch.
    const Flight host = parsed("time,ground_track,pitch\n0,6.1086523819801535,-2\n1,0.17453292519943295,-4\n", 2);
    ASSERT_EQ(deg.rows, 3);
    ASSERT_EQ(host.rows, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_NEAR(cell(deg, r, c), cell(host, r, c), 1e-12) << r << " " << c;
    // Literal values as well, since a mistake made alike in both flights would pass the comparison
    // above. Halfway from 350 to 10 degrees is north, 0, and from 2 to 4 degrees up is -3.
    EXPECT_NEAR(cell(deg, 1, 0), 0, 1e-12);
    EXPECT_NEAR(cell(deg, 1, 1), -3, 1e-12);
}


TEST(FlightFile, ErrorsNameFileLineAndColumn) {
    // Columns count from 1. A row with too many cells is reported at its first extra cell, and one
    // with too few just past its end, as 2:2 for a row "1". A missing header is reported on the
    // line after the last one, and a bad number at its first character, after any blanks.
    struct Case {
        // Being a C string, the text ends at its first zero byte, so the UTF-16 case reaches the
        // reader as three bytes: the two of its mark and the p.
        const char* text;
        const char* message;
    } cases[] = {
        {"pitch,bnak\n", "f.csv:1:7: unknown variable 'bnak'; did you mean bank? (panel vars lists every name)"},
        {"Pitchh\n", "f.csv:1:1: unknown variable 'Pitchh'; did you mean pitch?"},
        {"hdg\n", "f.csv:1:1: unknown variable 'hdg'; did you mean heading?"},
        {"speed\n", "f.csv:1:1: unknown variable 'speed'; did you mean airspeed, ground_speed or vertical_speed?"},
        {"tme,pitch\n", "f.csv:1:1: unknown variable 'tme'; did you mean time?"},
        {"warp_factor\n", "f.csv:1:1: unknown variable 'warp_factor' (a name that panel vars lists, a token such as "
                          "0x4E, or time)"},
        {"# c\npitch,,bank\n", "f.csv:2:7: empty column name in the header"},
        {"pitch,bank,pitch\n", "f.csv:1:12: variable 'pitch' appears twice in the header"},
        {"0x4E,PITCH\n", "f.csv:1:6: variable 'PITCH' appears twice in the header"},
        {"time,pitch,Time\n", "f.csv:1:12: the time column appears twice in the header"},
        {"pitch,0x0\n", "f.csv:1:7: unknown variable '0x0'"},
        {"pitch,0x12G\n", "f.csv:1:7: unknown variable '0x12G'"},
        {"pitch,bank\n1,2\n3,x4\n", "f.csv:3:3: not a number: 'x4'"},
        {"pitch,bank\n1, 2.5.1\n", "f.csv:2:4: not a number: '2.5.1'"},
        {"pitch,bank\n1,2,5\n", "f.csv:2:5: row has 3 cells, the header 2"},
        {"pitch,bank\n1\n", "f.csv:2:2: row has 1 cells, the header 2"},
        {"pitch,bank\n1,2,3\n", "f.csv:2:5: row has 3 cells, the header 2"},
        {"pitch,bank\n1,1,5\n", "f.csv:2:5: row has 3 cells"},  // a decimal comma only beside semicolons
        {"pitch;bank\n1,5,1;2\n", "f.csv:2:1: not a number: '1,5,1'"},
        {"\"pitch,bank\n", "f.csv:1:1: a quoted cell without its closing quote"},
        {"pitch,bank\n\"1\"x,2\n", "f.csv:2:4: text after the closing quote of a cell"},
        {"\xFF\xFEp\0i\0", "f.csv:1:1: the file is UTF-16 text; save it as UTF-8"},
        {"time,pitch\n0,1\n2,2\n1,3\n",
         "f.csv:4:1: time 1 is before the time of the row above (2, line 3): rows must be in time order"},
        {"time,pitch\n0,1\n,2\n", "f.csv:3:1: empty time cell (every row of a time-stamped flight needs its time)"},
        {"pitch,time\n0,1\n2,nan\n", "f.csv:3:3: time 'nan' is not a finite number of seconds"},
        {"time,pitch\n0,1\n1e12,2\n", "f.csv:3:1: time 1e+12 is 1e+12 s after the first row: too many frames"},
        {"# only a comment\n", "f.csv:2:1: no header line"},
        {"vertical_speed[fmp]\n",
         "f.csv:1:1: vertical_speed takes the units fps (the default), fpm, m/s, not 'fmp'; did you mean fpm?"},
        {"pitch,bank[up]\n", "f.csv:1:7: bank takes the units left (the default), right, not 'up'"},
        {"ils_nav_flag[kt]\n", "f.csv:1:1: ils_nav_flag takes no unit: its values are in the host's own"},
        {"0x1234[ft]\n", "f.csv:1:1: 0x1234 takes no unit"},
        {"time[ms],pitch\n", "f.csv:1:1: time takes the units s (the default), not 'ms'"},
        {"pitch[]\n", "f.csv:1:1: column name 'pitch[]' has brackets but no unit at its end"},
        {"pitch[up]x\n", "f.csv:1:1: unknown variable 'pitch[up]x'"},
        {"pitch[[up]\n", "f.csv:1:1: unknown variable 'pitch['"},
        {"pitch]\n", "f.csv:1:1: column name 'pitch]' has brackets"},
        {"vertcal_speed[fpm]\n", "f.csv:1:1: unknown variable 'vertcal_speed'; did you mean vertical_speed?"},
        {"", "f.csv:1:1: no header line"},
    };
    for (const Case& c : cases) {
        const std::string error = refusal(c.text);
        // rfind from position 0 tests for a prefix, so a case may give just the start of its
        // message, as the one for Pitchh does.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "text: " << c.text << "\nerror: " << error;
    }
}

TEST(FlightFile, AFileThatCannotBeOpenedSaysWhy) {
    FileSource file;
    std::string error;
    // The file is never opened, so the message has the path but no line or column.
    EXPECT_FALSE(file.open("no/such/flight.csv", &error));
    EXPECT_EQ(error, "no/such/flight.csv: no such file");
}

}  // namespace
