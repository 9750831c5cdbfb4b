// The shipped tovik.gau as a file the simulator loads: what it exports and
// imports, and the three bitmap resources the host loads by id.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/loaded_module.h"

// Of the two sources that supply gauge_under_test, only loaded_gauge.cpp defines this too, so
// these tests link only into the program built with that one.
LoadedModule& tovik_module();  // loaded_gauge.cpp

namespace {

class ModuleFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use base
        // and nt without checking them.
        ASSERT_TRUE(tovik_module().ok()) << tovik_module().error();
        // A module handle is the address where the image is mapped, so the DOS header lies right
        // there and e_lfanew leads on to the NT headers. The 32-bit header type fits because the
        // module is a 32-bit image; a 64-bit one keeps its data directories at another offset.
        base = static_cast<const uint8_t*>(tovik_module().handle());
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    }
    HMODULE handle() const { return static_cast<HMODULE>(tovik_module().handle()); }
    const IMAGE_DATA_DIRECTORY& directory(int which) const { return nt->OptionalHeader.DataDirectory[which]; }
    // Addresses inside the image are relative to its base. Adding them directly works because the
    // loader has already mapped the sections; on the raw file bytes they would first need
    // translating through the section table.
    template <typename T>
    const T* at(DWORD rva) const { return reinterpret_cast<const T*>(base + rva); }

    const uint8_t* base = nullptr;
    const IMAGE_NT_HEADERS32* nt = nullptr;
};

// Spelt with the A macro because RT_BITMAP changes its pointer type with UNICODE, while the
// resource calls here are the A versions.
const LPCSTR kBitmapType = MAKEINTRESOURCEA(2);  // RT_BITMAP
constexpr WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // 1033

// Windows ignores case in library names, so KERNEL32.dll must match kernel32.dll. The lambda takes
// unsigned char because tolower is undefined for negative char values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

TEST_F(ModuleFile, ExportsExactlyLinkageAndImportTable) {
    ASSERT_NE(directory(IMAGE_DIRECTORY_ENTRY_EXPORT).Size, 0u);
    const auto* exports = at<IMAGE_EXPORT_DIRECTORY>(directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
    const DWORD* names = at<DWORD>(exports->AddressOfNames);
    std::set<std::string> exported;
    // Each entry of the name table is itself a relative address, hence the second at().
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) exported.insert(at<char>(names[i]));
    EXPECT_EQ(exported, (std::set<std::string>{"ImportTable", "Linkage"}));
    EXPECT_EQ(exports->NumberOfFunctions, 2u);  // nothing exported by ordinal only
}

TEST_F(ModuleFile, ImportsOnlySystemLibraries) {
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "msvcrt.dll"};
    const IMAGE_DATA_DIRECTORY& dir = directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(dir.Size, 0u);
    std::vector<std::string> imported;
    // The import table carries no count; a descriptor whose Name is zero ends it.
    for (const auto* d = at<IMAGE_IMPORT_DESCRIPTOR>(dir.VirtualAddress); d->Name; ++d)
        imported.push_back(lower(at<char>(d->Name)));
    // Without this, an empty list would let the loop below pass without checking anything.
    EXPECT_FALSE(imported.empty());
    for (const std::string& name : imported) EXPECT_TRUE(system.count(name)) << name;
}

// One bitmap resource: its header, palette and pixels as the host loads them.
struct Bitmap {
    // Points into the module's own resource memory: nothing is freed, and it stays valid while the
    // module is loaded.
    const BITMAPINFOHEADER* info = nullptr;

    int width() const { return info->biWidth; }
    // A negative height marks rows stored from the top down; -125 still means 125 rows.
    int height() const { return info->biHeight < 0 ? -info->biHeight : info->biHeight; }
    // Zero in biClrUsed means a full palette, so 8 bits give 1 << 8 = 256 colours.
    int colours() const { return info->biClrUsed ? static_cast<int>(info->biClrUsed) : 1 << info->biBitCount; }
    // The colour at (x, y), y down from the top, as 0xRRGGBB.
    uint32_t pixel(int x, int y) const {
        // Works for uncompressed 8-bit bitmaps only, where each pixel is one byte indexing the
        // palette. The palette starts biSize bytes in, so a longer header is stepped over too.
        const RGBQUAD* palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + info->biSize);
        const uint8_t* rows = reinterpret_cast<const uint8_t*>(palette + colours());
        // Rows are padded to a multiple of four bytes: widths 125, 93 and 5 take 128, 96 and 8.
        const int stride = (width() + 3) & ~3;
        // With a positive height the bottom row comes first, so y = 15 in a bitmap 125 high is
        // stored row 109.
        const int row = info->biHeight < 0 ? y : height() - 1 - y;
        const RGBQUAD c = palette[rows[row * stride + x]];
        return (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
    }
};

