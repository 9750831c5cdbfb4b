// module_rules.cpp - the import allow-list and the checks of a module image.
#include "compat/module_rules.h"

#include <algorithm>
#include <cctype>
#include <sstream>

// Checks a parsed PE image against fixed rules for headers, loading, exports and imports, and
// reads the text table of permitted imports those rules consult. Callers first turn the text into
// entries with parse_import_allowlist, then hand them with the image to module_problems, which
// runs the four checks in turn. The checks share one list of messages and append to it without
// stopping at the first failure, so one run reports the broken rules together. The parser and the
// import check use the same DLL and entry matching, so both agree on which names are equal.
const char* const kSystemDlls[3] = {"KERNEL32.dll", "USER32.dll", "msvcrt.dll"};

namespace {

// DLL names are matched as the loader matches them, ignoring case.
bool same_dll(const std::string& a, const std::string& b) {
    // Sizes are compared first because this form of std::equal reads as many characters from b as
    // a holds.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter where char is signed: std::tolower is undefined for negative
               // values other than EOF.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool is_system_dll(const std::string& dll) {
    return std::any_of(std::begin(kSystemDlls), std::end(kSystemDlls), [&](const char* s) { return same_dll(dll, s); });
}

std::string trimmed(const std::string& s) {
    // Including \r lets text with CRLF line ends parse, since std::getline removes only the \n.
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Splits at each bar and trims the pieces. An empty field between bars is kept, but a bar at the
// end adds none: "a | b | c |" gives three fields.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '|')) fields.push_back(trimmed(field));
    return fields;
}

bool is_allowed(const PeImport& import, const std::vector<AllowedImport>& allowed) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const AllowedImport& a) {
        // The DLL name ignores case, but the function name must match exactly, as export names are
        // case-sensitive.
        return same_dll(a.dll, import.dll) && a.function == import.function;
    });
}

std::string version_text(const uint16_t v[2]) { return std::to_string(v[0]) + "." + std::to_string(v[1]); }

// The minor number counts only when the major is 4: 3.51 and 4.0 pass, 4.10 and 5.0 do not.
bool above_4_0(const uint16_t v[2]) { return v[0] > 4 || (v[0] == 4 && v[1] > 0); }

void check_headers(const PeImage& image, std::vector<std::string>& problems) {
    if (image.machine != pe::kMachineI386) problems.push_back("machine is not i386");
    if (!(image.file_characteristics & pe::kFileDll)) problems.push_back("not a DLL");
    if (image.subsystem != pe::kSubsystemWindowsGui)
        problems.push_back("subsystem " + std::to_string(image.subsystem) + ", not the Windows GUI subsystem (2)");
    if (above_4_0(image.subsystem_version))
        problems.push_back("subsystem version " + version_text(image.subsystem_version) + " is above 4.0");
    if (above_4_0(image.os_version))
        problems.push_back("OS version " + version_text(image.os_version) + " is above 4.0");
    // Zero is a multiple of 0x1000, so the lower bound is what rejects it.
    if (image.section_alignment < 0x1000 || image.section_alignment % 0x1000 != 0)
        problems.push_back("section alignment " + std::to_string(image.section_alignment) + " is not whole pages");
    const uint32_t fa = image.file_alignment;
    // A power of two shares no bit with its predecessor: 0x200 & 0x1FF is 0, while 0x600 & 0x5FF
    // is 0x400 and is refused.
    if (fa < 0x200 || fa > 0x10000 || (fa & (fa - 1)) != 0 || fa > image.section_alignment)
        problems.push_back("file alignment " + std::to_string(fa) + " is not a power of two from 512 up to the section alignment");
}

