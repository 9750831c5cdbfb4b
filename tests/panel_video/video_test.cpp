// video_test.cpp - panel render --video run as a program under Wine: frames
// streamed into a stand-in ffmpeg.exe found on PATH (its byte count and
// arguments checked), a failing or missing ffmpeg, and raw frames on stdout
// compared pixel for pixel with the PNG frames of the same run.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "panel/drawing/output_files.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

struct PanelRun {
    int code = -1;
    std::string out;  // standard output, bytes as written
    std::string err;  // standard error, \r removed
};

// The environment panel.exe (and the stand-in it starts) runs with.
struct RunEnvironment {
    std::string path;              // PATH
    std::string exit_code = "0";   // STAND_IN_EXIT_CODE
    std::string read = "all";      // STAND_IN_READ
};

// The variables are set in the test process itself, for the child to inherit. All three are set on
// every call, so the exit code of a failure case cannot carry over into the next run.
PanelRun run_panel(const std::string& arguments, const RunEnvironment& env) {
    SetEnvironmentVariableA("PATH", env.path.c_str());
    SetEnvironmentVariableA("STAND_IN_EXIT_CODE", env.exit_code.c_str());
    SetEnvironmentVariableA("STAND_IN_READ", env.read.c_str());
    ProgramOptions options;
    // Raw frames may contain any byte, including \r, so standard output must come back untouched
    // for its size and pixels to be compared.
    options.out_is_text = false;
    const ProgramRun r = run_program(std::string("\"") + PANEL_EXE + "\" " + arguments, options);
    return PanelRun{r.code, r.out, r.err};
}

// What the stand-in wrote: the bytes it read and its arguments.
struct StandInRecord {
    long long bytes = -1;
    std::vector<std::string> args;
};

// A file that cannot be opened gives no lines, so the record keeps its defaults and the caller's
// checks fail rather than this function. Arguments keep their command line order, which after()
// and the check of the last argument rely on.
StandInRecord read_record(const fs::path& file) {
    StandInRecord r;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test;
        // "bytes " has 6 characters and the number follows.
        if (line.rfind("bytes ", 0) == 0) r.bytes = std::stoll(line.substr(6));
        if (line.rfind("arg ", 0) == 0) r.args.push_back(line.substr(4));
    }
    return r;
}

// The argument after `option`, or "(missing)".
std::string after(const std::vector<std::string>& args, const std::string& option) {
    const auto it = std::find(args.begin(), args.end(), option);
    // The first match counts. An option that ends the list has no value, and testing it + 1
    // against end() keeps the dereference inside the vector.
    return it == args.end() || it + 1 == args.end() ? "(missing)" : *(it + 1);
}

// This replaces the caller's PATH rather than extending it, so an ffmpeg installed elsewhere on
// the machine is not picked up.
const char kSystemPath[] = "C:\\windows\\system32;C:\\windows";

class PanelVideo : public ::testing::Test {
protected:
    void SetUp() override {
        // A space in the folder name checks the quoting of ffmpeg's command line.
        dir_ = fs::temp_directory_path() / ("panel video " + std::to_string(GetCurrentProcessId()));
        // The name depends only on the process id, so every test in this process uses the same
        // folder, and a killed run with the same id may have left one behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "empty");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the panel reads it. Its seven rows are the frames 0 to 6 that the cases expect
        // when they give no --frames.
        std::ofstream(dir_ / "flight.csv", std::ios::binary)
            << "pitch,bank,heading,gps_distance,gps_bearing\n"
               "0,0,10,1000,40\n1,2,20,900,50\n2,4,30,800,60\n3,6,40,700,70\n4,8,50,600,80\n5,10,60,500,90\n"
               "6,12,70,400,100\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    RunEnvironment with_stand_in() const { return {std::string(STAND_IN_DIR) + ";" + kSystemPath}; }
    RunEnvironment without_ffmpeg() const { return {(dir_ / "empty").string() + ";" + kSystemPath}; }
    // The module and flight paths are quoted here, but `more` is appended as it stands, so paths
    // in it must go through quoted() first.
    std::string render(const char* module, const std::string& more) const {
        return std::string("render \"") + module + "\" --flight \"" + (dir_ / "flight.csv").string() + "\" " + more;
    }
    std::string quoted(const std::string& name) const { return "\"" + (dir_ / name).string() + "\""; }
    // A folder that does not exist gives an empty list, just like an empty one. Names are sorted
    // because directory_iterator promises no order, and subfolders are listed along with files.
    std::vector<std::string> files_in(const std::string& name) const {
        std::vector<std::string> names;
        if (fs::exists(dir_ / name))
            for (const auto& entry : fs::directory_iterator(dir_ / name)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Everything in the test folder but the flight and the empty folder.
    std::vector<std::string> outputs() const {
        // An empty name appended to dir_ still means dir_ itself. remove_if keeps the order of
        // what remains, so the result is sorted and can be compared with a literal list.
        std::vector<std::string> names = files_in("");
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& n) { return n == "flight.csv" || n == "empty"; }),
                    names.end());
        return names;
    }

