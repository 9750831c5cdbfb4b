// command_test.cpp - panel.exe run as a program: every error it reports, with
// its message and exit code, and that a failed run leaves no frames behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Runs panel as a separate program and compares its exit code, its output and the files it leaves.
// Before each test the fixture makes an empty folder holding a three-row flight; render() builds
// the arguments around that flight and an output folder, and outputs() lists what the run left
// there. Exit code 0 is success, 1 an input that can't be used, 2 a wrong command line and 3 a
// module that misbehaved while running. Messages are looked for as pieces of the output, so text
// around them may change freely.
std::string fixture(const std::string& name) { return std::string(FIXTURE_DIR) + "/panel_fixture_" + name + ".gau"; }

class PanelCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process share the name and so depend on the clearing that follows.
        dir_ = fs::temp_directory_path() / ("panel-command-" + std::to_string(GetCurrentProcessId()));
        // remove_all accepts a path that doesn't exist. Without it, files left by a killed run
        // could show up in outputs() and fail a test that expects none.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Three rows, so the frames are 0 to 2; the frame ranges and counts in the tests rest on
        // that. Cells may be empty, and a column may be named by its number, as 0x4A is.
        write("flight.csv", "# three frames\npitch,bank,0x4A\n1,2,3\n,,4\n5,,\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before panel opens it. Binary mode keeps "\n" a single byte on Windows.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return path(name);
    }
    // Only joins the names and doesn't look at the disk, so it also serves for files that are
    // meant to be missing.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string render(const std::string& module, const std::string& more = "") const {
        // The paths are quoted because the temporary folder may contain spaces. `more` is added
        // unquoted, so it can carry several options. The program's own name isn't included.
        return "render \"" + module + "\" --flight \"" + path("flight.csv") + "\" --out \"" + path("out") + "\" " + more;
    }
    // Files in the output folder, temporary ones included.
    std::vector<std::string> outputs() const {
        std::vector<std::string> names;
        // directory_iterator throws on a missing folder, and a run that fails early may never have
        // made it. The order of the names is unspecified.
        if (fs::exists(dir_ / "out"))
            for (const auto& entry : fs::directory_iterator(dir_ / "out")) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path dir_;
};

// One run that must fail: `what` labels it in the test's output, and `message` is a piece the
// program's output must contain.
struct ErrorCase {
    const char* what;
    std::string arguments;
    int code;
    std::string message;
};

