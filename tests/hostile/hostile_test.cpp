// hostile_test.cpp - panel.exe against hostile input, as a user would run it.
//
// Module files truncated, random or with a section overwritten; small DLLs
// wrong in one way each (hostile_module.cpp); bitmap resources with a wrong
// header, a size that disagrees with their data or too little data; flight
// files with bad numbers, wrong cell counts, unknown names, megabyte lines,
// binary bytes or no rows; output paths that cannot be written. Each run
// must end (it is stopped after kRunLimitMs and fails) with its exit code
// and its message, and leave nothing in the output folder: no frame, no
// events.log, no temporary file. A sound module and flight run first, so
// that the failures are the input's and not the test's.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kRunLimitMs = 120000;
// The expected messages show how the codes divide: 1 goes with a run refused with an error
// message, 3 with a message that starts with "panel: fault:", where the module's own code or data
// broke the run.
constexpr int kExitError = 1;
constexpr int kExitModuleFault = 3;

// A hung run ends its case (finished is false), not the whole test; a
// flood of output is cut at a megabyte.
const PanelLimits kLimits{kRunLimitMs, 1u << 20};

// Maps a short name to a module built beforehand: hostile("no_gauge") gives
// HOSTILE_DIR/hostile_no_gauge.gau. HOSTILE_DIR must be a string literal given by the build.
std::string hostile(const std::string& name) { return std::string(HOSTILE_DIR) + "/hostile_" + name + ".gau"; }

// Reads the file byte for byte. One that cannot be opened gives an empty vector and no error, so a
// caller has to check the size before it uses the bytes.
std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A deterministic byte stream for the random files.
class Lcg {
public:
    // The same seed gives the same bytes on each run of the test. The seed is part of the expected
    // result: with seed 1 the first byte is 0x3C and not 'M' (0x4D), so the file of random bytes
    // surely lacks an MZ header.
    explicit Lcg(uint32_t seed) : state_(seed) {}
    // Unsigned arithmetic wraps at 32 bits, which serves as the generator's modulus. The top eight
    // bits are returned because the low bits of such a generator repeat after a short period. From
    // state 1 the next state is 1664525 + 1013904223 = 1015568748, whose top byte is 60 (0x3C).
    uint8_t byte() { return static_cast<uint8_t>((state_ = state_ * 1664525u + 1013904223u) >> 24); }

private:
    uint32_t state_;
};

// The file range of the named section of a PE image, or {0, 0}.
struct Range {
    // Both are in bytes and count within the file, not within the loaded image. A size of 0 is how
    // a caller learns that the section was not found.
    size_t offset, size;
};
// Follows the headers without checking them against the length of the image, so it must be given a
// whole 32-bit PE file. That is why the test calls it on the intact module and on a full copy of
// it, before the copy is overwritten, and not on a truncated one.
Range section_range(const std::vector<uint8_t>& image, const char* name) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(image.data() + dos->e_lfanew);
    // The section table follows the optional header, whose length stands in the file header; the
    // macro does that sum. The loop below then steps through the table one entry at a time.
    const auto* s = IMAGE_FIRST_SECTION(nt);
    // A section name fills a field of eight bytes and has no terminating zero when it uses all
    // eight, hence the strnlen bounded at 8 before the comparison. The name must match in full:
    // ".text" does not find ".text2".
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++s)
        if (std::string(reinterpret_cast<const char*>(s->Name), strnlen(reinterpret_cast<const char*>(s->Name), 8)) ==
            name)
            return Range{s->PointerToRawData, s->SizeOfRawData};
    return Range{0, 0};
}

// One run of panel.exe and how it must end. The text in what serves to label a failure. The
// message is searched for anywhere in the output, so a case may quote just the stable part of a
// longer line.
struct Case {
    const char* what;
    std::string arguments;
    int code;
    std::string message;  // expected in the output
};

