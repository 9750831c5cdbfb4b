// module_rules.h - what a gauge module file must be to load on every Windows
// the simulator ran on, checked on a parsed image.
//
//   std::vector<AllowedImport> allowed;
//   parse_import_allowlist(text_of("import_allowlist.txt"), allowed, error);
//   for (const std::string& p : module_problems(image, allowed)) report(p);
//
// The allow-list has one import a line, fields separated by "|":
//   DLL | function | oldest Windows release that provides it | code that needs it
// Blank lines and lines starting with '#' are ignored.
#pragma once

#include <string>
#include <vector>

#include "compat/pe_reader.h"

struct AllowedImport {
    std::string dll;
    std::string function;
    std::string oldest_release;
    std::string needed_by;
};

// The only DLLs a module may import from: present on every target system.
extern const char* const kSystemDlls[3];

// False with a message naming the line on a malformed entry, an entry for a
// DLL outside kSystemDlls, or a repeated entry.
bool parse_import_allowlist(const std::string& text, std::vector<AllowedImport>& entries, std::string& error);

// One message for each rule the image breaks; empty when it may ship:
// an i386 PE32 DLL with the Windows GUI subsystem, subsystem and OS version
// at most 4.0, page-aligned sections, relocations, no TLS directory or
// section, no delay-loaded imports, an entry point in code, exactly the
// exports Linkage and ImportTable, and imports by name from the allow-list.
std::vector<std::string> module_problems(const PeImage& image, const std::vector<AllowedImport>& allowed);
