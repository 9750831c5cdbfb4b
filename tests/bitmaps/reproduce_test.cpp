// reproduce_test.cpp - the drawing program, run into a fresh folder, writes
// exactly the committed bitmap files and resource script, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "expected_bitmaps.h"

namespace {

// Runs the drawing program once for the whole Redrawn suite, into a temporary folder whose path
// and exit code are kept in static members for the tests to share. The tests then pass relative
// paths to expect_same, which reads the file from that folder and from the source tree and
// compares the bytes. The folder is removed after the last of them. The ResourceScript test stands
// apart: it needs no drawing and reads the committed script alone.
std::vector<char> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which expect_same reports as missing.
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class Redrawn : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/bitmaps_redrawn_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        const std::string command = std::string(DRAW_BITMAPS) + " --quiet --out " + folder_;
        exit_code_ = std::system(command.c_str());
    }
    static void TearDownTestSuite() {
        const std::string command = "rm -rf " + folder_;
        (void)std::system(command.c_str());
    }
    static void expect_same(const std::string& relative) {
        const std::vector<char> drawn = bytes_of(folder_ + "/" + relative);
        const std::vector<char> committed = bytes_of(std::string(SOURCE_ROOT) + "/" + relative);
        // Without these two checks a file missing from both places would compare equal. A failure
        // here leaves only this function, so the caller's loop goes on to the next file.
        ASSERT_FALSE(drawn.empty()) << relative << " was not drawn";
        ASSERT_FALSE(committed.empty()) << relative << " is not in the source tree";
        EXPECT_EQ(drawn.size(), committed.size()) << relative;
        EXPECT_TRUE(drawn == committed) << relative << " differs from the drawing; run ./run bitmaps";
    }
    static std::string folder_;
    static int exit_code_;
};
std::string Redrawn::folder_;
// Stays -1 if the folder could not be made, so that DrawingProgramSucceeds cannot pass without a
// run.
int Redrawn::exit_code_ = -1;

TEST_F(Redrawn, DrawingProgramSucceeds) { EXPECT_EQ(exit_code_, 0); }

TEST_F(Redrawn, HudBitmapsAndResourceScriptAreTheCommittedFiles) {
    for (const ExpectedBitmap& e : kHudBitmaps) expect_same(std::string("hud/bitmaps/") + e.file);
    expect_same("hud/bitmaps/qelmora.rc");
}

TEST_F(Redrawn, GpsBitmapsAreTheCommittedFiles) {
    for (const ExpectedBitmap& e : kGpsBitmaps) expect_same(std::string("gps/bitmaps/") + e.file);
}

TEST(ResourceScript, NamesEveryHudBitmapUnderItsIdInUsEnglish) {
    std::ifstream in(std::string(SOURCE_ROOT) + "/hud/bitmaps/qelmora.rc");
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string rc((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(rc.find("\nLANGUAGE 0x09, 0x01\n"), std::string::npos);
    for (const ExpectedBitmap& e : kHudBitmaps) {
        char line[96];
        // The newlines at both ends make the search match a whole line, so an entry with anything
        // before or after it on its line is not accepted.
        std::snprintf(line, sizeof line, "\n0x%04X BITMAP \"%s\"\n", unsigned(e.id), e.file);
        EXPECT_NE(rc.find(line), std::string::npos) << line;
    }
}

}  // namespace
