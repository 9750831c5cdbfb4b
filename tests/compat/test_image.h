// test_image.h - builds small PE32 files in memory for the reader and rule
// tests: a DLL with code, exports, imports and relocations whose every
// header field and table is chosen by the test.
//
//   TestImagePlan plan;                       // a module that may ship
//   plan.subsystem = pe::kSubsystemWindowsCui;
//   std::vector<uint8_t> file = build_test_image(plan);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compat/pe_reader.h"

struct TestImagePlan {
    struct Dll {
        std::string name;
        std::vector<std::string> functions;  // "#N" imports ordinal N
    };

    uint16_t machine = pe::kMachineI386;
    uint16_t characteristics = pe::kFileDll | pe::kFileExecutable | pe::kFile32Bit;
    uint16_t subsystem = pe::kSubsystemWindowsGui;
    uint16_t subsystem_version[2] = {4, 0};
    uint16_t os_version[2] = {4, 0};
    uint32_t image_base = 0x10000000;
    uint32_t section_alignment = 0x1000;
    uint32_t file_alignment = 0x200;
    uint32_t entry_point = kCodeRva;
    std::vector<std::string> exports = {"ImportTable", "Linkage"};
    uint32_t unnamed_exports = 0;
    std::vector<Dll> imports = {{"msvcrt.dll", {"atan"}}};
    bool relocations = true;
    bool other_relocation_type = false;  // adds a 16-bit HIGH fix-up
    bool tls_directory = false;
    bool tls_section = false;
    bool delay_imports = false;

    static constexpr uint32_t kCodeRva = 0x1000;
    static constexpr uint32_t kDataRva = 0x2000;
};

std::vector<uint8_t> build_test_image(const TestImagePlan& plan);
