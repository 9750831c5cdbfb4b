// output_files_test.cpp - the panel's output files under faults: a commit that
// fails half-way keeps nothing, temporary and probe files are only ever
// created (a planted file or link at their name is neither written through
// nor removed), device names are refused, and picture sizes cannot wrap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "panel/drawing/contact_sheet.h"
#include "panel/drawing/file_io.h"
#include "panel/drawing/frame_pool.h"
#include "panel/drawing/output_files.h"

namespace fs = std::filesystem;

namespace {

// Runs the panel's file-writing code against real folders and checks what is left on disk after
// success, failure and name clashes. The fixture supplies an empty scratch folder, and its helpers
// plant files there, read them back and list the names. The batch tests add files, place them and
// then keep them or not, inside inner blocks, so that destructors run before the folder is listed
// again. The folder tests treat a claim on an output folder the same way. Device names and picture
// sizes are checked without the fixture, and the last test drives batches and a worker pool
// together.
class OutputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes that run at the same time apart. Tests within
        // one process share this path, so they must run one after another.
        dir_ = fs::temp_directory_path() / ("panel-output-files-" + std::to_string(process_number()));
        // A process that died before TearDown may have left a folder here, and process numbers are
        // reused. Removing a path that does not exist is not an error.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the path is returned. Binary mode keeps line ends as given.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return path(name);
    }
    std::string read(const std::string& name) const {
        // A missing file reads as an empty string, so a comparison with the expected text fails
        // instead of throwing.
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::set<std::string> names() const {
        std::set<std::string> n;
        // Not recursive: a subfolder counts as one name and its contents do not appear. Links are
        // listed by their own name, dangling ones too.
        for (const auto& e : fs::directory_iterator(dir_)) n.insert(e.path().filename().string());
        return n;
    }

    fs::path dir_;
};

TEST_F(OutputFiles, ACommitThatFailsKeepsNothing) {
    fs::create_directories(dir_ / "frame-00002.png");  // in the way of the third frame
    std::string error;
    {
        OutputBatch batch;
        // Adding succeeds for all four frames, even 00002, whose name a folder holds; the clash
        // only shows in place().
        for (int f = 0; f < 4; ++f)
            ASSERT_TRUE(batch.add_png(path("frame-0000" + std::to_string(f) + ".png"), Picture(4, 3, 0x123456), &error))
                << error;
        ASSERT_TRUE(batch.add_text(path("events.log"), "frame 1: event\n", &error)) << error;
        EXPECT_FALSE(batch.place(&error));
        EXPECT_NE(error.find("frame-00002.png: something of that name is in the way; no file of the run is kept"),
                  std::string::npos)
            << error;
        // Checked while the batch is still alive, so place() itself must have cleaned up,
        // including what was added for frame 00003 and the log.
        EXPECT_EQ(names(), std::set<std::string>{"frame-00002.png"}) << "the two frames placed before are removed";
    }
    EXPECT_EQ(names(), std::set<std::string>{"frame-00002.png"});
}

TEST_F(OutputFiles, PlacedFilesStayOnlyWhenKept) {
    std::string error;
    {
        OutputBatch batch;
        ASSERT_TRUE(batch.add_text(path("events.log"), "x", &error));
        ASSERT_TRUE(batch.place(&error)) << error;
        // Only the final name is there: placing leaves no temporary file behind.
        EXPECT_EQ(names(), std::set<std::string>{"events.log"});
    }
    EXPECT_TRUE(names().empty()) << "a batch that ends unkept (a later step failed) takes its files with it";
    {
        OutputBatch batch;
        ASSERT_TRUE(batch.add_text(path("events.log"), "x", &error));
        ASSERT_TRUE(batch.place(&error)) << error;
        batch.keep();
    }
    EXPECT_EQ(names(), std::set<std::string>{"events.log"});
    {
        // commit() is done at once, and takes the place of a file of the name.
        OutputBatch batch;
        // The kept events.log from the block above still exists, so this covers replacement, and
        // commit() needs no keep() after it.
        ASSERT_TRUE(batch.add_text(path("events.log"), "new", &error));
        ASSERT_TRUE(batch.commit(&error)) << error;
    }
    EXPECT_EQ(read("events.log"), "new");
}