void check_loading(const PeImage& image, std::vector<std::string>& problems) {
    const PeDirectory& relocs = image.directories[pe::kRelocationDirectory];
    if (image.file_characteristics & pe::kFileRelocsStripped) problems.push_back("relocations stripped");
    // A directory entry alone is not enough; at least one HIGHLOW relocation must have been found
    // in it.
    if (relocs.rva == 0 || relocs.size == 0 || image.high_low_relocations == 0)
        problems.push_back("no base relocations: the module could load only at its preferred base");
    if (image.other_relocations != 0) problems.push_back("relocations of a type other than 32-bit HIGHLOW");
    if (image.directories[pe::kTlsDirectory].rva != 0) problems.push_back("has a TLS directory");
    for (const PeSection& s : image.sections)
        if (s.name == ".tls") problems.push_back("has a .tls section");
    if (image.directories[pe::kDelayImportDirectory].rva != 0) problems.push_back("has delay-loaded imports");
    const PeSection* entry = image.section_at(image.entry_point);
    // The null test must come before the read of characteristics, as an entry point may lie in no
    // section.
    if (image.entry_point == 0 || !entry || !(entry->characteristics & pe::kSectionExecute))
        problems.push_back("entry point is not in an executable section");
}

void check_exports(const PeImage& image, std::vector<std::string>& problems) {
    std::vector<std::string> names = image.export_names;
    std::sort(names.begin(), names.end());
    // The names were sorted, so this literal must stay in sorted order too. A missing, extra or
    // repeated name makes the vectors differ.
    if (names != std::vector<std::string>{"ImportTable", "Linkage"}) {
        std::string list;
        for (const std::string& n : names) list += " " + n;
        problems.push_back("exports are" + (list.empty() ? std::string(" none") : list) + ", not exactly ImportTable and Linkage");
    }
    if (image.export_function_count != image.export_names.size())
        problems.push_back("exports " + std::to_string(image.export_function_count) + " entries for " +
                           std::to_string(image.export_names.size()) + " names: unnamed exports");
}

void check_imports(const PeImage& image, const std::vector<AllowedImport>& allowed, std::vector<std::string>& problems) {
    for (const PeImport& i : image.imports) {
        // The tests form one chain, so an import yields at most one message, and the allow-list is
        // consulted only for named imports from system DLLs.
        if (i.by_ordinal)
            problems.push_back("import by ordinal " + std::to_string(i.ordinal) + " from " + i.dll);
        else if (!is_system_dll(i.dll))
            problems.push_back("import " + i.function + " from " + i.dll + ", a DLL that not every target system has");
        else if (!is_allowed(i, allowed))
            problems.push_back("import " + i.function + " from " + i.dll + " is not on the allow-list");
    }
}

}  // namespace

// Returns false at the first bad line, with error set and entries holding what was read before it.
// On success error is left as it was.
bool parse_import_allowlist(const std::string& text, std::vector<AllowedImport>& entries, std::string& error) {
    entries.clear();
    std::stringstream in(text);
    std::string line;
    // The count also advances over blank and comment lines, so messages give the line's true
    // position in the text.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string content = trimmed(line);
        if (content.empty() || content[0] == '#') continue;
        const std::vector<std::string> f = fields_of(content);
        const std::string where = "allow-list line " + std::to_string(number) + ": ";
        if (f.size() != 4 || std::any_of(f.begin(), f.end(), [](const std::string& s) { return s.empty(); })) {
            error = where + "expected: DLL | function | oldest Windows release | needed by";
            return false;
        }
        AllowedImport entry{f[0], f[1], f[2], f[3]};
        if (!is_system_dll(entry.dll)) {
            error = where + entry.dll + " is not a system DLL of every target Windows";
            return false;
        }
        const PeImport as_import{entry.dll, entry.function, 0, false};
        // Only DLL and function decide a duplicate, so a repeat with a different release or reason
        // is still refused.
        if (is_allowed(as_import, entries)) {
            error = where + entry.dll + " " + entry.function + " is listed twice";
            return false;
        }
        entries.push_back(entry);
    }
    return true;
}

// An empty result means that no rule was broken.
std::vector<std::string> module_problems(const PeImage& image, const std::vector<AllowedImport>& allowed) {
    std::vector<std::string> problems;
    check_headers(image, problems);
    check_loading(image, problems);
    check_exports(image, problems);
    check_imports(image, allowed, problems);
    return problems;
}
