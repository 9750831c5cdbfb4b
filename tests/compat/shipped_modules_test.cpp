// The built gauge modules as files: each is a DLL that the loaders of
// Windows 98 and 2000 accept and that needs nothing those systems lack,
// with exactly the imports of the allow-list (printed for the record).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/module_rules.h"
#include "compat/pe_reader.h"

namespace {

struct ShippedModule {
    const char* name;
    const char* path;
};
const ShippedModule kModules[] = {{"qelmora.gau", QELMORA_GAU}, {"tovik.gau", TOVIK_GAU}};

std::vector<AllowedImport> allowlist() {
    std::vector<uint8_t> bytes;
    std::vector<AllowedImport> entries;
    std::string error;
    EXPECT_TRUE(read_file(IMPORT_ALLOWLIST, bytes, error)) << error;
    EXPECT_TRUE(parse_import_allowlist(std::string(bytes.begin(), bytes.end()), entries, error)) << error;
    EXPECT_FALSE(entries.empty()) << "empty allow-list";
    return entries;
}

bool load(const ShippedModule& m, PeImage& image) {
    std::vector<uint8_t> bytes;
    std::string error;
    const bool ok = read_file(m.path, bytes, error) && read_pe(bytes, image, error);
    EXPECT_TRUE(ok) << m.name << ": " << error;
    return ok;
}

// "msvcrt.dll!atan", with the DLL name in lower case as the loader compares it.
std::string import_key(const std::string& dll, const std::string& function) {
    std::string key = dll;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key + "!" + function;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += "\n  " + l;
    return all;
}

TEST(ShippedModules, EachMeetsEveryLoaderRule) {
    const std::vector<AllowedImport> allowed = allowlist();
    for (const ShippedModule& m : kModules) {
        PeImage image;
        if (!load(m, image)) continue;
        const std::vector<std::string> problems = module_problems(image, allowed);
        EXPECT_TRUE(problems.empty()) << m.name << ":" << joined(problems);
        std::printf("%s: subsystem %u %u.%u, base 0x%08X, %u relocations, imports:", m.name, image.subsystem,
                    image.subsystem_version[0], image.subsystem_version[1], image.image_base,
                    image.high_low_relocations);
        for (const PeImport& i : image.imports) std::printf(" %s!%s", i.dll.c_str(), i.function.c_str());
        std::printf("\n");
    }
}

// The allow-list says what the modules import, not what they might: an
// entry that no module needs any more goes.
TEST(ShippedModules, EveryAllowedImportIsUsed) {
    std::set<std::string> imported;
    for (const ShippedModule& m : kModules) {
        PeImage image;
        if (!load(m, image)) continue;
        for (const PeImport& i : image.imports) imported.insert(import_key(i.dll, i.function));
    }
    for (const AllowedImport& a : allowlist())
        EXPECT_EQ(imported.count(import_key(a.dll, a.function)), 1u) << a.dll << " " << a.function << " is listed but no module imports it";
}

}  // namespace
