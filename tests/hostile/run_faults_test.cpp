// run_faults_test.cpp - panel.exe under the faults of a run rather than of its
// input files, as an attacker or a careless user would cause them: pictures
// and sheets beyond the size limits, two runs into one folder, a folder
// holding an earlier run's frames, module calls that never return, names
// outside the ANSI code page and Windows device names, repeated and
// oversized options, more than 99,999 frames. Each run must end in time with
// its exit code and message and leave nothing a failed run does not leave.
// (Ctrl-C is tested from outside Wine, by interrupt_test.sh.)
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "panel/drawing/output_files.h"
#include "panel/drawing/png_encoder.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kRunLimitMs = 120000;
constexpr int kExitError = 1;
// Goes with options that are repeated or out of range. A path or file that cannot be used ends
// with 1 even though it too was named on the command line.
constexpr int kExitUsage = 2;
constexpr int kExitModuleFault = 3;

// A hung run ends its case (finished is false), not the whole test; a
// flood of output is cut at a megabyte.
const PanelLimits kLimits{kRunLimitMs, 1u << 20};

std::string hostile(const std::string& name) { return std::string(HOSTILE_DIR) + "/hostile_" + name + ".gau"; }

// Adds the quotes and escapes nothing. That is enough for Windows paths, which cannot contain a
// quote, but the text must not end in a backslash: by the usual argument rules it would escape the
// closing quote.
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A PNG that declares w x h pixels and holds no picture data: enough for a
// size check, which must come before any decoding.
std::string png_header_only(uint32_t w, uint32_t h) {
    // Starts from a real PNG of one pixel, so that the signature and the chunk layout are right
    // and just the size has to be changed.
    std::vector<uint8_t> png = encode_png(Picture(1, 1));
    // Width and height follow the 8-byte signature and the length and type of the IHDR chunk (4
    // bytes each), so they start at bytes 16 and 20. PNG stores them with the high byte first: a
    // width of 32750 (0x7FEE) becomes 00 00 7F EE.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    // 33 bytes are the signature (8) and the IHDR chunk: length 4, type 4, data 13, CRC 4. The CRC
    // is still that of the 1 x 1 picture, so the expected size messages rely on the size being
    // judged before the CRC.
    return std::string(png.begin(), png.begin() + 33);  // signature and IHDR
}

// The same encoded bytes as a string, which is the form write() takes.
std::string png_of(const Picture& p) {
    const std::vector<uint8_t> png = encode_png(p);
    return std::string(png.begin(), png.end());
}

struct Case {
    const char* what;
    std::string arguments;
    int code;
    std::string message;  // expected in the output
};

class RunFaults : public ::testing::Test {
protected:
    // Gives each test an empty folder of its own, named after this process so that two test
    // programs do not meet in it. The three rows make frames 0 to 2, which is where "wrote 3
    // frames" comes from in the tests that keep the default flight.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("panel-run-faults-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        write("flight.csv", rows(3));
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A flight of n rows under one header line, so a render of all of it makes n frames. The pitch
    // counts up and starts again at 0 after 89; the other columns stay the same.
    static std::string rows(int n) {
        std::string text = "pitch,bank,gps_distance\n";
        for (int r = 0; r < n; ++r) text += std::to_string(r % 90) + ",2,1000\n";
        return text;
    }
    // Takes the name as UTF-8 and returns the whole path as UTF-8, never passing through the ANSI
    // code page, which could not hold the Japanese names used below. Command lines, file contents
    // and expected messages in these tests are all UTF-8 for the same reason.
    std::string path(const std::string& utf8) const { return (dir_ / fs::u8path(utf8)).u8string(); }
    // Makes the parent folders too, so writing "out/notes.txt" also creates the output folder. The
    // file is closed when its statement ends, before a run can look at it.
    std::string write(const std::string& name, const std::string& bytes) {
        fs::create_directories((dir_ / fs::u8path(name)).parent_path());
        std::ofstream(dir_ / fs::u8path(name), std::ios::binary) << bytes;
        return path(name);
    }
    // Here out is the name of a folder inside the test folder, like flight, and not a whole path.
    std::string render(const std::string& module, const std::string& flight = "flight.csv",
                       const std::string& out = "out") const {
        return "render " + quoted(module) + " --flight " + quoted(path(flight)) + " --out " + quoted(path(out));
    }
    // Every name under the test folder's `sub`, temporary ones included.
    std::set<std::string> names(const std::string& sub = "out") const {
        // Looks one level deep and lists folders as well as files; names(".") gives the test
        // folder itself. A folder that does not exist gives an empty set. Being a set, it can be
        // compared with the expected names whatever the order in which the system lists them.
        std::set<std::string> found;
        std::error_code ec;
        if (fs::is_directory(dir_ / fs::u8path(sub), ec))
            for (const auto& entry : fs::directory_iterator(dir_ / fs::u8path(sub)))
                found.insert(entry.path().filename().u8string());
        return found;
    }
    // Both ends are included: frame_names(0, 2) gives frame-00000.png, frame-00001.png and
    // frame-00002.png. The width in digits is handed to the format through its asterisk.
    static std::set<std::string> frame_names(int first, int last, int digits = 5) {
        std::set<std::string> n;
        for (int f = first; f <= last; ++f) {
            char b[32];
            std::snprintf(b, sizeof b, "frame-%0*d.png", digits, f);
            n.insert(b);
        }
        return n;
    }