class HostileInput : public ::testing::Test {
protected:
    // Runs before each test, so no test sees the files of another.
    void SetUp() override {
        // The process id keeps two test programs running at once out of each other's folder. A
        // folder left by a killed test whose number has come round again is removed first.
        dir_ = fs::temp_directory_path() / ("panel-hostile-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Two data rows make frames 0 and 1. The sound run's "wrote 2 frames" and the messages
        // that name frame 1 as the last one depend on this count, so a row added here changes what
        // those cases must expect.
        write("flight.csv", "pitch,bank,gps_distance\n1,2,1000\n3,4,0\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before its path goes into a command line. Binary mode keeps "\n" as one byte, and writing a
    // std::string by its length keeps zero bytes in the middle of the text.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return path(name);
    }
    // The counterpart of write() for module images. An empty vector gives a file of no bytes,
    // which is what the empty-file case wants.
    std::string write_bytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path(name);
    }
    // Note that the arguments differ in kind: module and out are whole paths, while flight is the
    // name of a file in the test folder. An empty out stands for the folder "out" in there, the
    // one that outputs() looks into.
    std::string render(const std::string& module, const std::string& flight = "flight.csv",
                       const std::string& out = "") const {
        return "render \"" + module + "\" --flight \"" + path(flight) + "\" --out \"" + (out.empty() ? path("out") : out) +
               "\"";
    }
    // Files in the output folder, temporary ones included.
    std::vector<std::string> outputs() const {
        // The error_code form makes a missing folder count as no folder instead of throwing. A run
        // that never created its output folder and one that left it empty therefore both give an
        // empty list.
        std::vector<std::string> names;
        std::error_code ec;
        if (fs::is_directory(dir_ / "out", ec))
            for (const auto& entry : fs::directory_iterator(dir_ / "out")) names.push_back(entry.path().filename().string());
        return names;
    }

    // Runs one case and checks all that a refused run owes: its end, exit code, message and an
    // empty output folder. The folder is removed first because the cases of a test share it, and
    // what one of them left behind would be blamed on the next.
    void expect_refused(const Case& c) {
        fs::remove_all(dir_ / "out");
        const PanelRun r = run_panel(c.arguments, kLimits);
        // A failed ASSERT returns from this helper and not from the test that called it, so the
        // loop over the cases goes on with the next one.
        ASSERT_TRUE(r.finished) << c.what << ": still running after " << kRunLimitMs << " ms\n" << r.output;
        // Only the first 2000 characters are shown, to keep a failure readable when the output is
        // long.
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.output.substr(0, 2000);
        EXPECT_NE(r.output.find(c.message), std::string::npos)
            << c.what << ": expected '" << c.message << "' in\n" << r.output.substr(0, 2000);
        // A message must not repeat huge input back to the user. The flight file with a cell of
        // 5000001 characters, for instance, has to be answered with the start of the cell and its
        // length.
        EXPECT_LT(r.output.size(), 4000u) << c.what << ": a message of " << r.output.size() << " characters";
        // Each name found is a failure of its own, so the report lists all that was left.
        for (const std::string& name : outputs()) ADD_FAILURE() << c.what << ": left " << name << " in the output folder";
    }

    fs::path dir_;
};

TEST_F(HostileInput, TheSoundModuleAndFlightRun) {
    const PanelRun r = run_panel(render(hostile("sound")), kLimits);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("wrote 2 frames"), std::string::npos) << r.output;
}