BOOL CALLBACK collect_id(HMODULE, LPCSTR, LPSTR name, LONG_PTR out) {
    // The name is either a small integer id or a pointer to a string; only ids go into the set,
    // which travels through the API as the integer out.
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::set<uintptr_t>*>(out)->insert(reinterpret_cast<uintptr_t>(name));
    return TRUE;
}

BOOL CALLBACK collect_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR out) {
    reinterpret_cast<std::set<WORD>*>(out)->insert(language);
    return TRUE;
}


TEST_F(ModuleFile, CarriesThreeEightBitUsEnglishBitmaps) {
    struct Row {
        uintptr_t id;
        const char* what;
        int size;
    };
    const Row rows[] = {{0x1000, "dial face", 125}, {0x2000, "index mark", 5}, {0x3000, "bearing needle", 93}};

    std::set<uintptr_t> ids;
    EnumResourceNamesA(handle(), kBitmapType, collect_id, reinterpret_cast<LONG_PTR>(&ids));
    EXPECT_EQ(ids, (std::set<uintptr_t>{0x1000, 0x2000, 0x3000}));

    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::set<WORD> languages;
        EnumResourceLanguagesA(handle(), kBitmapType, MAKEINTRESOURCEA(r.id), collect_language,
                               reinterpret_cast<LONG_PTR>(&languages));
        // Comparing the whole set also rejects a second language beside US English.
        EXPECT_EQ(languages, std::set<WORD>{kUsEnglish});

        HRSRC found = FindResourceExA(handle(), kBitmapType, MAKEINTRESOURCEA(r.id), kUsEnglish);
        ASSERT_NE(found, nullptr);
        Bitmap b{static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(handle(), found)))};
        ASSERT_NE(b.info, nullptr);
        EXPECT_EQ(b.width(), r.size);
        EXPECT_EQ(b.height(), r.size);
        EXPECT_EQ(b.info->biBitCount, 8);
        EXPECT_EQ(b.info->biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(b.colours(), 256);
        const int stride = (r.size + 3) & ~3;
        // For the dial face with a 40-byte header this is 40 + 1024 + 128 * 125 = 17064 bytes.
        // Trailing padding is allowed, hence at least rather than equal.
        EXPECT_GE(SizeofResource(handle(), found), b.info->biSize + 256 * sizeof(RGBQUAD) + stride * r.size);
    }
}

// Gives a null info when the resource is missing, so callers assert on it before reading a pixel.
Bitmap bitmap(HMODULE h, uintptr_t id) {
    HRSRC found = FindResourceExA(h, kBitmapType, MAKEINTRESOURCEA(id), kUsEnglish);
    return Bitmap{found ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(h, found))) : nullptr};
}

// A few pixels that the dial's look depends on.
TEST_F(ModuleFile, BitmapColours) {
    // Written as 0xRRGGBB, the form pixel() returns. kText has the same three bytes as the
    // readout's fore_colour in records_test.cpp, 0x00616575, in reverse order.
    constexpr uint32_t kFace = 0x0C0C0C, kText = 0x756561, kMark = 0xA29696, kBlack = 0x000000;
    struct Probe {
        uintptr_t id;
        int x, y;
        uint32_t colour;
        const char* what;
    };
    // The needle bitmap is 93 pixels square with its centre at (46, 46), so the probes on row 46
    // show the bar running right of the centre and not left of it.
    const Probe probes[] = {
        {0x3000, 0, 0, kBlack, "needle corner outside the disc"},
        {0x3000, 92, 92, kBlack, "needle corner outside the disc"},
        {0x3000, 46, 15, kFace, "needle disc above the bar"},
        {0x3000, 75, 46, kText, "needle bar right of the centre"},
        {0x3000, 90, 46, kText, "needle bar at the right edge"},
        {0x3000, 15, 46, kFace, "needle disc left of the centre"},
        {0x1000, 62, 15, kFace, "dial face"},
        {0x1000, 62, 110, kFace, "dial face"},
    };
    for (const Probe& p : probes) {
        Bitmap b = bitmap(handle(), p.id);
        ASSERT_NE(b.info, nullptr);
        EXPECT_EQ(b.pixel(p.x, p.y), p.colour) << p.what << " at " << p.x << ", " << p.y << std::hex;
    }

    Bitmap mark = bitmap(handle(), 0x2000);
    ASSERT_NE(mark.info, nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(mark.pixel(x, y), kMark) << "index mark at " << x << ", " << y;

    // The letters GPS, in the text colour, somewhere in the middle of the face.
    Bitmap face = bitmap(handle(), 0x1000);
    ASSERT_NE(face.info, nullptr);
    int lettering = 0;
    // The window is deliberately loose: a single pixel of the text colour is enough, and the
    // letter shapes are not checked.
    for (int y = 40; y < 85; ++y)
        for (int x = 20; x < 105; ++x) lettering += face.pixel(x, y) == kText;
    EXPECT_GT(lettering, 0);
}

}  // namespace