    // Leaves the output folder as it is, so a test can prepare it beforehand or let several runs
    // follow one another in it. It uses EXPECT because ASSERT cannot be used in a function that
    // returns a value; after a failure the caller still gets the output.
    PanelRun expect_run(const Case& c) {
        const PanelRun r = run_panel(c.arguments, kLimits);
        EXPECT_TRUE(r.finished) << c.what << ": still running after " << kRunLimitMs << " ms\n" << r.output;
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.output.substr(0, 2000);
        EXPECT_NE(r.output.find(c.message), std::string::npos)
            << c.what << ": expected '" << c.message << "' in\n" << r.output.substr(0, 2000);
        return r;
    }
    // A failed run leaves no frame, events.log, temporary file or lock.
    void expect_refused(const Case& c, const std::string& out = "out") {
        // Clears the folder first, as the cases of a test share it. A test in which the earlier
        // contents of the folder matter must therefore call expect_run and compare the names
        // itself.
        fs::remove_all(dir_ / fs::u8path(out));
        expect_run(c);
        for (const std::string& name : names(out)) ADD_FAILURE() << c.what << ": left " << name;
    }

    fs::path dir_;
};

TEST_F(RunFaults, PicturesAndSheetsBeyondTheLimitsAreRefused) {
    const std::string frame = write("frame.png", png_of(Picture(1024, 768, 0x336699)));
    // The same file named a hundred times; the sheet takes it as a hundred frames.
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += " " + quoted(frame);
    // The limits are approached from both sides. 32750 is over the limit for one side, while 12000
    // x 12000 respects it and fails by its total: 144 million pixels take more than 256 MiB even
    // at two bytes each.
    write("wide.png", png_header_only(32750, 1));
    write("tall.png", png_header_only(1, 65491));
    write("huge.png", png_header_only(12000, 12000));
    write("none.png", png_header_only(0, 5));
    // Exactly at the limit of 16384 pixels a side. These two are complete pictures, since they
    // pass the check on a single picture and are refused for what becomes of them: scaled by 2, or
    // placed together in one sheet.
    write("edge_wide.png", png_of(Picture(16384, 1)));
    write("edge_tall.png", png_of(Picture(1, 16384)));
    write("text.png", "pitch,bank\n1,2\n");
    const std::string good = png_of(Picture(40, 30, 0x808080));
    // Takes away the closing IEND chunk, which is 12 bytes long, and the 8 bytes before it. The
    // header stays whole, so the size is accepted and the damage shows later.
    write("damaged.png", good.substr(0, good.size() - 20));
    // A folder with the name of a picture: it exists, so it must not be reported as missing.
    fs::create_directories(dir_ / "folder.png");
    const std::string sheet = "sheet " + quoted(path("out/sheet.png"));
    // The expected sheet sizes fit cells as large as the widest and the tallest frame, a margin of
    // 12 around them and 22 more for each row. A hundred frames in 5 columns and 20 rows give 5 x
    // 1024 + 6 x 12 = 5192 by 20 x (768 + 22) + 21 x 12 = 16052. Two edge pictures give 2 x 16384
    // + 3 x 12 = 32804 by 16384 + 22 + 2 x 12 = 16430.
    const Case cases[] = {
        {"32750 x 1 and 1 x 65491", sheet + " " + quoted(path("wide.png")) + " " + quoted(path("tall.png")) + " --scale 1",
         kExitError, "wide.png: a picture of 32750 x 1 pixels is beyond the limit of 16384 pixels a side"},
        {"12000 x 12000", sheet + " " + quoted(path("huge.png")), kExitError,
         "huge.png: a picture of 12000 x 12000 pixels is beyond the limit of 256 MiB"},
        {"no pixels", sheet + " " + quoted(path("none.png")), kExitError, "none.png: a PNG picture of no pixels"},
        {"scaled beyond a side", sheet + " " + quoted(path("edge_wide.png")) + " --scale 2", kExitError,
         "scaled by 2, a picture of 32768 x 2 pixels is beyond the limit of 16384 pixels a side"},
        {"two edge pictures in a row", sheet + " " + quoted(path("edge_wide.png")) + " " + quoted(path("edge_tall.png")) +
                                           " --scale 1",
         kExitError, "the sheet of 2 frames in 2 columns: a picture of 32804 x 16430 pixels is beyond the limit of 16384"},
        {"100 frames at full size", sheet + hundred + " --scale 1", kExitError,
         "the sheet of 100 frames in 5 columns: a picture of 5192 x 16052 pixels is beyond the limit of 256 MiB"},
        {"not a PNG", sheet + " " + quoted(path("text.png")), kExitError, "text.png: not a PNG picture"},
        {"damaged PNG", sheet + " " + quoted(path("damaged.png")), kExitError, "damaged.png: a damaged PNG picture"},
        {"a folder", sheet + " " + quoted(path("folder.png")), kExitError, "folder.png: cannot be read"},
        {"missing", sheet + " " + quoted(path("missing.png")), kExitError, "missing.png: no such file"},
    };
    for (const Case& c : cases) expect_refused(c);
    // Within the limits, the same pictures make a sheet.
    expect_run({"a sheet within the limits", sheet + " " + quoted(frame) + " " + quoted(path("edge_tall.png")) + " --scale 0.25",
                0, "wrote"});
    // The last refused case began by clearing the folder, so the sheet must be the one thing in
    // it, with no temporary file beside it.
    EXPECT_EQ(names(), std::set<std::string>{"sheet.png"});
}

