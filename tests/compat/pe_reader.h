// pe_reader.h - reads the headers, imports, exports and relocations of a
// 32-bit Windows image (PE32) from its file bytes, in portable C++.
//
//   std::vector<uint8_t> bytes;
//   std::string error;
//   PeImage image;
//   if (!read_file(path, bytes, error) || !read_pe(bytes, image, error)) fail(error);
//   for (const PeImport& i : image.imports) ...   // "msvcrt.dll", "atan"
//
// Every read is bounds-checked: a truncated or malformed file gives an error,
// never a read outside `bytes`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pe {
constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMagicPe32 = 0x010B;
constexpr uint16_t kFileRelocsStripped = 0x0001;
constexpr uint16_t kFileExecutable = 0x0002;
constexpr uint16_t kFile32Bit = 0x0100;
constexpr uint16_t kFileDll = 0x2000;
constexpr uint16_t kSubsystemWindowsGui = 2;
constexpr uint16_t kSubsystemWindowsCui = 3;
constexpr uint32_t kSectionCode = 0x00000020;
constexpr uint32_t kSectionExecute = 0x20000000;
constexpr int kDirectoryCount = 16;
constexpr int kExportDirectory = 0;
constexpr int kImportDirectory = 1;
constexpr int kRelocationDirectory = 5;
constexpr int kTlsDirectory = 9;
constexpr int kDelayImportDirectory = 13;
constexpr uint16_t kRelocationAbsolute = 0;  // padding entry
constexpr uint16_t kRelocationHighLow = 3;   // the 32-bit fix-up
}  // namespace pe

struct PeDirectory {
    uint32_t rva = 0;
    uint32_t size = 0;
};

struct PeSection {
    std::string name;  // the 8-byte header name, without trailing zeros
    uint32_t virtual_address = 0;
    uint32_t virtual_size = 0;
    uint32_t raw_offset = 0;
    uint32_t raw_size = 0;
    uint32_t characteristics = 0;
};

struct PeImport {
    std::string dll;
    std::string function;  // empty when imported by ordinal
    uint16_t ordinal = 0;  // set when imported by ordinal
    bool by_ordinal = false;
};

struct PeImage {
    uint16_t machine = 0;
    uint16_t file_characteristics = 0;
    uint16_t magic = 0;
    uint32_t entry_point = 0;
    uint32_t image_base = 0;
    uint32_t section_alignment = 0;
    uint32_t file_alignment = 0;
    uint32_t size_of_image = 0;
    uint16_t os_version[2] = {0, 0};         // major, minor
    uint16_t subsystem_version[2] = {0, 0};  // major, minor
    uint16_t subsystem = 0;
    uint16_t dll_characteristics = 0;
    PeDirectory directories[pe::kDirectoryCount];
    std::vector<PeSection> sections;
    std::vector<PeImport> imports;
    std::vector<std::string> export_names;
    uint32_t export_function_count = 0;  // entries of the export address table
    uint32_t high_low_relocations = 0;
    uint32_t other_relocations = 0;  // any type but padding and HIGHLOW

    // The section holding `rva`, or null.
    const PeSection* section_at(uint32_t rva) const;
};

// Reads a whole file. False with a message naming the file on failure.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Parses a PE32 image. False with a message on anything malformed.
bool read_pe(const std::vector<uint8_t>& bytes, PeImage& image, std::string& error);