    fs::path dir_;
};

struct StreamCase {
    const char* what;
    const char* module;
    const char* options;  // besides --video
    bool pngs;            // --out given
    // Frame numbers in the order expected. Their count gives the expected bytes, and with pngs set
    // they also give the PNG names.
    std::vector<int> frames;
    int width, height;
    const char* fps;
    const char* pad;  // the -vf argument, or "(missing)" for even sizes
};

// The byte count is worked out from the table: three frames of 125 x 125 at 4 bytes a pixel make
// 187500. An odd size is expected to be padded to the next even one, 125 to 126, while 1024 x 768
// needs no -vf at all.
TEST_F(PanelVideo, StreamsTheWrittenFramesIntoFfmpegFoundOnPath) {
    const StreamCase cases[] = {
        {"GPS dial, a range, every second frame", TOVIK_GAU, "--frames 1-6 --every 2", false, {1, 3, 5}, 125, 125,
         "18", "pad=126:126"},
        {"GPS dial with PNGs and a rate", TOVIK_GAU, "--fps 9", true, {0, 1, 2, 3, 4, 5, 6}, 125, 125, "9",
         "pad=126:126"},
        {"HUD, two frames", QELMORA_GAU, "--frames 3-4 --fps 24", false, {3, 4}, 1024, 768, "24", "(missing)"},
    };
    for (const StreamCase& c : cases) {
        // Without this a clip or PNG from the previous case could satisfy the checks below.
        // Removing something that does not exist is no error here.
        fs::remove_all(dir_ / "out");
        fs::remove(dir_ / "clip.mp4");
        std::string arguments = render(c.module, std::string(c.options) + " --video " + quoted("clip.mp4"));
        if (c.pngs) arguments += " --out " + quoted("out");
        const PanelRun r = run_panel(arguments, with_stand_in());
        ASSERT_EQ(r.code, 0) << c.what << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find("wrote " + std::to_string(c.frames.size()) + " frames at " + c.fps + " fps to"),
                  std::string::npos)
            << c.what << "\n" << r.out;

        const StandInRecord got = read_record(dir_ / "clip.mp4");
        EXPECT_EQ(got.bytes, static_cast<long long>(c.frames.size()) * c.width * c.height * 4) << c.what;
        EXPECT_EQ(after(got.args, "-f"), "rawvideo") << c.what;
        EXPECT_EQ(after(got.args, "-pix_fmt"), "bgr0") << c.what;
        EXPECT_EQ(after(got.args, "-s"), std::to_string(c.width) + "x" + std::to_string(c.height)) << c.what;
        EXPECT_EQ(after(got.args, "-r"), c.fps) << c.what;
        EXPECT_EQ(after(got.args, "-i"), "-") << c.what;
        EXPECT_EQ(after(got.args, "-vf"), c.pad) << c.what;
        EXPECT_EQ(after(got.args, "-c:v"), "libx264") << c.what;
        // back() on an empty vector is undefined, so the test has to stop here if no arguments
        // were recorded.
        ASSERT_FALSE(got.args.empty()) << c.what;
        // ffmpeg writes the temporary name, unique to the run: clip.panel-PID.part.mp4.
        const std::string temp = fs::path(got.args.back()).filename().string();
        EXPECT_EQ(temp.rfind("clip.panel-", 0), 0u) << c.what << ": " << got.args.back();
        EXPECT_NE(temp.find(".part.mp4"), std::string::npos) << c.what << ": " << got.args.back();
        EXPECT_EQ(fs::path(got.args.back()).parent_path(), dir_) << c.what;
        // The exact list also proves that the temporary name is gone after a successful run.
        EXPECT_EQ(outputs(), (std::vector<std::string>(c.pngs ? std::vector<std::string>{"clip.mp4", "out"}
                                                              : std::vector<std::string>{"clip.mp4"})))
            << c.what;

        // Left empty without --out, which matches what files_in gives for a folder that was never
        // made. Otherwise the order must be the sorted one: events.log comes before frame-, and
        // five digits with leading zeros sort by number.
        std::vector<std::string> expected_pngs;
        if (c.pngs) {
            expected_pngs.push_back("events.log");
            for (int f : c.frames) {
                char name[32];
                std::snprintf(name, sizeof name, "frame-%05d.png", f);
                expected_pngs.push_back(name);
            }
        }
        EXPECT_EQ(files_in("out"), expected_pngs) << c.what;
    }
}

