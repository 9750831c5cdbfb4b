// The PE reader and the module rules on images built for each case: what
// the reader finds, that malformed files are errors, and that each rule
// catches exactly the fault it is for.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/module_rules.h"
#include "compat/pe_reader.h"
#include "compat/test_image.h"

namespace {

// atan is listed for msvcrt.dll alone and wsprintfA for USER32.dll alone, which lets a rule case
// pair a listed function with the wrong DLL and expect it to be refused.
std::vector<AllowedImport> test_allowlist() {
    return {{"msvcrt.dll", "atan", "Windows 98", "test"}, {"USER32.dll", "wsprintfA", "Windows 95", "test"}};
}

// EXPECT is used here because the ASSERT macros need a function returning void. A failed parse
// therefore marks the test as failed and still returns an image, possibly half filled, so callers
// that index into it assert the sizes first.
PeImage parsed(const std::vector<uint8_t>& file) {
    PeImage image;
    std::string error;
    EXPECT_TRUE(read_pe(file, image, error)) << error;
    return image;
}

TEST(PeReader, ReadsHeadersExportsImportsAndRelocations) {
    TestImagePlan plan;
    plan.subsystem_version[1] = 10;
    plan.os_version[0] = 5;
    plan.image_base = 0x10000000;
    plan.imports = {{"msvcrt.dll", {"atan", "memcpy"}}, {"USER32.dll", {"wsprintfA", "#17"}}};
    // An unnamed export has an entry in the export address table but none in the name table. It
    // must therefore raise the function count to 3 while the name list stays at two.
    plan.unnamed_exports = 1;
    const PeImage image = parsed(build_test_image(plan));

    EXPECT_EQ(image.machine, pe::kMachineI386);
    EXPECT_EQ(image.magic, pe::kMagicPe32);
    EXPECT_TRUE(image.file_characteristics & pe::kFileDll);
    EXPECT_EQ(image.subsystem, pe::kSubsystemWindowsGui);
    EXPECT_EQ(image.subsystem_version[0], 4);
    EXPECT_EQ(image.subsystem_version[1], 10);
    EXPECT_EQ(image.os_version[0], 5);
    EXPECT_EQ(image.image_base, 0x10000000u);
    EXPECT_EQ(image.section_alignment, 0x1000u);
    EXPECT_EQ(image.entry_point, TestImagePlan::kCodeRva);
    ASSERT_EQ(image.sections.size(), 3u);
    EXPECT_EQ(image.sections[0].name, ".text");
    EXPECT_EQ(image.sections[2].name, ".reloc");
    EXPECT_EQ(image.export_names, (std::vector<std::string>{"ImportTable", "Linkage"}));
    EXPECT_EQ(image.export_function_count, 3u);
    // The reader flattens the import table into one list, in descriptor order and then in entry
    // order: two functions from msvcrt.dll followed by two from USER32.dll give four records, each
    // with its own DLL name.
    ASSERT_EQ(image.imports.size(), 4u);
    EXPECT_EQ(image.imports[0].dll, "msvcrt.dll");
    EXPECT_EQ(image.imports[0].function, "atan");
    EXPECT_EQ(image.imports[1].function, "memcpy");
    EXPECT_EQ(image.imports[2].dll, "USER32.dll");
    EXPECT_EQ(image.imports[2].function, "wsprintfA");
    EXPECT_TRUE(image.imports[3].by_ordinal);
    EXPECT_EQ(image.imports[3].ordinal, 17);
    EXPECT_EQ(image.high_low_relocations, 1u);
    EXPECT_EQ(image.other_relocations, 0u);
    EXPECT_EQ(image.directories[pe::kTlsDirectory].rva, 0u);
}

// The undamaged image is parsed first so that its directories and sections supply the offsets to
// damage. Each case then needs both a false result and a message containing the given fragment,
// which shows that the parse stopped at the intended check and not at some other one.
TEST(PeReader, MalformedFilesAreErrors) {
    const std::vector<uint8_t> good = build_test_image(TestImagePlan{});
    const PeImage layout = parsed(good);
    ASSERT_EQ(layout.sections.size(), 3u);
    const uint32_t import_dir = layout.directories[pe::kImportDirectory].rva;
    const uint32_t data_rva = layout.sections[1].virtual_address;
    const uint32_t data_raw = layout.sections[1].raw_offset;
    // The built image has its PE signature at 0x80. Four signature bytes and the 20-byte file
    // header follow, so the optional header starts at 0x98. Being a constant, the value can be
    // used in the lambdas that capture nothing.
    const uint32_t optional_at = 0x80 + 24;
    // Writes the low byte first, as PE fields are stored. It does not grow the vector, so all four
    // bytes must already exist.
    auto put32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error;
    };
    // Offsets are sums of field positions. 0x86 is the section count, at signature plus 4 plus 2;
    // 0x7FFF sections of 40 bytes cannot fit. The import directory entry is at 96 + 8 * 1 = 104 in
    // the optional header. A file cut at 0xC0 keeps 40 bytes of that header, so the magic still
    // reads and the OS version at offset 40 is the first read to fail. Offset 12 of an import
    // descriptor is the DLL name address, and offset 4 of a relocation block is its size, where 4
    // is less than the 8-byte block header.
    const Case cases[] = {
        {"empty file", [](auto& f) { f.clear(); }, "DOS header"},
        {"no MZ", [](auto& f) { f[0] = 'X'; }, "not an MZ"},
        {"PE header offset past the end", [&](auto& f) { put32(f, 0x3C, 0x7FFFFFF0); }, "PE signature"},
        {"no PE signature", [](auto& f) { f[0x80] = 'Q'; }, "no PE signature"},
        {"PE32+ image", [](auto& f) { f[optional_at + 1] = 0x02; }, "PE32"},
        {"cut inside the optional header", [](auto& f) { f.resize(0xC0); }, "optional header"},
        {"section table past the end", [](auto& f) { f[0x86] = 0xFF; f[0x87] = 0x7F; }, "section table"},
        {"section data cut off", [](auto& f) { f.resize(f.size() - 0x100); }, "raw data"},
        {"import directory outside every section", [&](auto& f) { put32(f, optional_at + 104, 0x00900000); }, "import directory"},
        {"import DLL name outside every section",
         [&](auto& f) { put32(f, data_raw + (import_dir - data_rva) + 12, 0x00900000); }, "import DLL name"},
        {"relocation block of impossible size",
         [&](auto& f) { put32(f, layout.sections[2].raw_offset + 4, 4); }, "relocation block"},
    };
    for (const Case& c : cases) {
        // Damage goes into a fresh copy, so no case inherits the changes of the one before.
        std::vector<uint8_t> file = good;
        c.damage(file);
        PeImage image;
        std::string error;
        EXPECT_FALSE(read_pe(file, image, error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

TEST(ModuleRules, AShippableImageHasNoProblems) {
    TestImagePlan plan;
    plan.imports = {{"MSVCRT.DLL", {"atan"}}, {"user32.dll", {"wsprintfA"}}};  // DLL names ignore case
    // Comparing with an empty vector, instead of testing for emptiness, makes a failure print the
    // messages that were returned.
    EXPECT_EQ(module_problems(parsed(build_test_image(plan)), test_allowlist()), std::vector<std::string>{});
}

// Each case changes one thing in the default plan and expects exactly one message. This also pins
// down that rules do not cascade: a DLL outside the system set gives the DLL message without a
// second one about the allow-list, and an import by ordinal is likewise reported once.
TEST(ModuleRules, EachFaultIsReportedOnItsOwn) {
    struct Case {
        const char* name;
        std::function<void(TestImagePlan&)> change;
        const char* problem;
    };
    // Versions compare as major and minor numbers, so 4.10 is minor version ten and above 4.0. The
    // x64 case changes the machine field but not the PE32 magic, so the image still parses and the
    // fault reaches the rules. DllMain is pushed last yet expected first, because the message
    // gives the export names in sorted order.
    const Case cases[] = {
        {"console subsystem", [](auto& s) { s.subsystem = pe::kSubsystemWindowsCui; }, "not the Windows GUI subsystem"},
        {"subsystem 5.0", [](auto& s) { s.subsystem_version[0] = 5; }, "subsystem version 5.0 is above 4.0"},
        {"subsystem 4.10", [](auto& s) { s.subsystem_version[1] = 10; }, "subsystem version 4.10 is above 4.0"},
        {"OS version 6.0", [](auto& s) { s.os_version[0] = 6; }, "OS version 6.0"},
        {"not a DLL", [](auto& s) { s.characteristics = pe::kFileExecutable | pe::kFile32Bit; }, "not a DLL"},
        {"x64 machine", [](auto& s) { s.machine = 0x8664; }, "not i386"},
        {"sections on 512 bytes", [](auto& s) { s.section_alignment = 0x200; }, "section alignment"},
        {"file alignment 256", [](auto& s) { s.file_alignment = 0x100; }, "file alignment"},
        {"TLS directory", [](auto& s) { s.tls_directory = true; }, "TLS directory"},
        {"TLS section", [](auto& s) { s.tls_section = true; }, ".tls section"},
        {"no relocations", [](auto& s) { s.relocations = false; }, "no base relocations"},
        {"relocations stripped flag", [](auto& s) { s.characteristics |= pe::kFileRelocsStripped; }, "relocations stripped"},
        {"16-bit relocation", [](auto& s) { s.other_relocation_type = true; }, "other than 32-bit HIGHLOW"},
        {"delay-loaded imports", [](auto& s) { s.delay_imports = true; }, "delay-loaded"},
        {"entry point outside code", [](auto& s) { s.entry_point = TestImagePlan::kDataRva; }, "entry point"},
        {"no entry point", [](auto& s) { s.entry_point = 0; }, "entry point"},
        {"an extra export", [](auto& s) { s.exports.push_back("DllMain"); }, "exports are DllMain ImportTable Linkage"},
        {"Linkage missing", [](auto& s) { s.exports = {"ImportTable"}; }, "exports are ImportTable, not"},
        {"no exports", [](auto& s) { s.exports.clear(); }, "exports are none"},
        {"an unnamed export", [](auto& s) { s.unnamed_exports = 1; }, "unnamed exports"},
        {"import not on the list", [](auto& s) { s.imports[0].functions.push_back("malloc"); }, "import malloc from msvcrt.dll is not on the allow-list"},
        {"thread start", [](auto& s) { s.imports.push_back({"KERNEL32.dll", {"CreateThread"}}); }, "CreateThread"},
        {"listed name, other DLL", [](auto& s) { s.imports.push_back({"USER32.dll", {"atan"}}); }, "import atan from USER32.dll is not on"},
        {"C++ runtime DLL", [](auto& s) { s.imports.push_back({"libstdc++-6.dll", {"_Znwj"}}); }, "not every target system has"},
        {"import by ordinal", [](auto& s) { s.imports[0].functions.push_back("#12"); }, "by ordinal 12"},
    };
    for (const Case& c : cases) {
        TestImagePlan plan;
        c.change(plan);
        const std::vector<std::string> problems = module_problems(parsed(build_test_image(plan)), test_allowlist());
        // The assertion protects the access to problems[0] below. When it fails it leaves the
        // whole test, so the cases after it do not run.
        ASSERT_EQ(problems.size(), 1u) << c.name << ": " << ::testing::PrintToString(problems);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.name << ": " << problems[0];
    }
}

TEST(ImportAllowlist, ParsesEntriesAndRejectsBadLines) {
    std::vector<AllowedImport> entries;
    std::string error;
    // The text covers a comment, a blank line, padding around the fields, separators without
    // spaces and a CRLF ending. Padding and the carriage return must go, while the spaces inside
    // "HUD flight path" must stay.
    ASSERT_TRUE(parse_import_allowlist("# comment\n\n  msvcrt.dll | atan | Windows 98 | HUD flight path\n"
                                       "USER32.dll|wsprintfA|Windows 95|readouts\r\n",
                                       entries, error))
        << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].dll, "msvcrt.dll");
    EXPECT_EQ(entries[0].function, "atan");
    EXPECT_EQ(entries[0].oldest_release, "Windows 98");
    EXPECT_EQ(entries[0].needed_by, "HUD flight path");
    EXPECT_EQ(entries[1].needed_by, "readouts");

    struct Case {
        const char* text;
        const char* error;
    };
    const Case bad[] = {
        {"msvcrt.dll | atan | Windows 98\n", "line 1: expected"},
        {"# x\nmsvcrt.dll | atan |  | HUD\n", "line 2: expected"},
        {"msvcrt.dll | atan | Windows 98 | HUD | extra\n", "line 1: expected"},
        {"MSVCP60.dll | atan | Windows 98 | HUD\n", "MSVCP60.dll is not a system DLL"},
        {"msvcrt.dll | atan | 98 | a\nMSVCRT.dll | atan | 98 | b\n", "line 2: MSVCRT.dll atan is listed twice"},
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(parse_import_allowlist(c.text, entries, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

}  // namespace