TEST_F(HostileInput, TruncatedRandomAndCorruptedModuleFiles) {
    const std::vector<uint8_t> good = read_bytes(TOVIK_GAU + 2);  // past "Z:"
    // Guards the arithmetic below as well: cut(1024) and good.size() - 1024 need at least that
    // many bytes. A module that could not be read arrives here as an empty vector and ends the
    // test at this point.
    ASSERT_GT(good.size(), 4096u);
    // The first n bytes of the sound module; n must not exceed its size.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    auto random = [](size_t n, uint32_t seed) {
        Lcg lcg(seed);
        std::vector<uint8_t> bytes(n);
        for (uint8_t& b : bytes) b = lcg.byte();
        return bytes;
    };
    // Fills one section's bytes in a copy of the module and leaves its headers, its other sections
    // and its length as they were, so that a failure comes from that section. The check on the
    // size matters: without the section the copy would stay sound and the case would test nothing.
    auto overwritten = [&](const char* section, bool with_breakpoints) {
        std::vector<uint8_t> bytes = good;
        const Range r = section_range(bytes, section);
        EXPECT_GT(r.size, 0u) << section;
        Lcg lcg(7);
        // The second bound keeps the writes inside the vector even if the section's header claims
        // more bytes than the file has. The value 0xCC is the one-byte breakpoint instruction of
        // x86, so any code reached in that section stops at once.
        for (size_t i = r.offset; i < r.offset + r.size && i < bytes.size(); ++i)
            bytes[i] = with_breakpoints ? 0xCC : lcg.byte();
        return bytes;
    };
    // Keeps the first 1024 bytes and replaces the rest with as many random ones. As the length is
    // unchanged, the offsets in the headers still point inside the file, and the loader gets as
    // far as reading the sections.
    std::vector<uint8_t> headers_then_random = cut(1024);
    const std::vector<uint8_t> tail = random(good.size() - 1024, 3);
    headers_then_random.insert(headers_then_random.end(), tail.begin(), tail.end());

    // The files are written while this array is being built, so all of them exist before the first
    // run, each under its own name. The cut lengths pick the check that fails: 64 bytes are
    // exactly a DOS header, so MZ is found and the PE header is not, while 1024 bytes pass the
    // program's own header check and fail in the loader.
    const Case cases[] = {
        {"empty file", render(write_bytes("empty.gau", {})), kExitError, "empty.gau: not a PE32 DLL: no MZ header"},
        {"64 bytes", render(write_bytes("cut64.gau", cut(64))), kExitError, "cut64.gau: not a PE32 DLL: no PE header"},
        {"headers only", render(write_bytes("cut1024.gau", cut(1024))), kExitError,
         "cut1024.gau: the library does not load"},
        {"half", render(write_bytes("half.gau", cut(good.size() / 2))), kExitError, "half.gau: the library does not load"},
        {"cut inside its code", render(write_bytes("code.gau", cut(section_range(good, ".text").offset + 100))),
         kExitError, "code.gau: the library does not load (Windows error 193: Bad EXE format for the file)"},
        {"random bytes", render(write_bytes("random.gau", random(65536, 1))), kExitError,
         "random.gau: not a PE32 DLL: no MZ header"},
        // Wine's loader reads the garbage sections and faults; the run ends with the crash report.
        {"random after the headers", render(write_bytes("tail.gau", headers_then_random)), kExitModuleFault,
         "panel: fault: the run crashed"},
        {"random resources", render(write_bytes("rsrc.gau", overwritten(".rsrc", false))), kExitError,
         "rsrc.gau: element 0 (StaticImage): bitmap 0x1000"},
        // The entry routine hits a breakpoint; the loader fails the load with that status.
        {"code of breakpoints", render(write_bytes("text.gau", overwritten(".text", true))), kExitError,
         "text.gau: the library does not load (Windows error 0x80000003)"},
    };
    for (const Case& c : cases) expect_refused(c);
}

