// live_rows_test.cpp - live rows: the cells a row may give, the rows that
// are refused and why, the feed holding the last row, counting the bad
// ones and saying when the stream stops, and the --live source's address.
#include <gtest/gtest.h>

#include "panel/live/live_rows.h"

namespace {

// A failed parse is reported with the row and its error but doesn't stop the test, so the caller
// still gets whatever cells were filled in.
std::vector<LiveCell> cells_of(const std::string& row) {
    std::vector<LiveCell> cells;
    std::string error;
    EXPECT_TRUE(parse_live_row(row, &cells, &error)) << row << ": " << error;
    return cells;
}

// Gives the first cell with the token. The 0 returned for a missing cell could equal an expected
// 0, as in the first marker case, so the failure is recorded here rather than left to the caller's
// comparison.
double value_of(const std::vector<LiveCell>& cells, uint32_t token) {
    for (const LiveCell& c : cells)
        if (c.token == token) return c.value;
    ADD_FAILURE() << "no cell for token " << token;
    return 0;
}

TEST(LiveRow, TakesNamesTokensAndNumbersAsAFlightHeaderDoes) {
    // One row mixes the accepted spellings: a leading space, a name with capitals and a space, a
    // hex token, a plus sign, an exponent and a CRLF ending. 1e1 must come back as 10.
    const std::vector<LiveCell> c = cells_of(" pitch=-2.5, Ground Speed=202.53,0x50=+3,nav_vertical_deviation=1e1\r\n");
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(value_of(c, 0x4E), -2.5);
    EXPECT_EQ(value_of(c, 0x227), 202.53);
    EXPECT_EQ(value_of(c, 0x50), 3);
    EXPECT_EQ(value_of(c, 0x29), 10);
}

TEST(LiveRow, FoldsTheThreeMarkerFlagsIntoOneCodeAndDmeOutOfRangeIntoMinusOne) {
    struct Case {
        const char* row;
        double marker;
    } cases[] = {
        {"marker_outer=0,marker_middle=0,marker_inner=0", 0},
        {"marker_outer=1,marker_middle=0,marker_inner=0", 1},
        {"marker_outer=0,marker_middle=1,marker_inner=0", 2},
        {"marker_outer=0,marker_middle=0,marker_inner=1", 3},
        {"marker_outer=1,marker_middle=1,marker_inner=1", 3},  // the innermost wins
        {"Marker Middle=1", 2},
    };
    // Marker flags absent from the row count as off, so "Marker Middle=1" alone gives code 2.
    for (const Case& k : cases) EXPECT_EQ(value_of(cells_of(k.row), 0x162), k.marker) << k.row;
    // The two DME cells are tried in both orders: the range flag must override the distance
    // whether it comes before or after it.
    EXPECT_EQ(value_of(cells_of("dme_distance=4.2,dme_in_range=0"), 0x1F), -1);
    EXPECT_EQ(value_of(cells_of("dme_in_range=0,dme_distance=4.2"), 0x1F), -1);
    EXPECT_EQ(value_of(cells_of("dme_distance=4.2,dme_in_range=1"), 0x1F), 4.2);
    EXPECT_EQ(cells_of("dme_in_range=1").size(), 0u);  // in range without a distance: nothing to say
}

// Messages are compared whole, so their wording is part of what is tested. Cells count from 1, and
// a repeat is caught by token: 0x4E clashes with pitch. With ';' the row stays one cell, whose
// value "1;bank=2" is not a number. A carriage return inside a row is not a line ending and is
// shown escaped.
TEST(LiveRow, RefusesARowWholeAndSaysWhichCellAndWhy) {
    struct Case {
        const char* row;
        const char* problem;
    } cases[] = {
        {"", "an empty row"},
        {"pitch=1,pich=2", "cell 2 'pich=2': no variable 'pich' (did you mean pitch?)"},
        {"pitch", "cell 1 'pitch': no '=' (cells are name=value)"},
        {"pitch=1,,bank=2", "cell 2 '': no '=' (cells are name=value)"},
        {"pitch=abc", "cell 1 'pitch=abc': the value is not a number"},
        {"pitch=", "cell 1 'pitch=': the value is not a number"},
        {"pitch=1.5.2", "cell 1 'pitch=1.5.2': the value is not a number"},
        {"pitch=nan", "cell 1 'pitch=nan': the value is not a finite number"},
        {"bank=1e999", "cell 1 'bank=1e999': the value is not a finite number"},
        {"pitch=1,0x4E=2", "cell 2 '0x4E=2': pitch (0x4E, degrees) given twice"},
        {"time=3", "cell 1 'time=3': no time in a live row: a row counts from its arrival"},
        {"pitch=1;bank=2", "cell 1 'pitch=1;bank=2': the value is not a number"},
        {"pitch=1,bank=2\r\x01x", "cell 2 'bank=2\\x0D\\x01x': the value is not a number"},
    };
    for (const Case& k : cases) {
        std::vector<LiveCell> cells;
        std::string error;
        EXPECT_FALSE(parse_live_row(k.row, &cells, &error)) << k.row;
        EXPECT_EQ(error, k.problem) << k.row;
    }
}

TEST(LiveFeed, HoldsTheLastRowAndWhatARowLeavesOut) {
    LiveFeed feed;
    FlightState state;
    double arrival = 0;
    EXPECT_FALSE(feed.take(&state));
    feed.receive("pitch=-3,bank=10\n", 1.0);
    feed.receive("pitch=-4\n", 1.05);  // bank left out: it holds
    EXPECT_TRUE(feed.take(&state, &arrival));
    // The arrival time reported is that of the newest row, not of the first one waiting.
    EXPECT_EQ(arrival, 1.05);
    EXPECT_EQ(state.value(0x4E), -4);
    EXPECT_EQ(state.value(0x50), 10);
    // No new row: the frame holds the last one.
    EXPECT_FALSE(feed.take(&state));
    EXPECT_EQ(state.value(0x4E), -4);
    // Several rows in one datagram, in order.
    feed.receive("pitch=1\npitch=2\r\npitch=3", 1.1);
    EXPECT_TRUE(feed.take(&state));
    EXPECT_EQ(state.value(0x4E), 3);
    // Each line counts as a row, not each datagram: 1 + 1 + 3 = 5, the last without a newline.
    EXPECT_EQ(feed.rows(), 5);
}

TEST(LiveFeed, CountsAndNamesBadRowsAndNeverAppliesThem) {
    LiveFeed feed;
    FlightState state;
    feed.receive("pitch=-3,bank=10", 1.0);
    // Takes the good row first, so that the false result below can come only from the bad rows.
    feed.take(&state);
    feed.receive("pitch=7,bank=oops", 1.1);
    feed.receive("\x01\x02\xff", 1.2);
    EXPECT_FALSE(feed.take(&state));
    EXPECT_EQ(state.value(0x4E), -3);  // nothing of the bad row drawn, not even its good cell
    EXPECT_EQ(feed.rows(), 1);
    EXPECT_EQ(feed.bad_rows(), 2);
    // Row numbers include refused rows: one good and two bad make this row 3. rfind from position
    // 0 checks just the start of the message.
    EXPECT_EQ(feed.last_problem().rfind("row 3: cell 1 ", 0), 0u) << feed.last_problem();
}

TEST(LiveFeed, SaysWhenTheStreamStopsAndRecovers) {
    LiveFeed feed;
    EXPECT_EQ(feed.status(0), "waiting for data");
    // Before the first row there is nothing to measure from, so even a late clock is not a stall.
    EXPECT_FALSE(feed.stalled(100));
    feed.receive("pitch=0", 10.0);
    EXPECT_EQ(feed.status(12.9), "");
    // The limit is inclusive: 12.9 - 10.0 = 2.9 s is still quiet, 3.0 s is a stall. Seconds are
    // cut, not rounded, so 15.5 reads as 15.
    EXPECT_TRUE(feed.stalled(13.0));
    EXPECT_EQ(feed.status(13.0), "no data for 3 s");
    EXPECT_EQ(feed.status(25.5), "no data for 15 s");
    feed.receive("pitch=bad", 26.0);  // a bad row is no data
    EXPECT_EQ(feed.status(26.0), "no data for 16 s");
    feed.receive("pitch=1", 27.0);
    EXPECT_EQ(feed.status(27.0), "");
}

TEST(LiveSource, ReadsUdpPortAndAddress) {
    std::string address, error;
    int port = 0;
    EXPECT_TRUE(parse_udp_source("udp:5700", &address, &port, &error));
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(port, 5700);
    EXPECT_TRUE(parse_udp_source("udp:0.0.0.0:6000", &address, &port, &error));
    EXPECT_EQ(address, "0.0.0.0");
    EXPECT_EQ(port, 6000);
    // In turn: no scheme, no port, port zero, port above 65535, trailing text, wrong scheme, empty
    // address. Each error must quote the source as given.
    for (const char* bad : {"5700", "udp:", "udp:0", "udp:70000", "udp:57x", "tcp:5700", "udp::5700"}) {
        EXPECT_FALSE(parse_udp_source(bad, &address, &port, &error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

TEST(Percentiles, MedianAndP99) {
    std::vector<double> v;
    // Filled in descending order, so the result can't rely on sorted input. The median averages
    // the middle pair, (50 + 51) / 2 = 50.5, while p99 is the 99th of the 100 values, without
    // interpolation.
    for (int i = 100; i >= 1; --i) v.push_back(i);
    const Percentiles p = percentiles(&v);
    EXPECT_EQ(p.median, 50.5);
    EXPECT_EQ(p.p99, 99);
    std::vector<double> none;
    // An empty set gives a median of 0.
    EXPECT_EQ(percentiles(&none).median, 0);
}

}  // namespace
