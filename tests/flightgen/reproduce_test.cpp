// reproduce_test.cpp - the generator writes the committed sample flights
// again, byte for byte.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "flight_table.h"

namespace {

// A new sample flight must be added here: the list drives the comparison and also the cleanup, and
// rmdir removes only an empty directory.
const char* const kFlightFiles[] = {"approach.csv", "takeoff.csv", "gps-leg.csv"};

// Line number and both texts of the first line where two files differ.
std::string first_difference(const std::string& a, const std::string& b) {
    size_t line = 1, start = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) break;
        if (a[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    // On a last line without a newline, find returns npos and substr stops at the end of the text.
    auto line_at = [start](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
    return "line " + std::to_string(line) + ":\n  committed: " + line_at(a) + "\n  generated: " + line_at(b);
}

class GeneratedDir : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/flightgen-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // Results are ignored, as a test may have written no files.
        for (const char* name : kFlightFiles) std::remove((dir + "/" + name).c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
};

TEST_F(GeneratedDir, GeneratorReproducesTheCommittedFlights) {
    std::string command = std::string("'") + FLIGHTGEN_EXE + "' --out '" + dir + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : kFlightFiles) {
        std::string committed, generated;
        ASSERT_TRUE(read_file_bytes(std::string(FLIGHTS_DIR) + "/" + name, committed)) << name;
        ASSERT_TRUE(read_file_bytes(dir + "/" + name, generated)) << name;
        // Comparing inside EXPECT_TRUE keeps whole files out of the failure message;
        // first_difference runs only on failure.
        EXPECT_TRUE(committed == generated)
            << name << " differs from what tools/flightgen writes (./run flights), first at "
            << first_difference(committed, generated);
    }
}

TEST_F(GeneratedDir, AnUnknownArgumentFailsAndWritesNothing) {
    // The error output is discarded because this run is meant to fail.
    std::string command = std::string("'") + FLIGHTGEN_EXE + "' --out '" + dir + "' --frobnicate 2> /dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    for (const char* name : kFlightFiles) {
        std::string bytes;
        EXPECT_FALSE(read_file_bytes(dir + "/" + name, bytes)) << name << " was written";
    }
}

}  // namespace