TEST_F(HostileInput, ModulesWrongInOneWay) {
    // Sixty rows give frames 0 to 59, so the module that crashes in frame 29 does so in the middle
    // of a run. With the two rows of flight.csv that frame would never come. Its case also demands
    // that no frame remains, although many came before the crash.
    std::string long_flight = "pitch,bank\n";
    for (int row = 0; row < 60; ++row) long_flight += std::to_string(row) + ",1\n";
    write("long_flight.csv", long_flight);
    // These modules are built in advance, one for each defect. The width 2147483655 expected for
    // the far position is 8 more than the largest signed 32-bit number: a sum made in 32 signed
    // bits would have wrapped to a negative one, and the message would show it.
    const Case cases[] = {
        {"no ImportTable", render(hostile("no_import_table")), kExitError, "no ImportTable export: not a gauge module"},
        {"ImportTable id", render(hostile("import_table_id")), kExitError, "ImportTable starts with id 0x10, expected 0xF"},
        {"no gauge", render(hostile("no_gauge")), kExitError, "Linkage lists no gauge"},
        {"no element list", render(hostile("no_element_list")), kExitError, "the gauge has no elements (empty element list)"},
        {"deep loop", render(hostile("deep_loop")), kExitError, "the element chain loops: element 3 leads back to element 1"},
        {"unknown kind", render(hostile("unknown_kind")), kExitError, "element 1 has unknown kind 9"},
        {"negative capacity", render(hostile("negative_capacity")), kExitError, "text capacity -1 out of range"},
        {"huge capacity", render(hostile("huge_capacity")), kExitError, "text capacity 100000000 out of range"},
        {"calibration count", render(hostile("calibration_count")), kExitError, "calibration count 100000 out of range"},
        {"missing mask", render(hostile("missing_mask")), kExitError,
         "element 3 (MovingImage): its mask: bitmap 0x101 is missing from the module's resources"},
        {"far position", render(hostile("far_position")), kExitError, "gauge size 2147483655 x 8 out of range"},
        {"wild next element", render(hostile("wild_next")), kExitError, "element 0 leads to an element outside the module"},
        {"wild calibration", render(hostile("wild_calibration")), kExitError,
         "element 1 (Needle): its calibration table lies outside the module"},
        {"crash in frame 29", render(hostile("crashes_mid_run"), "long_flight.csv"), kExitModuleFault,
         "panel: fault: the run crashed (exception 0xC0000005"},
        {"entry refuses", render(hostile("refuses_load")), kExitError,
         "the library does not load (Windows error 1114: DLL initialization failed)"},
    };
    for (const Case& c : cases) expect_refused(c);
}

// Every fault the driver reports of a module that breaks the protocol while
// it runs, each committed by a module of its own: the run ends with exit
// code 3, the fault named, and no frame written. (Faults of the uninstall,
// routines 6 and 7, carry the number of the last frame.)
TEST_F(HostileInput, EveryProtocolFaultIsReported) {
    // A click in frame 0 at x 1, y 1. It goes with the module whose descriptor has a mouse-area
    // list without an end entry, so that the run has a click to look up in that list.
    const std::string click = " --click 0:1,1";
    // Two modules, wrong_service and endless_mouse_list, appear twice with the same command line.
    // Each of their runs reports two faults, and as a Case holds one message, each entry looks for
    // one of them. Where a message says frame 1, that is the second and last row of flight.csv.
    const Case cases[] = {
        {"another service", render(hostile("wrong_service")), kExitModuleFault,
         "panel: fault: standard routine 1 called ElementListService3"},
        {"no call of its own service", render(hostile("wrong_service")), kExitModuleFault,
         "panel: fault: standard routine 1 called its service 0 times instead of once"},
        {"another element", render(hostile("other_element")), kExitModuleFault,
         "panel: fault: standard routine 3 passed an element other than the gauge's first element"},
        {"another value", render(hostile("wrong_value")), kExitModuleFault,
         "panel: fault: frame 0: standard routine 5 passed the value 1 instead of 0"},
        {"its service twice", render(hostile("service_twice")), kExitModuleFault,
         "panel: fault: standard routine 4 called its service 2 times instead of once"},
        {"no service", render(hostile("no_service")), kExitModuleFault,
         "panel: fault: frame 1: standard routine 6 called its service 0 times instead of once"},
        {"text past its buffer", render(hostile("text_overrun")), kExitModuleFault,
         "panel: fault: frame 0: element 2 wrote past the end of its text buffer"},
        {"list left attached", render(hostile("list_left_attached")), kExitModuleFault,
         "panel: fault: frame 1: a mouse-area list is still attached after standard routine 7"},
        {"service 7 before the detach", render(hostile("service7_while_attached")), kExitModuleFault,
         "panel: fault: frame 1: ElementListService7 came while a mouse-area list was still attached"},
        {"prepare, another descriptor", render(hostile("prepare_other_gauge")), kExitModuleFault,
         "panel: fault: MouseListPrepare was given another descriptor than the gauge's"},
        {"prepare, no list", render(hostile("prepare_no_list")), kExitModuleFault,
         "panel: fault: MouseListPrepare was given no mouse-area list"},
        {"prepare, the record itself", render(hostile("prepare_not_record")), kExitModuleFault,
         "panel: fault: MouseListPrepare was not given the host picture record plus 4 bytes"},
        {"prepare, a list outside", render(hostile("prepare_outside")), kExitModuleFault,
         "panel: fault: MouseListPrepare was given a mouse-area list outside the module"},
        {"prepare, no end entry", render(hostile("endless_mouse_list")), kExitModuleFault,
         "panel: fault: mouse-area list has no end entry"},
        {"attach, another descriptor", render(hostile("attach_other_gauge")), kExitModuleFault,
         "panel: fault: MouseListAttach was given another descriptor than the gauge's"},
        {"attach, no list", render(hostile("attach_no_list")), kExitModuleFault,
         "panel: fault: MouseListAttach was given no mouse-area list"},
        {"attach, a list outside", render(hostile("attach_outside")), kExitModuleFault,
         "panel: fault: MouseListAttach was given a mouse-area list outside the module"},
        {"attach, no end entry", render(hostile("endless_mouse_list")), kExitModuleFault,
         "panel: fault: MouseListAttach was given a mouse-area list with no end entry"},
        {"detach, another descriptor", render(hostile("detach_other_gauge")), kExitModuleFault,
         "panel: fault: frame 1: MouseListDetach was given another descriptor than the gauge's"},
        {"detach, a list not attached", render(hostile("detach_not_attached")), kExitModuleFault,
         "panel: fault: frame 1: MouseListDetach was given a list that is not attached"},
        {"a click on a list without end", render(hostile("descriptor_list_no_end")) + click, kExitModuleFault,
         "panel: fault: mouse-area list has no end entry within"},
        {"a forbidden slot", render(hostile("forbidden_slot")), kExitModuleFault,
         "panel: fault: the module called host service slot 0, which no gauge module may call"},
    };
    for (const Case& c : cases) expect_refused(c);
}