// `code` is the panel's own exit code, not ffmpeg's: 1 for a run that failed, 2 for a command line
// it refused. `message` need only occur somewhere in standard error.
struct FailureCase {
    const char* what;
    RunEnvironment env;
    int code;
    std::string message;
};

TEST_F(PanelVideo, AFailingOrMissingFfmpegFailsTheRunAndWritesNothing) {
    RunEnvironment fails_after_reading = with_stand_in();
    fails_after_reading.exit_code = "3";
    RunEnvironment fails_without_reading = with_stand_in();
    fails_without_reading.exit_code = "5";
    fails_without_reading.read = "none";
    const FailureCase cases[] = {
        {"ffmpeg exits with 3 after reading every frame", fails_after_reading, 1, "ffmpeg exited with code 3"},
        {"ffmpeg exits with 5 reading nothing", fails_without_reading, 1, "ffmpeg exited with code 5"},
        {"no ffmpeg.exe on PATH", without_ffmpeg(), 1,
         "ffmpeg.exe not found on PATH; under Wine, pipe with --video - into ffmpeg:"},
    };
    for (const FailureCase& c : cases) {
        // The HUD's big frames fill the pipe, so a reader that stopped is noticed mid-run.
        const PanelRun r = run_panel(
            render(QELMORA_GAU, "--video " + quoted("clip.mp4") + " --out " + quoted("out") + " --threads 2"), c.env);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": expected '" << c.message << "' in\n"
                                                            << r.err;
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out;
        EXPECT_TRUE(files_in("out").empty()) << c.what << ": PNG frames of a failed run";
        // An empty "out" folder may remain, but a clip under its final or its temporary name
        // counts as a failure.
        for (const std::string& name : outputs())
            if (name != "out") ADD_FAILURE() << c.what << ": left " << name;
        fs::remove_all(dir_ / "out");
    }
}

struct RawCase {
    const char* what;
    const char* module;
    const char* options;  // besides --video - and --out
    std::vector<int> frames;
    int width, height;
    const char* input;  // the ffmpeg input options printed
};