TEST_F(OutputFiles, ATakenTemporaryNameIsNeitherWrittenNorRemoved) {
    const std::string victim = write("victim.txt", "precious");
    // The clash can be staged because temp_name() gives the same name for the same target each
    // time within this process.
    const std::string target = path("frame-00000.png");
    std::set<std::string> planted = {"victim.txt"};
#if !defined(_WIN32)
    // A link to the victim at the temporary name, and a dangling one for the sheet.
    fs::create_symlink(victim, temp_name(target));
    // Opening a dangling link in a way that follows it would create its target, which is why
    // "nowhere" must not exist afterwards.
    fs::create_symlink(path("nowhere"), temp_name(path("sheet.png")));
    planted.insert({fs::path(temp_name(target)).filename().string(), fs::path(temp_name(path("sheet.png"))).filename().string()});
#else
    write(fs::path(temp_name(target)).filename().string(), "someone's");
    write(fs::path(temp_name(path("sheet.png"))).filename().string(), "someone's");
    planted.insert({fs::path(temp_name(target)).filename().string(), fs::path(temp_name(path("sheet.png"))).filename().string()});
#endif
    std::string error;
    OutputBatch batch;
    // The taken name is reported when the file is added, before any place().
    EXPECT_FALSE(batch.add_png(target, Picture(2, 2), &error));
    EXPECT_NE(error.find("is taken"), std::string::npos) << error;
    EXPECT_FALSE(write_png(path("sheet.png"), Picture(2, 2), &error));
    EXPECT_EQ(read("victim.txt"), "precious");
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
    EXPECT_EQ(names(), planted) << "nothing of ours is left, nothing of theirs is gone";
}

TEST_F(OutputFiles, TheWriteProbeIsTheRunsOwn) {
    write(".panel-write-test", "mine");
    write(".panel-probe-" + std::to_string(process_number()), "mine too");
    std::string error;
    EXPECT_TRUE(prepare_output_dir(path("sub/folder"), &error)) << error;
    EXPECT_TRUE(prepare_output_dir(dir_.string(), &error)) << error;
    EXPECT_EQ(read(".panel-write-test"), "mine");
    EXPECT_EQ(read(".panel-probe-" + std::to_string(process_number())), "mine too");
    EXPECT_EQ(names(), (std::set<std::string>{".panel-write-test", ".panel-probe-" + std::to_string(process_number()), "sub"}));
}

TEST_F(OutputFiles, AFolderOfAnotherRun) {
    write("frame-00000.png", "old");
    write("frame-00001.png.panel-99.part", "half");
    write("frame-notes.png", "a picture of the user's");
    std::string error, note;
    {
        OutputFolder folder;
        // Only the numbered frame and the .part file count as output; frame-notes.png has no
        // number and must survive even a forced claim.
        EXPECT_FALSE(folder.claim(dir_.string(), false, &error));
        EXPECT_NE(error.find("holds the output of another run: 1 frame (frame-00000.png), 1 temporary file of a run "
                             "that was stopped (frame-00001.png.panel-99.part); give --force"),
                  std::string::npos)
            << error;
    }
    {
        OutputFolder folder;
        ASSERT_TRUE(folder.claim(dir_.string(), true, &error, &note)) << error;
        EXPECT_NE(note.find("removed the output of an earlier run"), std::string::npos) << note;
        EXPECT_EQ(names(), (std::set<std::string>{"frame-notes.png", ".panel-lock"}));
        OutputFolder second;
        // The lock holds between two objects of one process too, not just between processes.
        EXPECT_FALSE(second.claim(dir_.string(), false, &error));
        EXPECT_NE(error.find("is in use by another panel run"), std::string::npos) << error;
    }
    EXPECT_EQ(names(), std::set<std::string>{"frame-notes.png"}) << "the lock goes with the run";
    {
        OutputFolder folder;
        ASSERT_TRUE(folder.claim(path("new/deeper"), false, &error)) << error;
        EXPECT_TRUE(fs::exists(dir_ / "new/deeper/.panel-lock"));
    }
    // Both levels, "new" and "deeper", were made by the claim, so both go when it ends.
    EXPECT_FALSE(fs::exists(dir_ / "new")) << "a failed run removes the folders it made";
}

#if !defined(_WIN32)
TEST_F(OutputFiles, ForceRemovesNoLinkNorWhatItPointsTo) {
    write("victim.png", "precious");
    fs::create_symlink(path("victim.png"), dir_ / "frame-00001.png");
    std::string error;
    OutputFolder folder;
    EXPECT_FALSE(folder.claim(dir_.string(), true, &error));
    EXPECT_NE(error.find("frame-00001.png is a link, which --force does not follow"), std::string::npos) << error;
    EXPECT_EQ(read("victim.png"), "precious");
    // Listed while the folder object is still alive: a refused claim leaves no lock file.
    EXPECT_EQ(names(), (std::set<std::string>{"victim.png", "frame-00001.png"}));
}
#endif