TEST_F(PanelCommand, ReportsEveryInputErrorWithItsReasonAndExitCode) {
    write("bad.csv", "pitch,bank\n1,2\n\n3,x\n");
    // The comment line counts too, and "pitch," takes six columns, so "pitchh" is reported at 2:7.
    write("unknown.csv", "# header next\npitch,pitchh\n");
    // Also used as an obstacle: no folder can be made below a plain file, so notes.txt/frames is
    // an output that can't be written.
    write("notes.txt", "not a module");
    // panel.exe itself is a valid PE file that isn't a library.
    const std::string panel_exe = std::string(PANEL_EXE);
    // What can be judged from the command line alone gives 2; what needs the inputs gives 1. So
    // "--frames 5-2" is 2 but "--frames 1-3" is 1, since the flight ends at row 2, and "--mode
    // one" is 2 but "--mode 5" is 1. A message ending in "\n" also checks that no suggestion
    // follows.
    const ErrorCase cases[] = {
        {"missing module", render(path("none.gau")), 1, "none.gau: no such file"},
        {"text file", render(path("notes.txt")), 1, "notes.txt: not a PE32 DLL: no MZ header"},
        {"a program", render(panel_exe), 1, "not a PE32 DLL: a program, not a library"},
        {"no Linkage", render(fixture("no_linkage")), 1, "no Linkage export"},
        {"version", render(fixture("bad_version")), 1, "unknown gauge descriptor version 650"},
        {"loop", render(fixture("loop")), 1, "the element chain loops: element 1 leads back to element 0"},
        {"long chain", render(fixture("long_chain")), 1, "the element chain runs past 4096 elements"},
        {"missing bitmap", render(fixture("missing_bitmap")), 1,
         "element 0 (StaticImage): bitmap 0x999 is missing from the module's resources"},
        {"bad bitmap", render(fixture("bad_bitmap")), 1,
         "bitmap 0x100 is not a valid bitmap: bitmap rows are truncated"},
        {"missing flight", "render \"" + fixture("good") + "\" --flight \"" + path("none.csv") + "\" --out \"" +
                               path("out") + "\"",
         1, "none.csv: no such file"},
        {"bad flight", "render \"" + fixture("good") + "\" --flight \"" + path("bad.csv") + "\" --out \"" +
                           path("out") + "\"",
         1, "bad.csv:4:3: not a number: 'x'"},
        {"unknown variable", "render \"" + fixture("good") + "\" --flight \"" + path("unknown.csv") + "\" --out \"" +
                                 path("out") + "\"",
         1, "unknown.csv:2:7: unknown variable 'pitchh'"},
        {"unwritable out", "render \"" + fixture("good") + "\" --flight \"" + path("flight.csv") + "\" --out \"" +
                               path("notes.txt") + "/frames\"",
         1, "cannot write to"},
        {"frames past the flight", render(fixture("good"), "--frames 1-3"), 1, "the flight has 3 rows"},
        {"no command", "", 2, "usage: panel COMMAND"},
        {"unknown command", "draw x", 2, "unknown command 'draw'\n"},
        {"misspelt command", "rendr x", 2, "unknown command 'rendr' (did you mean render?)"},
        {"command begun", "imp x", 2, "unknown command 'imp' (did you mean import?)"},
        {"unknown option", render(fixture("good"), "--fast"), 2, "unknown option --fast\n"},
        {"misspelt option", render(fixture("good"), "--evrey 2"), 2, "unknown option --evrey (did you mean --every?)"},
        {"option begun", render(fixture("good"), "--thr 2"), 2, "unknown option --thr (did you mean --threads?)"},
        {"misspelt --panel option", "render --panel x.cfg --scren 800x600", 2,
         "unknown option --scren (did you mean --screen?)"},
        {"misspelt sheet option", "sheet out.png a.png --colums 3", 2, "unknown option --colums (did you mean --columns?)"},
        {"bad click", render(fixture("good"), "--click 3:4"), 2, "--click needs FRAME:X,Y"},
        {"bad frames", render(fixture("good"), "--frames 5-2"), 2, "--frames needs A-B"},
        {"bad mode", render(fixture("good"), "--mode one"), 2, "--mode needs a display mode number"},
        {"mode of a gauge without modes", render(TOVIK_GAU, "--mode 1"), 1,
         "tovik.gau: --mode 1: gauge \"tovik\" has no display modes to choose"},
        {"mode past the last", render(QELMORA_GAU, "--mode 5"), 1,
         "--mode 5: gauge \"qelmor\" has display modes 0 to 4, not 5"},
        {"render without flight", "render \"" + fixture("good") + "\" --out x", 2, "render needs --flight FILE"},
        {"sheet without frames", "sheet out.png", 2, "sheet needs OUT.png and at least one frame"},
        {"sheet of a missing frame", "sheet \"" + path("s.png") + "\" \"" + path("none.png") + "\"", 1,
         "none.png: no such file"},
        {"info of a text file", "info \"" + path("notes.txt") + "\"", 1, "not a PE32 DLL"},
    };
    for (const ErrorCase& c : cases) {
        const PanelRun r = run_panel(c.arguments);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << ": expected '" << c.message << "' in\n"
                                                              << r.output;
        // All cases write to the same folder, which isn't cleared between them, so one that leaves
        // a file makes those after it fail here too. Look at the first failure.
        EXPECT_TRUE(outputs().empty()) << c.what << ": left files in the output folder";
    }
}

// These modules get past loading and break a rule only once they are called, hence code 3 and not
// the 1 of a module that is refused.
TEST_F(PanelCommand, AModuleThatMisbehavesFailsTheRunAndLeavesNoFrames) {
    const ErrorCase cases[] = {
        {"forbidden slot", render(fixture("forbidden_slot")), 3,
         "the module called host service slot 30, which no gauge module may call"},
        {"wrong value", render(fixture("wrong_value")), 3, "standard routine 2 passed the value 1 instead of 0"},
        {"text overrun", render(fixture("text_overrun")), 3,
         "frame 0: element 1 wrote past the end of its text buffer"},
    };
    for (const ErrorCase& c : cases) {
        const PanelRun r = run_panel(c.arguments);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << ": expected '" << c.message << "' in\n"
                                                              << r.output;
        // One failure for each file, so the output names everything that was left.
        for (const std::string& name : outputs()) ADD_FAILURE() << c.what << ": left " << name;
    }
}