TEST_F(HostileInput, BadBitmapResources) {
    // The bitmap modules all put their bad picture in the first element under resource 0x100, so
    // the messages differ after this prefix alone.
    const std::string prefix = "element 0 (StaticImage): bitmap 0x100 is not a valid bitmap: ";
    // Some numbers are those of the bitmap format: 12 is the size of the old BITMAPCOREHEADER, and
    // compression 1 is 8-bit run-length coding. The first message is matched up to its "12", so
    // the words that follow in the output are free to change.
    const Case cases[] = {
        {"core header", render(hostile("bitmap_core_header")), kExitError, prefix + "not a bitmap header (header size 12"},
        {"32 bits", render(hostile("bitmap_depth32")), kExitError, prefix + "unsupported bitmap depth of 32 bits"},
        {"run-length", render(hostile("bitmap_rle8")), kExitError, prefix + "compressed bitmap (compression 1)"},
        {"size disagrees", render(hostile("bitmap_size_mismatch")), kExitError,
         prefix + "bitmap header gives an image size of 1000 bytes, its rows need 64"},
        {"huge", render(hostile("bitmap_huge")), kExitError, prefix + "bitmap size 100000 x 100000 is out of range"},
        {"short palette", render(hostile("bitmap_short_palette")), kExitError, prefix + "bitmap palette is truncated"},
        {"colour beyond the palette", render(hostile("bitmap_index_beyond_palette")), kExitError,
         prefix + "bitmap pixel (0, 0) uses colour 7 of a 4-colour palette"},
        {"zero width", render(hostile("bitmap_zero_width")), kExitError, prefix + "bitmap size 0 x 8 is out of range"},
    };
    for (const Case& c : cases) expect_refused(c);
}