TEST(DeviceNames, AreRefusedInAnyPartOfAPath) {
    struct Case {
        const char* path;
        bool device;
    } cases[] = {
        {"aux.csv", true},        {"com1.csv", true},     {"CON", true},           {"dir/Nul.txt", true},
        {"lpt9", true},           {"LPT1 .log", true},    {"aux/frames", true},    {"x\\prn\\y.png", true},
        {"conin$", true},         {"\\\\.\\COM3", true},  {"auxiliary.csv", false}, {"com10.csv", false},
        {"com0.csv", false},      {"console/x", false},   {"flight.csv", false},   {"", false},
        {"C:\\nulls\\a", false},  {"my con.csv", false},
    };
    for (const Case& c : cases) {
        std::string error;
        // check_not_device() returns true for an acceptable path, hence the negation. Case, an
        // extension and a space before it do not hide a device name, but the whole name must
        // match: com1 is refused, com10 and com0 pass.
        EXPECT_EQ(!check_not_device(c.path, &error), c.device) << c.path << ": " << error;
        if (c.device) {
            EXPECT_NE(error.find("device"), std::string::npos) << error;
        }
    }
}

TEST(PictureSizes, CannotWrap) {
    std::string why;
    // Exactly at both limits: 16384 x 4096 pixels of 4 bytes is 256 MiB. One more row, tried
    // below, is too much.
    EXPECT_TRUE(picture_size_ok(16384, 4096, &why));
    EXPECT_FALSE(picture_size_ok(16385, 1, &why));
    EXPECT_NE(why.find("beyond the limit of 16384 pixels a side"), std::string::npos) << why;
    EXPECT_FALSE(picture_size_ok(16384, 4097, &why));
    EXPECT_NE(why.find("256 MiB"), std::string::npos) << why;
    // 65536 x 65537 wraps to 65536 in 32 bits: refused, not a small buffer.
    EXPECT_THROW(Picture(65536, 65537), PictureTooLarge);
    EXPECT_THROW(Picture(-1, 5), PictureTooLarge);
    SheetLayout layout;
    // Each picture already has a side past 16384. By the width rule checked below, two cells of
    // 32750 would come to 2 * (32750 + 12) + 12 = 65536.
    EXPECT_FALSE(lay_out_sheet({{32750, 1}, {1, 65491}}, 2, &layout, &why));
    EXPECT_TRUE(lay_out_sheet({{512, 384}, {512, 384}}, 2, &layout, &why)) << why;
    EXPECT_EQ(layout.width, 2 * (512 + 12) + 12);
}

// Render workers write their frames and end with their pool, run after run:
// whatever a worker keeps for itself (PNG buffers, the folder's name) must
// be given back safely as its thread ends. Under Wine a thread-local object
// with a destructor corrupted the heap at thread exit, and a later
// allocation crashed: this test failed three runs in five with such objects.
TEST_F(OutputFiles, WorkersThatWriteFramesEndCleanlyPoolAfterPool) {
    constexpr int kPools = 60, kThreads = 32, kFrames = 64;
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    for (int p = 0; p < kPools; ++p) {
        // Declared outside the pool's block because the workers use it by reference; it must
        // outlive them.
        OutputBatch batch;
        {
            FramePool pool(kThreads, "a frame");
            // Tasks may run after the loop has moved on, so p and f are captured by value.
            for (int f = 0; f < kFrames; ++f)
                pool.push([&, p, f](Picture* scratch) {
                    *scratch = Picture(320 + f, 240, static_cast<uint32_t>(p << 16 | f));
                    // Two folders taken in turn, as a panel's windows are.
                    const std::string name =
                        (f % 2 ? "a/" : "b/") + std::to_string(p) + "-" + std::to_string(f) + ".png";
                    std::string why;
                    // Workers call add_png() on the one batch concurrently, so it must stand that.
                    // A failure goes to the pool, to be checked on the test's own thread.
                    if (!batch.add_png(path(name), *scratch, &why)) pool.fail(why);
                });
            pool.finish();
            ASSERT_EQ(pool.failure(), "") << "pool " << p;
        }
        std::string error;
        ASSERT_TRUE(batch.place(&error)) << error;
        batch.keep();
    }
    size_t files = 0;
    for (const char* folder : {"a", "b"})
        files += static_cast<size_t>(std::distance(fs::directory_iterator(dir_ / folder), fs::directory_iterator()));
    EXPECT_EQ(files, static_cast<size_t>(kPools * kFrames));
    Picture last;
    std::string error;
    // The last frame: f = 63 is odd, so it lies in "a", is 320 + 63 = 383 wide and filled with the
    // one colour 59 << 16 | 63.
    ASSERT_TRUE(read_png(path("a/59-63.png"), &last, &error)) << error;
    EXPECT_EQ(last.width, 383);
    EXPECT_EQ(last.at(3, 3), static_cast<uint32_t>(59 << 16 | 63));
}

}  // namespace