// Every second row of three gives rows 0 and 2. The files keep the row's number and aren't counted
// afresh, so the second is frame-00002.png.
TEST_F(PanelCommand, AGoodRunWritesEveryFrameAndTheEventLog) {
    const PanelRun r = run_panel(render(fixture("good"), "--click 1:3,3 --every 2"));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("wrote 2 frames"), std::string::npos) << r.output;
    // A click that hits nothing is a warning and leaves the exit code 0. It is reported although
    // its frame, 1, isn't among those written.
    EXPECT_NE(r.output.find("warning: --click 1:3,3: no mouse area takes a left click at (3, 3)"), std::string::npos)
        << r.output;
    std::vector<std::string> names = outputs();
    // Sorted because the directory gives its entries in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"events.log", "frame-00000.png", "frame-00002.png"}));

    // Reads the two frames written by the run above, so it has to come after it.
    const PanelRun sheet = run_panel("sheet \"" + path("sheet.png") + "\" \"" + path("out/frame-00000.png") + "\" \"" +
                                     path("out/frame-00002.png") + "\" --scale 2 --labels first,third");
    EXPECT_EQ(sheet.code, 0) << sheet.output;
    EXPECT_NE(sheet.output.find("(2 frames)"), std::string::npos) << sheet.output;
    EXPECT_TRUE(fs::exists(dir_ / "sheet.png"));
    EXPECT_FALSE(fs::exists(dir_ / "sheet.png.part"));
}

// The closing line says what events.log holds, the clicks too, and names a single frame once.
TEST_F(PanelCommand, TheReportCountsTheClicksAndNamesOneFrameOnce) {
    // Only frame 2 is written, but the click on frame 0 must still be played and logged: rows
    // before the first written frame are run as well.
    const PanelRun r = run_panel(render(QELMORA_GAU, "--frames 2-2 --click 0:120,70"));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("wrote 1 frame to " + path("out") + " (frame-00002.png), 1 event and 1 click in events.log"),
              std::string::npos)
        << r.output;
    std::ifstream log(dir_ / "out" / "events.log");
    std::string line, clicks;
    int lines = 0;
    while (std::getline(log, line)) {
        ++lines;
        if (line.find(" click at ") != std::string::npos) clicks += line;
    }
    // One event and one click, the same counts as in the closing line.
    EXPECT_EQ(lines, 2);
    EXPECT_NE(clicks.find("frame 0: left click at (120, 70)"), std::string::npos) << clicks;
}

TEST_F(PanelCommand, InfoDescribesTheModule) {
    const PanelRun r = run_panel("info \"" + fixture("good") + "\"");
    EXPECT_EQ(r.code, 0) << r.output;
    // Each piece is searched for from the start of the output, so their order isn't checked, but
    // the spacing of the columns inside a piece is.
    const char* expected[] = {
        "Linkage: module_id 0x13",
        "gauge \"fixture\": descriptor version 700, size 8, picture 8 x 8, gauge callback yes, 2 elements",
        "    0  StaticImage  0x100",
        "    1  String       -",
        "box 8x4 \"ARIAL\" 400 cap 3",
        "mouse areas:\n  none",
        "bitmap resources:\n  0x100       8 x 8      8-bit       116 bytes",
    };
    for (const char* e : expected) EXPECT_NE(r.output.find(e), std::string::npos) << e << "\n" << r.output;
}

// A panel.cfg line names a gauge of a module with several: that gauge is
// the one driven and drawn, not the module's first.
TEST_F(PanelCommand, PanelLineDrivesTheGaugeItNames) {
    // The two gauges differ in size, 8 x 8 and 16 x 8, so the output shows which one each line
    // got. If both lines took the module's first gauge, the 16 x 8 would be missing.
    const std::string cfg = write("panel.cfg",
                                  "[Window Titles]\nWindow00=Both\n[Window00]\nsize_mm=64,16\n"
                                  "gauge00=panel_fixture_two_gauges!fixture, 0, 0\n"
                                  "gauge01=panel_fixture_two_gauges!SECOND, 16, 0\n");
    const PanelRun r = run_panel("info --panel \"" + cfg + "\" --gauges \"" + FIXTURE_DIR + "\"");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("panel_fixture_two_gauges!fixture  "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(its own 8 x 8, "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(its own 16 x 8, "), std::string::npos) << r.output;
}

TEST_F(PanelCommand, EveryCommandHasHelp) {
    // Help asked for exits with 0, while no arguments at all print the same first usage line with
    // 2. "render --help" also shows that help comes before the check that --flight was given.
    const char* commands[][2] = {{"--help", "usage: panel COMMAND"},
                                 {"render --help", "usage: panel render MODULE.gau"},
                                 {"info --help", "usage: panel info MODULE.gau"},
                                 {"sheet --help", "usage: panel sheet OUT.png"}};
    for (const auto& c : commands) {
        const PanelRun r = run_panel(c[0]);
        EXPECT_EQ(r.code, 0) << c[0];
        EXPECT_NE(r.output.find(c[1]), std::string::npos) << c[0] << "\n" << r.output;
    }
}

}  // namespace