// The module is the sound one in each case, so a refusal can only come from the flight file.
TEST_F(HostileInput, HostileFlightFiles) {
    const std::string sound = hostile("sound");
    std::string long_header, long_row;
    // Builds "0x1,0x2,...,0x200000". The digits are decimal digits read as hexadecimal, so 10
    // becomes 0x10; the tokens skip numbers but never repeat, and the first duplicate is the one
    // added below.
    for (int i = 1; i <= 200000; ++i) long_header += (i > 1 ? ",0x" : "0x") + std::to_string(i);
    // The expected column is worked out from this text. It ends in ",0x7" and a newline, so with a
    // length of L, counting from 1, the newline is at L, the 7 at L - 1 and the 0 that starts the
    // token at L - 3.
    long_header += ",0x7\n";  // the last column repeats token 0x7
    std::string binary;
    // The bytes run 0x00, 0x07, 0x0E and so on, modulo 256; since 7 is odd, all 256 values occur.
    // The first newline comes at i = 38 (266 - 256 = 10) and the first comma not before i = 116,
    // so the header line is a single name of 38 bytes, reported at 1:1 with its control bytes
    // escaped.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>(i * 7);
    write("bad_number.csv", "pitch,bank\n1,2\n1e5e5,3\n");
    write("more_cells.csv", "pitch,bank\n1,2,3\n");
    write("fewer_cells.csv", "pitch,bank\n1\n");
    // Nine hexadecimal digits are more than 32 bits can hold. The token has to be refused as a
    // whole, not cut down to a shorter one that might exist.
    write("unknown_token.csv", "pitch,0x123456789\n1,2\n");
    // The closing x is what makes the cell no number, and it stands at the very end, so the cell
    // has to be read through before it can be refused. It also gives the odd length in the
    // message: 5000000 ones and the x are 5000001 characters.
    write("long_cell.csv", "pitch\n" + std::string(5000000, '1') + "x\n");
    write("long_name.csv", std::string(3000000, 'p') + "\n1\n");
    write("long_header.csv", long_header + "1\n");
    write("binary.csv", binary);
    // The line that starts with # is a comment and not the header, so this file has a good header
    // and not one row. The empty file below lacks even the header and gets another message.
    write("header_only.csv", "# no frames\npitch,bank\n");
    write("empty.csv", "");
    const Case cases[] = {
        {"bad number", render(sound, "bad_number.csv"), kExitError, "bad_number.csv:3:1: not a number: '1e5e5'"},
        {"more cells", render(sound, "more_cells.csv"), kExitError, "more_cells.csv:2:5: row has 3 cells, the header 2"},
        {"fewer cells", render(sound, "fewer_cells.csv"), kExitError, "fewer_cells.csv:2:2: row has 1 cells, the header 2"},
        {"unknown token", render(sound, "unknown_token.csv"), kExitError,
         "unknown_token.csv:1:7: unknown variable '0x123456789'"},
        {"megabyte cell", render(sound, "long_cell.csv"), kExitError,
         "long_cell.csv:2:1: not a number: '1111111111111111111111111111111111111111...' (5000001 characters)"},
        {"megabyte name", render(sound, "long_name.csv"), kExitError, "long_name.csv:1:1: unknown variable 'pppp"},
        {"200000 columns", render(sound, "long_header.csv"), kExitError,
         "long_header.csv:1:" + std::to_string(long_header.size() - 3) + ": variable '0x7' appears twice in the header"},
        {"binary", render(sound, "binary.csv"), kExitError, "binary.csv:1:1: unknown variable '\\x00\\x07\\x0E"},
        {"no rows", render(sound, "header_only.csv"), kExitError, "header_only.csv: the flight has no rows"},
        {"empty", render(sound, "empty.csv"), kExitError, "empty.csv:1:1: no header line"},
    };
    for (const Case& c : cases) expect_refused(c);
}