TEST_F(PanelVideo, VideoToStandardOutputIsExactlyTheRawFrames) {
    const RawCase cases[] = {
        {"GPS dial, every second frame (one worker's batch)", TOVIK_GAU, "--frames 2-6 --every 2 --fps 6", {2, 4, 6},
         125, 125, "ffmpeg -f rawvideo -pix_fmt bgr0 -s 125x125 -r 6 -i - -vf pad=126:126"},
        // A HUD frame a batch: the frames are drawn on four workers at once and handed over in any order.
        {"HUD on four threads", QELMORA_GAU, "--threads 4 --scene", {0, 1, 2, 3, 4, 5, 6}, 1024, 768,
         "ffmpeg -f rawvideo -pix_fmt bgr0 -s 1024x768 -r 18 -i - -c:v libx264"},
    };
    for (const RawCase& c : cases) {
        fs::remove_all(dir_ / "out");
        // No ffmpeg on PATH: the panel needs none to write standard output.
        const PanelRun r =
            run_panel(render(c.module, std::string(c.options) + " --video - --out " + quoted("out")), without_ffmpeg());
        ASSERT_EQ(r.code, 0) << c.what << "\n" << r.err;
        // Standard output carries the video, so the suggested ffmpeg command and the "wrote" lines
        // must be looked for in standard error.
        EXPECT_NE(r.err.find(c.input), std::string::npos) << c.what << "\n" << r.err;
        const std::string count = std::to_string(c.frames.size()) + " frames";
        EXPECT_NE(r.err.find("wrote " + count + " to"), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find("wrote " + count + " at"), std::string::npos) << c.what << "\n" << r.err;

        const size_t frame_bytes = static_cast<size_t>(c.width) * c.height * 4;
        // The loops below index into r.out by frame, so a wrong size has to end the test before
        // they run.
        ASSERT_EQ(r.out.size(), c.frames.size() * frame_bytes) << c.what << ": standard output carries the frames and nothing else";
        for (size_t i = 0; i < c.frames.size(); ++i) {
            char png[32];
            // i is the position in the stream, c.frames[i] the frame's number: in the first case
            // raw frame 1 is compared with frame-00004.png.
            std::snprintf(png, sizeof png, "frame-%05d.png", c.frames[i]);
            Picture picture;
            std::string error;
            ASSERT_TRUE(read_png((dir_ / "out" / png).string(), &picture, &error)) << error;
            // Checked before memcmp, which would otherwise read past the end of a smaller picture.
            ASSERT_EQ(picture.pixels.size() * 4, frame_bytes) << c.what;
            EXPECT_EQ(std::memcmp(r.out.data() + i * frame_bytes, picture.pixels.data(), frame_bytes), 0)
                << c.what << ": raw frame " << i << " differs from " << png;
        }
        // Each frame differs from the one before (the needle turns, the horizon moves), so their order is checked too.
        for (size_t i = 1; i < c.frames.size(); ++i)
            EXPECT_NE(r.out.compare((i - 1) * frame_bytes, frame_bytes, r.out, i * frame_bytes, frame_bytes), 0)
                << c.what << ": raw frames " << i - 1 << " and " << i;
    }
}

TEST_F(PanelVideo, RefusesBadVideoOptionsAndHelpGivesTheFfmpegInput) {
    const FailureCase cases[] = {
        {"rate zero", with_stand_in(), 2, "--fps needs a whole number from 1 to 1000"},
        {"rate not a number", with_stand_in(), 2, "--fps needs a whole number from 1 to 1000"},
        {"video without a file", with_stand_in(), 2, "--video needs a file (FILE.mp4) or - for standard output"},
        {"video that looks like an option", with_stand_in(), 2, "--video needs a file"},
        {"neither --out nor --video", with_stand_in(), 2, "render needs --out DIR or --video FILE"},
    };
    // Paired with `cases` by index, and the loop below takes its bound from `cases`, so a row
    // added there needs its command line at the same place here.
    const std::string arguments[] = {
        render(TOVIK_GAU, "--video - --fps 0"),
        render(TOVIK_GAU, "--video - --fps six"),
        render(TOVIK_GAU, "--video"),
        render(TOVIK_GAU, "--video --scene"),
        render(TOVIK_GAU, "--fps 6"),
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const PanelRun r = run_panel(arguments[i], cases[i].env);
        EXPECT_EQ(r.code, cases[i].code) << cases[i].what << "\n" << r.err;
        EXPECT_NE(r.err.find(cases[i].message), std::string::npos) << cases[i].what << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << cases[i].what;
        // Stricter than for a failed run: not even an empty output folder may appear, as the
        // options are to be refused before anything is created.
        EXPECT_TRUE(outputs().empty()) << cases[i].what;
    }
    const PanelRun help = run_panel("render --help", with_stand_in());
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("-f rawvideo -pix_fmt bgr0 -s WxH"), std::string::npos) << help.out;
}

}  // namespace