TEST_F(RunFaults, TwoRunsIntoOneFolder) {
    // 400 frames keep the first run busy long enough for the second to find it at work in most
    // tries; the checks below allow for the other outcome too.
    write("long.csv", rows(400));
    PanelRun runs[2];
    // Each thread stores its result in its own element, and neither result is read before the
    // join.
    std::thread second([&] { runs[1] = run_panel(render(hostile("sound"), "long.csv"), kLimits); });
    runs[0] = run_panel(render(hostile("sound"), "long.csv"), kLimits);
    second.join();
    // Either run may win. If both failed this picks the second, and the ASSERT below stops the
    // test with both outputs; if both succeeded it picks the first, and the check on the loser's
    // exit code fails.
    const int winner = runs[0].code == 0 ? 0 : 1;
    ASSERT_EQ(runs[winner].code, 0) << runs[0].output << runs[1].output;
    EXPECT_NE(runs[winner].output.find("wrote 400 frames"), std::string::npos) << runs[winner].output;
    // The other found the folder held, or (if it came late) holding the first one's frames.
    const PanelRun& loser = runs[1 - winner];
    EXPECT_EQ(loser.code, kExitError) << loser.output;
    EXPECT_TRUE(loser.output.find("is in use by another panel run") != std::string::npos ||
                loser.output.find("holds the output of another run") != std::string::npos)
        << loser.output;
    // The comparison is exact, so it also shows that neither run left a lock or a temporary file.
    std::set<std::string> expected = frame_names(0, 399);
    expected.insert("events.log");
    EXPECT_EQ(names(), expected);
    // Every frame is one whole picture: it ends with its IEND chunk.
    for (const std::string& name : frame_names(0, 399)) {
        std::ifstream in(dir_ / "out" / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Keeps bytes.size() - 8 below from wrapping round on a file that is too short.
        ASSERT_GT(bytes.size(), 12u) << name;
        // The IEND chunk is 12 bytes: length, type and CRC of 4 each. Its type therefore starts 8
        // bytes before the end of a whole file. Had a shorter picture been written over a longer
        // one, old bytes would follow and something else would stand there.
        EXPECT_EQ(bytes.compare(bytes.size() - 8, 4, "IEND"), 0) << name << " has bytes after its end";
    }
}

TEST_F(RunFaults, TheFolderLock) {
    fs::create_directories(dir_ / "out");
    // The same file stands for two states below: held, while a handle to it is open, and left
    // behind, once the handle is closed and the file remains.
    const std::wstring lock = (dir_ / "out" / ".panel-lock").wstring();
    {
        // Held as a running panel holds it.
        HANDLE held = CreateFileW(lock.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        // The handle was opened with share mode 0, so no other process can open the file while it
        // lives. If it could not be made, the rest of the test would prove nothing.
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        // The number comes back in the message of the second run, which shows that it is read from
        // the file. The array ends in a zero byte, which the size minus one leaves out.
        const char holder[] = "panel run 4711\n";
        DWORD written = 0;
        WriteFile(held, holder, sizeof holder - 1, &written, nullptr);
        expect_run({"a folder another run holds", render(hostile("sound")), kExitError,
                    "is in use by another panel run"});
        // A refused run must not remove a lock that belongs to another, nor add anything beside
        // it.
        EXPECT_EQ(names(), std::set<std::string>{".panel-lock"});
        // Closing the handle does not delete the file. What remains is what a run that was killed
        // leaves: a lock that nobody holds.
        CloseHandle(held);
    }
    // Left behind by a run that ended: taken over, said, and gone after the run.
    const PanelRun r = expect_run({"a lock left behind", render(hostile("sound")), 0, "wrote 3 frames"});
    EXPECT_NE(r.output.find(".panel-lock, left by panel run 4711, which ended without removing it"), std::string::npos)
        << r.output;
    std::set<std::string> expected = frame_names(0, 2);
    expected.insert("events.log");
    EXPECT_EQ(names(), expected);
}

TEST_F(RunFaults, AnEarlierRunsOutputNeedsForce) {
    write("long.csv", rows(19));
    expect_run({"first run", render(hostile("sound"), "long.csv"), 0, "wrote 19 frames"});
    // Two files that are not output of a run, the second with a name close to those the program
    // uses itself. Both must survive the refusal and also --force.
    write("out/notes.txt", "mine");
    write("out/.panel-write-test", "mine too");
    // Goes through expect_run because expect_refused would delete the very folder this case is
    // about. The 5 frames asked for would replace part of the 19, and the refusal has to name all
    // that is there.
    expect_run({"frames 0-4 over 19 frames", render(hostile("sound"), "long.csv") + " --frames 0-4", kExitError,
                "holds the output of another run: 19 frames (frame-00000.png to frame-00018.png), events.log; give "
                "--force"});
    std::set<std::string> earlier = frame_names(0, 18);
    earlier.insert({"events.log", "notes.txt", ".panel-write-test"});
    EXPECT_EQ(names(), earlier) << "a refused run changes nothing";

    // A temporary file of a run that was killed counts too.
    write("out/frame-00007.png.panel-4711.part", "half");
    const PanelRun forced = expect_run(
        {"--force", render(hostile("sound"), "long.csv") + " --frames 0-4 --force", 0, "wrote 5 frames"});
    EXPECT_NE(forced.output.find("removed the output of an earlier run"), std::string::npos) << forced.output;
    // Frames 5 to 18 must be gone although the new run writes no such numbers; otherwise the
    // folder would mix the pictures of two runs. The half-written temporary file must be gone as
    // well.
    std::set<std::string> now = frame_names(0, 4);
    now.insert({"events.log", "notes.txt", ".panel-write-test"});
    EXPECT_EQ(names(), now) << "--force removes frames, events.log and temporary files, nothing else";
}

// A process that has ended; its handle is held, so that no new process takes its number.
class EndedProcess {
public:
    // Starts the program with --help, waits for its end and keeps the process handle. If it cannot
    // be started the handle stays null, which ok() reports.
    EndedProcess() {
        // CreateProcessW may write into its command line, so it needs a buffer of its own and not
        // a literal. The path is quoted because no separate program name is given and the path may
        // hold spaces.
        std::wstring command = L"\"" + fs::u8path(PANEL_EXE).wstring() + L"\" --help";
        STARTUPINFOW start{};
        start.cb = sizeof start;
        start.dwFlags = STARTF_USESTDHANDLES;  // none: its help goes nowhere
        PROCESS_INFORMATION p{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &p)) return;
        CloseHandle(p.hThread);
        WaitForSingleObject(p.hProcess, kRunLimitMs);
        // Windows does not give a process number to another process while a handle to the old one
        // is open. This handle is what makes id() the number of a process that surely no longer
        // runs.
        handle_ = p.hProcess;
        id_ = p.dwProcessId;
    }
    // Gives the number free again, so the object has to live as long as a test relies on it.
    ~EndedProcess() {
        if (handle_) CloseHandle(handle_);
    }
    std::string id() const { return std::to_string(id_); }
    bool ok() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// A run that died without a word (its window's X connection killed, the
// process terminated) leaves its temporary files: the next run into the
// folder removes those of a process that no longer runs, and says so.
TEST_F(RunFaults, TemporaryFilesOfARunThatDied) {
    // Declared first and kept to the end of the test, so its number stays unused during the run
    // below.
    const EndedProcess ended;
    ASSERT_TRUE(ended.ok());
    // A temporary file bears the name of the frame it is to become, then the number of the process
    // that writes it, then ".part". The number is what lets a later run tell a dead owner from a
    // living one.
    write("out/frame-00000.png.panel-" + ended.id() + ".part", "half");
    write("out/frame-00001.png.panel-" + ended.id() + ".part", "half");
    const PanelRun r = expect_run({"temporary files of a process that ended", render(hostile("sound")), 0, "wrote 3 frames"});
    EXPECT_NE(r.output.find("removed 2 temporary files from " + path("out") + " left by panel run " + ended.id() +
                            ", which ended without finishing"),
              std::string::npos)
        << r.output;
    std::set<std::string> expected = frame_names(0, 2);
    expected.insert("events.log");
    EXPECT_EQ(names(), expected);

    // One of a process that runs (this test) may be of a run still going: refused as before.
    fs::remove_all(dir_ / "out");
    // This test's own number is the simplest one that is certain to belong to a running process,
    // whatever program that is.
    const std::string running = "frame-00000.png.panel-" + std::to_string(GetCurrentProcessId()) + ".part";
    write("out/" + running, "half");
    expect_run({"a temporary file of a process that runs", render(hostile("sound")), kExitError,
                "holds the output of another run: 1 temporary file of a run that was stopped (" + running + ")"});
    // The file must still be there: it may be removed only when its owner is known to have ended.
    EXPECT_EQ(names(), std::set<std::string>{running});
}

// Out of memory while loading a panel's gauges: the message names the gauge it was loading.
TEST_F(RunFaults, OutOfMemoryNamesTheGaugeBeingLoaded) {
    // One window with 500 copies of a 1024 x 768 gauge, meant to need more memory than a 32-bit
    // process can have.
    std::string cfg = "[Window Titles]\nWindow00=HUD\n[Window00]\nsize_mm=1024\nvisible=1\n";
    for (int g = 0; g < 500; ++g) {
        char line[64];
        // The field %02d pads to two digits and grows beyond them: gauge00, then gauge99, gauge100
        // and on to gauge499.
        std::snprintf(line, sizeof line, "gauge%02d=qelmora!qelmor, 0, 0, 1024, 768\n", g);
        cfg += line;
    }
    write("panel.cfg", cfg);
    const PanelRun r = expect_run({"500 HUD gauges", "info --panel " + quoted(path("panel.cfg")) + " --gauges " +
                                                          quoted(fs::path(fs::u8path(QELMORA_GAU)).parent_path().u8string()),
                                   kExitError, "panel: error: out of memory: loading gauge "});
    // The message is checked in two parts, because the number between them, that of the gauge at
    // which memory ran out, depends on the machine and is left open.
    const std::string tail = " of 500 of [Window00] (qelmora) of " + path("panel.cfg") +
                             " is too large for the memory a 32-bit program can have";
    EXPECT_NE(r.output.find(tail), std::string::npos) << r.output;
}

TEST_F(RunFaults, ModuleCallsThatNeverReturn) {
    // Ten rows, frames 0 to 9, so that the frames named below (3 and 4) are reached. The frames
    // before them are done by the time the call hangs, and expect_refused checks that none of them
    // stays in the folder.
    write("long.csv", rows(10));
    write("panel.cfg", "[Window Titles]\nWindow00=Spinning\n[Window00]\nsize_mm=100\n"
                       "gauge00=hostile_spins_in_text!hostile, 0, 0\n");
    write("panel-load.cfg", "[Window Titles]\nWindow00=Spinning\n[Window00]\nsize_mm=100\n"
                            "gauge00=hostile_spins_on_load!hostile, 0, 0\n");
    // The folder given to --gauges is where the names in panel.cfg are looked up:
    // hostile_spins_in_text there is the module the next case loads directly.
    const std::string panel = "render --panel " + quoted(path("panel.cfg")) + " --gauges " + quoted(HOSTILE_DIR) +
                              " --flight " + quoted(path("long.csv")) + " --out " + quoted(path("out"));
    // The limit in a message is the one in force: --timeout 1 gives 1.0 seconds, 1.5 gives 1.5,
    // and no option gives 5.0. In the cases that hang while loading, the entry routine is allowed
    // 6.0 seconds although --timeout says 0.5. All these limits must stay well below kRunLimitMs,
    // or the test would stop the run before the program does.
    const Case cases[] = {
        {"a gauge of a panel", panel + " --timeout 1", kExitModuleFault,
         "panel: fault: frame 4: element 2 (String): its value callback 0 did not return within 1.0 seconds"},
        {"text callback", render(hostile("spins_in_text"), "long.csv") + " --timeout 1", kExitModuleFault,
         "panel: fault: frame 4: element 2 (String): its value callback 0 did not return within 1.0 seconds"},
        {"standard routine 5", render(hostile("spins_in_routine"), "long.csv") + " --timeout 1.5", kExitModuleFault,
         "panel: fault: frame 3: standard routine 5 did not return within 1.5 seconds"},
        {"entry routine", render(hostile("spins_on_load"), "long.csv") + " --timeout 0.5", kExitModuleFault,
         "panel: fault: entry routine (DllMain, while loading) did not return within 6.0 seconds"},
        {"info of a module that spins while it loads", "info " + quoted(hostile("spins_on_load")) + " --timeout 0.5",
         kExitModuleFault, "panel: fault: entry routine (DllMain, while loading) did not return within 6.0 seconds"},
        {"info --panel of a gauge that spins while it loads", "info --panel " + quoted(path("panel-load.cfg")) +
                                                                  " --gauges " + quoted(HOSTILE_DIR) + " --timeout 0.5",
         kExitModuleFault, "panel: fault: entry routine (DllMain, while loading) did not return within 6.0 seconds"},
        {"the default limit", render(hostile("spins_in_text"), "long.csv"), kExitModuleFault,
         "its value callback 0 did not return within 5.0 seconds"},
    };
    for (const Case& c : cases) expect_refused(c);
}

TEST_F(RunFaults, NamesOutsideTheAnsiCodePageAndDeviceNames) {
    const std::string sound = hostile("sound");
    // The folder name cannot be written in a Western code page and the accents can, so the two
    // kinds of loss are both covered.
    write(u8"日本/flight ünï.csv", rows(3));
    const std::string japanese = "render " + quoted(sound) + " --flight " + quoted(path(u8"日本/flight ünï.csv"));
    // Neither level below "out" exists yet; the run has to create both under their right names.
    expect_run({"flight and folder outside the code page", japanese + " --out " + quoted(path(u8"out/é/日本")), 0,
                "wrote 3 frames"});
    std::set<std::string> expected = frame_names(0, 2);
    expected.insert("events.log");
    EXPECT_EQ(names(u8"out/é/日本"), expected);

    // The cases show how the rule works: the extension does not count, nor does letter case or a
    // space before the dot ("Lpt9 .txt" is LPT9), and a device name in the middle of a path counts
    // too ("aux/frames"). Flight, module, output folder and sheet picture are all held to it. The
    // files need not exist, as the name alone decides.
    const Case cases[] = {
        {"aux.csv", render(sound, "aux.csv"), kExitError, "'aux.csv' is a Windows device name (AUX), not a file"},
        {"com1.csv", render(sound, "com1.csv"), kExitError, "'com1.csv' is a Windows device name (COM1)"},
        {"con.csv", render(sound, "con.csv"), kExitError, "'con.csv' is a Windows device name (CON)"},
        {"Lpt9 .txt", render(sound, "Lpt9 .txt"), kExitError, "is a Windows device name (LPT9)"},
        {"out nul", render(sound, "flight.csv", "nul"), kExitError, "'nul' is a Windows device name (NUL)"},
        {"out inside aux", render(sound, "flight.csv", "aux/frames"), kExitError, "'aux' is a Windows device name"},
        {"device module", "render " + quoted(path("prn.gau")) + " --flight " + quoted(path("flight.csv")) + " --out " +
                              quoted(path("out")),
         kExitError, "'prn.gau' is a Windows device name (PRN)"},
        {"sheet of con", "sheet " + quoted(path("out/s.png")) + " " + quoted(path("con.png")), kExitError,
         "'con.png' is a Windows device name"},
    };
    for (const Case& c : cases) expect_refused(c);
    EXPECT_FALSE(fs::exists(dir_ / "aux")) << "no folder made for a refused run";
}

// A 24-bit BMP file of one colour.
std::string bmp_of(int w, int h, uint32_t colour) {
    // Rows of a BMP are padded to a multiple of 4 bytes. For a width of 50 that is 150 bytes of
    // colour, rounded up to 152.
    const int stride = (w * 3 + 3) / 4 * 4;
    // 54 bytes of headers (14 for the file, 40 for the picture) and then the rows. Everything
    // starts as zero, which leaves the compression field at 0, meaning none, and the padding
    // clear.
    std::string b(54 + static_cast<size_t>(stride) * h, '\0');
    // Stores the low byte first, as BMP demands whatever machine the test runs on.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    // The offset of the pixels, right behind the two headers. The next line sets the size of the
    // second header, the width and the height. A positive height means the rows run from the
    // bottom up, which makes no difference in a picture of one colour.
    put32(10, 54);
    put32(14, 40), put32(18, static_cast<uint32_t>(w)), put32(22, static_cast<uint32_t>(h));
    // One plane and 24 bits a pixel. Both are 16-bit fields with small values, so setting their
    // low bytes is enough.
    b[26] = 1, b[28] = 24;
    // The low byte goes first, so 0x336699 is stored as 99 66 33: blue, green, red, the order of a
    // 24-bit BMP.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) b[54 + y * stride + x * 3 + c] = static_cast<char>(colour >> (8 * c));
    return b;
}

// Three points ten seconds apart, each 0.001 degrees further north and 5 metres higher than the
// one before: a plausible slow climb that the import can accept.
const char kThreePointTrack[] =
    "<gpx version=\"1.1\"><trk><trkseg>"
    "<trkpt lat=\"47\" lon=\"8\"><ele>500</ele><time>2024-05-01T10:00:00Z</time></trkpt>"
    "<trkpt lat=\"47.001\" lon=\"8\"><ele>505</ele><time>2024-05-01T10:00:10Z</time></trkpt>"
    "<trkpt lat=\"47.002\" lon=\"8\"><ele>510</ele><time>2024-05-01T10:00:20Z</time></trkpt>"
    "</trkseg></trk></gpx>\n";

TEST_F(RunFaults, EveryCommandTakesNamesInAnyScript) {
    fs::create_directories(dir_ / fs::u8path(u8"gauges-é"));
    // The sound module is copied so that the gauge folder itself has a name with an accent.
    fs::copy_file(hostile("sound"), dir_ / fs::u8path(u8"gauges-é/hostile_sound.gau"));
    write(u8"panel-é/fond-é.bmp", bmp_of(50, 40, 0x336699));
    // The background is given by its bare name and lies beside panel.cfg, so two names are tested:
    // that of the folder in the command line and that of the picture inside the file.
    const std::string cfg = write(u8"panel-é/panel.cfg",
                                  u8"[Window Titles]\nWindow00=Fond\n[Window00]\nfile=fond-é.bmp\nsize_mm=50\nvisible=1\n"
                                  "gauge00=hostile_sound!hostile, 0, 0\n");
    write(u8"track-日本.gpx", kThreePointTrack);
    const std::string panel = quoted(cfg) + " --gauges " + quoted(path(u8"gauges-é"));
    // The order matters: the sheet at the end is made from a frame that render --panel has
    // written. With --panel the frames go into a folder for each window, here window-00.
    const Case cases[] = {
        {"info --panel", "info --panel " + panel, 0, u8"fond-é.bmp"},
        {"render --panel", "render --panel " + panel + " --flight " + quoted(path("flight.csv")) + " --out " +
                               quoted(path(u8"out-é")),
         0, "wrote 3 frames of window-00"},
        {"plot", "plot " + quoted(path("flight.csv")) + " --out " + quoted(path(u8"plots-é/p.png")), 0, "wrote"},
        {"import", "import " + quoted(path(u8"track-日本.gpx")) + " --out " + quoted(path(u8"new-日本/a.csv")), 0, "wrote"},
        {"sheet", "sheet " + quoted(path(u8"sheet-é/s.png")) + " " + quoted(path(u8"out-é/window-00/frame-00000.png")),
         0, "wrote"},
    };
    // Uses expect_run, which clears nothing, so the output of the earlier commands is still there
    // for the later ones and for the checks below.
    for (const Case& c : cases) expect_run(c);
    std::set<std::string> frames = frame_names(0, 2);
    // An exact match: in a panel run the window's own folder holds the frames and no events.log.
    EXPECT_EQ(names(u8"out-é/window-00"), frames);
    EXPECT_EQ(names(u8"plots-é"), std::set<std::string>{"p.png"});
    EXPECT_EQ(names(u8"new-日本"), std::set<std::string>{"a.csv"});
    EXPECT_EQ(names(u8"sheet-é"), std::set<std::string>{"s.png"});
    // No name made twice, once garbled (plots-Ã©: UTF-8 read in the ANSI code page).
    EXPECT_EQ(names("."), (std::set<std::string>{"flight.csv", u8"gauges-é", u8"new-日本", u8"out-é", u8"panel-é",
                                                 u8"plots-é", u8"sheet-é", u8"track-日本.gpx"}));
}

TEST_F(RunFaults, FilesReadWholeHaveALimitOfTheirKind) {
    // 1.5 GB, sparse: each is refused by its size, before anything is read.
    auto large = [&](const std::string& name) {
        // Creates an empty file, which is then lengthened without writing any data.
        const std::string file = write(name, "");
        HANDLE h = CreateFileW(fs::u8path(file).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        LARGE_INTEGER size;
        // 1536 times 2 to the power 20 bytes is 1536 MiB, the figure the messages repeat. It is
        // three times the largest of the limits below (512 MiB), so one size serves for all kinds
        // of file.
        size.QuadPart = 1536ll << 20;
        // SetEndOfFile puts the end of the file where the file pointer stands, so the pointer has
        // to be moved first.
        EXPECT_TRUE(SetFilePointerEx(h, size, nullptr, FILE_BEGIN) && SetEndOfFile(h)) << name;
        CloseHandle(h);
        return quoted(file);
    };
    const std::string cfg = large("panel.cfg"), gau = large("big.gau"), gpx = large("big.gpx"), log = large("events.log"),
                      png = large("big.png"), bmp = large("big.bmp");
    // A sound panel.cfg whose background is the oversized picture beside it, so the refusal comes
    // from a file that the command line does not name.
    write("background.cfg", "[Window Titles]\nWindow00=A\n[Window00]\nfile=big.bmp\nsize_mm=50\n"
                            "gauge00=hostile_sound!hostile, 0, 0\n");
    const std::string flight = quoted(path("flight.csv"));
    // Each command gets one oversized file, and whatever else it is given is of normal size, so
    // the message must name the large file, its kind and the limit of that kind.
    const Case cases[] = {
        {"panel.cfg", "info --panel " + cfg, kExitError, "panel.cfg: 1536 MiB, more than a panel.cfg may have (16 MiB)"},
        {"module", "info " + gau, kExitError, "big.gau: 1536 MiB, more than a gauge module may have (256 MiB)"},
        {"track", "import " + gpx + " --out " + quoted(path("out/a.csv")), kExitError,
         "big.gpx: 1536 MiB, more than a GPX or IGC track may have (256 MiB)"},
        {"events.log", "plot " + flight + " --events " + log + " --out " + quoted(path("out/p.png")), kExitError,
         "events.log: 1536 MiB, more than an events.log may have (256 MiB)"},
        {"PNG", "sheet " + quoted(path("out/s.png")) + " " + png, kExitError,
         "big.png: 1536 MiB, more than a picture may have (512 MiB)"},
        {"background", "info --panel " + quoted(path("background.cfg")) + " --gauges " + quoted(HOSTILE_DIR), kExitError,
         "big.bmp: 1536 MiB, more than a picture may have (512 MiB)"},
    };
    for (const Case& c : cases) expect_refused(c);
}

TEST_F(RunFaults, SheetLabelsInAnyScript) {
    const std::string frame = write("f.png", png_of(Picture(64, 32, 0x202020)));
    // Makes a sheet with the given label and returns its pixels. The frame, the scale and the
    // output file are the same each time, so two results can differ by the label alone. A failure
    // inside is recorded, and the comparison then goes on with whatever was read.
    auto label_pixels = [&](const std::string& label) {
        const PanelRun r = run_panel("sheet " + quoted(path("sheet.png")) + " " + quoted(frame) + " --scale 1 --labels " +
                                     quoted(label), kLimits);
        EXPECT_EQ(r.code, 0) << r.output;
        Picture p;
        std::string error;
        EXPECT_TRUE(read_png(path("sheet.png"), &p, &error)) << error;
        return p.pixels;
    };
    const auto plain = label_pixels("uni");
    const auto accented = label_pixels(u8"ünï");
    const auto mangled = label_pixels(u8"Ã¼nÃ¯");  // what UTF-8 bytes drawn as ANSI look like
    EXPECT_NE(plain, accented) << "the accents are drawn";
    EXPECT_NE(accented, mangled) << "the label is drawn as its characters, not its bytes";
}

TEST_F(RunFaults, OptionsGivenTwiceOrOutOfRange) {
    // A complete and valid command that already has an --out, so each case becomes wrong through
    // what it appends. For the repeated --out one more is enough.
    const std::string base = render(hostile("sound"));
    // 2147483648 is one more than the largest signed 32-bit number, and 99999999999 does not fit
    // in 32 bits at all: neither may wrap round to a number that would pass. The pictures a.png
    // and b.png do not exist, so the repeated --scale has to be noticed before any file is opened.
    const Case cases[] = {
        {"--threads 400", base + " --threads 400", kExitUsage, "--threads needs a whole number from 1 to 64"},
        {"--threads 0", base + " --threads 0", kExitUsage, "--threads needs a whole number from 1 to 64"},
        {"--out twice", base + " --out " + quoted(path("other")), kExitUsage, "--out is given twice"},
        {"--every twice", base + " --every 2 --every 3", kExitUsage, "--every is given twice"},
        {"--scene twice", base + " --scene --scene", kExitUsage, "--scene is given twice"},
        {"--frames past 32 bits", base + " --frames 0-99999999999", kExitUsage, "--frames needs A-B"},
        {"--every past 32 bits", base + " --every 2147483648", kExitUsage,
         "--every needs a whole number from 1 to 2147483647"},
        {"--timeout negative", base + " --timeout -1", kExitUsage, "--timeout needs seconds"},
        {"sheet --scale twice", "sheet a.png b.png --scale 1 --scale 2", kExitUsage, "--scale is given twice"},
    };
    for (const Case& c : cases) expect_refused(c);
    // The value counts and not the number of digits: these read as --every 1 and --frames 0-2,
    // which take all three rows of the flight.
    expect_run({"ten digits with leading zeros", base + " --every 0000000001 --frames 00000000000-0000000002", 0,
                "wrote 3 frames"});
}

TEST_F(RunFaults, FrameNamesSortInFrameOrderPastNinetyNineThousand) {
    std::string flight = "pitch\n";
    // The loop includes 100000, so there are 100001 rows and the last frame is the first whose
    // number has six digits.
    for (int r = 0; r <= 100000; ++r) flight += "1\n";
    write("long.csv", flight);
    expect_run({"frames 99998-100000", render(hostile("sound"), "long.csv") + " --frames 99998-100000", 0,
                "wrote 3 frames to"});
    // All three names have six digits, from frame-099998.png to frame-100000.png. With five for
    // the smaller numbers, frame-100000.png would sort before frame-99998.png, since 1 comes
    // before 9.
    std::set<std::string> expected = frame_names(99998, 100000, 6);
    expected.insert("events.log");
    EXPECT_EQ(names(), expected);
}

}  // namespace