// Values a flight file accepts but no flight has: NaN, infinities, signed
// zeros, denormals, 1e308, the edges of the 32-bit range; every variable of
// a module at each of them in turn, the HUD in every display mode with the
// outside view. The run must succeed and write every frame.
TEST_F(HostileInput, EdgeValuesFlyThroughBothModules) {
    // Fourteen values. 4.9e-324 is the smallest denormal double, 2147483648 and -2147483649 lie
    // one step outside the signed 32-bit range, and 1e999 is too large for a double.
    const std::vector<std::string> edges = {"nan", "-nan", "inf",         "-inf",        "0",    "-0", "1e308",
                                            "-1e308", "4.9e-324", "2147483648", "-2147483649", "1e999", "1", "-1"};
    // One module with the flight columns it is given. The options are appended to the command line
    // as they stand, so they must be empty or begin with a space.
    struct Flown {
        const char* module;
        std::vector<std::string> variables;
        std::string options;
    };
    const Flown runs[] = {
        {QELMORA_GAU,
         {"nav_course", "pitch", "bank", "heading", "vor_nav_flag", "ils_nav_flag", "mach_raw", "wind_speed",
          "ground_flag", "bearing_pointer_flag", "airspeed", "ground_speed", "vertical_speed", "altitude",
          "glideslope_flag", "ap_heading_hold", "nav_lateral_deviation", "ap_heading", "nav_vertical_deviation",
          "gps_nav_flag", "approach_warning_flag", "slip", "wind_direction", "bearing_pointer_angle", "ground_track",
          "gps_bearing", "gps_distance", "gps_flags", "dme_distance", "radio_height", "marker_beacon", "ap_airspeed",
          "ap_altitude"},
         // Mode 1 from frame 0, cue on at 3, modes 2 and 3 at 10 and 20, stowed at 30.
         " --scene --click 0:120,70 --click 3:512,300 --click 10:120,70 --click 20:120,70 --click 30:940,40:right"},
        {TOVIK_GAU, {"gps_distance", "waypoint_bearing", "reference_heading"}, ""},
    };
    for (const Flown& run : runs) {
        // 14 values three times over are 42 rows, enough to reach the last click, in frame 30. Row
        // r gives column n the value edges[(r + n) % 14]: in row 0 the first column is nan and the
        // second -nan, in row 1 they are -nan and inf. So each variable meets each value three
        // times, beside changing neighbours.
        const int rows = static_cast<int>(edges.size()) * 3;
        std::string flight;
        for (size_t n = 0; n < run.variables.size(); ++n) flight += (n ? "," : "") + run.variables[n];
        for (int r = 0; r < rows; ++r) {
            // Each row starts with the newline that ends the line before it. The last line gets
            // its own when the file is written.
            flight += "\n";
            for (size_t n = 0; n < run.variables.size(); ++n) flight += (n ? "," : "") + edges[(r + n) % edges.size()];
        }
        write("edges.csv", flight + "\n");
        // Both modules write into the same folder. Left in place, the first one's frames would be
        // in the way of the second run and in its count.
        fs::remove_all(dir_ / "out");
        const PanelRun r = run_panel(render(run.module, "edges.csv") + run.options, kLimits);
        // This stands in the test body, so a run that hangs ends the whole test, unlike a hung
        // case in expect_refused.
        ASSERT_TRUE(r.finished) << run.module << "\n" << r.output;
        EXPECT_EQ(r.code, 0) << run.module << "\n" << r.output;
        EXPECT_NE(r.output.find("wrote " + std::to_string(rows) + " frames"), std::string::npos) << r.output;
        // 42 frames and events.log make 43 names; a temporary file left behind would make one
        // more.
        EXPECT_EQ(outputs().size(), static_cast<size_t>(rows) + 1) << run.module << ": every frame and events.log";
    }
}

TEST_F(HostileInput, UnwritableOutputPaths) {
    const std::string sound = hostile("sound");
    // An ordinary file where the output folder should be. write() returns its whole path, which is
    // the form render() wants for out.
    const std::string file = write("a_file", "x");
    // The second case needs Q: to be a drive that does not exist on the machine. The third uses a
    // character that Windows forbids in names, below a folder "out" that expect_refused has just
    // removed, so the run starts with neither level present.
    const Case cases[] = {
        {"out is a file", render(sound, "flight.csv", file), kExitError, "cannot write to"},
        {"out on a missing drive", render(sound, "flight.csv", "Q:\\no\\such\\drive"), kExitError, "cannot write to"},
        {"out with a name Windows refuses", render(sound, "flight.csv", path("out") + "\\bad|name"), kExitError,
         "cannot write to"},
    };
    for (const Case& c : cases) expect_refused(c);
}

}  // namespace
