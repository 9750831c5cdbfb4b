// test_image.cpp - lays out a test PE32 DLL: headers, .text, .rdata with
// the export and import tables, .reloc, and an optional .tls.
#include "compat/test_image.h"

namespace {

// Room for the zero-filled header block. The section table starts at 0x178 and four 40-byte
// headers end it at 0x218, so every header write below stays inside 0x400 bytes.
constexpr uint32_t kHeadersSize = 0x400;
constexpr uint32_t kPeAt = 0x80;
constexpr uint32_t kCoffAt = kPeAt + 4;
constexpr uint32_t kOptionalAt = kCoffAt + 20;
// The PE32 optional header: 96 fixed bytes and 16 data directories of 8 bytes each.
constexpr uint32_t kOptionalSize = 224;
constexpr uint32_t kSectionTableAt = kOptionalAt + kOptionalSize;
// Raw data is padded to this step whatever the plan says; plan.file_alignment and
// plan.section_alignment only fill their header fields and move nothing.
constexpr uint32_t kRawAlign = 0x200;
constexpr uint32_t kPage = 0x1000;

// Little-endian, keeping only the low 16 bits of v. The buffer grows when the write passes its
// end, so writing at b.size() appends.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// 5 rounded to 4 gives 8; a multiple, 0 included, stays as it is.
uint32_t round_up(uint32_t v, uint32_t to) { return (v + to - 1) / to * to; }

// A section's bytes, laid out at `rva`; append() returns the RVA of what it adds.
struct SectionData {
    uint32_t rva;
    std::vector<uint8_t> bytes;

    // The text gets a terminating NUL and zero padding to four bytes, so a table appended after it
    // starts aligned.
    uint32_t append_text(const std::string& s) {
        const uint32_t at = here();
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        align4();
        return at;
    }
    // Adds no padding of its own: the words are aligned only if the bytes before them are.
    uint32_t append_words(const std::vector<uint32_t>& words) {
        const uint32_t at = here();
        for (uint32_t w : words) put32(bytes, bytes.size(), w);
        return at;
    }
    uint32_t reserve(uint32_t size) {
        const uint32_t at = here();
        bytes.resize(bytes.size() + size);
        return at;
    }
    // Takes an RVA, not an offset. It must lie in this section, because a smaller one would wrap
    // in the subtraction.
    void word(uint32_t at_rva, uint32_t v) { put32(bytes, at_rva - rva, v); }
    uint32_t here() const { return rva + static_cast<uint32_t>(bytes.size()); }
    void align4() { bytes.resize(round_up(static_cast<uint32_t>(bytes.size()), 4)); }
};

struct Section {
    const char* name;
    uint32_t characteristics;
    SectionData data;
};

// Lays out the strings, then the address, name and ordinal tables, then the directory that points
// at them all. Names keep the plan's order. Unnamed exports follow the named ones: two names and
// one unnamed give three addresses, and the third can be reached only by ordinal 3, as the base is
// 1.
uint32_t add_exports(const TestImagePlan& plan, SectionData& d) {
    const uint32_t module_name = d.append_text("test.gau");
    std::vector<uint32_t> name_rvas;
    for (const std::string& n : plan.exports) name_rvas.push_back(d.append_text(n));
    const uint32_t function_count = static_cast<uint32_t>(plan.exports.size()) + plan.unnamed_exports;
    const uint32_t functions = d.append_words(std::vector<uint32_t>(function_count, TestImagePlan::kCodeRva));
    const uint32_t names = d.append_words(name_rvas);
    const uint32_t ordinals = d.reserve(2 * static_cast<uint32_t>(name_rvas.size()));
    // Entries index the address table from 0, without the ordinal base added.
    for (size_t i = 0; i < name_rvas.size(); ++i) put16(d.bytes, ordinals - d.rva + 2 * i, static_cast<uint32_t>(i));
    // An odd number of names leaves the 2-byte ordinals off a word boundary: three take 6 bytes,
    // padded to 8.
    d.align4();
    const uint32_t dir = d.reserve(40);
    d.word(dir + 12, module_name);
    d.word(dir + 16, 1);
    d.word(dir + 20, function_count);
    d.word(dir + 24, static_cast<uint32_t>(name_rvas.size()));
    d.word(dir + 28, functions);
    d.word(dir + 32, names);
    d.word(dir + 36, ordinals);
    return dir;
}

// Strings and thunk tables go in first, DLL by DLL, with their RVAs kept aside, because the
// descriptors must sit together in one array.
uint32_t add_imports(const TestImagePlan& plan, SectionData& d) {
    struct Tables {
        uint32_t name, lookup, address;
    };
    std::vector<Tables> tables;
    for (const TestImagePlan::Dll& dll : plan.imports) {
        std::vector<uint32_t> entries;
        for (const std::string& f : dll.functions) {
            if (!f.empty() && f[0] == '#') {
                // The top bit marks an import by ordinal: "#7" becomes 0x80000007. std::stoul
                // throws if no number follows the '#'.
                entries.push_back(0x80000000u | static_cast<uint32_t>(std::stoul(f.substr(1))));
            } else {
                // The hint word (1), then the name.
                entries.push_back(d.append_text(std::string("\x01\x00", 2) + f));
            }
        }
        // A zero entry ends each thunk table.
        entries.push_back(0);
        const uint32_t name = d.append_text(dll.name);
        const uint32_t lookup = d.append_words(entries);
        // The same entries a second time: the loader overwrites the address table with the
        // resolved addresses, while the lookup table keeps the names.
        const uint32_t address = d.append_words(entries);
        tables.push_back({name, lookup, address});
    }
    // The extra descriptor stays zero and ends the array; a plan without imports gets that one
    // alone.
    const uint32_t dir = d.reserve(20 * static_cast<uint32_t>(tables.size() + 1));
    for (size_t i = 0; i < tables.size(); ++i) {
        d.word(dir + 20 * static_cast<uint32_t>(i) + 0, tables[i].lookup);
        d.word(dir + 20 * static_cast<uint32_t>(i) + 12, tables[i].name);
        d.word(dir + 20 * static_cast<uint32_t>(i) + 16, tables[i].address);
    }
    return dir;
}

}  // namespace

std::vector<uint8_t> build_test_image(const TestImagePlan& plan) {
    std::vector<Section> sections;
    sections.push_back({".text", pe::kSectionCode | pe::kSectionExecute | 0x40000000u, {TestImagePlan::kCodeRva, std::vector<uint8_t>(16, 0xC3)}});
    sections.push_back({".rdata", 0x40000040u, {TestImagePlan::kDataRva, {}}});
    // This reference points into the vector, so everything that goes into .rdata must be added
    // before the next push_back, which may move the elements.
    SectionData& data = sections.back().data;
    uint32_t directory_rva[pe::kDirectoryCount] = {};
    uint32_t directory_size[pe::kDirectoryCount] = {};
    directory_rva[pe::kExportDirectory] = add_exports(plan, data);
    directory_size[pe::kExportDirectory] = 40;
    directory_rva[pe::kImportDirectory] = add_imports(plan, data);
    directory_size[pe::kImportDirectory] = 20 * static_cast<uint32_t>(plan.imports.size() + 1);
    // The directory is all zeros and independent of the .tls section below, so a test can ask for
    // either alone.
    if (plan.tls_directory) {
        directory_rva[pe::kTlsDirectory] = data.reserve(24);
        directory_size[pe::kTlsDirectory] = 24;
    }
    if (plan.delay_imports) {
        directory_rva[pe::kDelayImportDirectory] = data.reserve(32);
        directory_size[pe::kDelayImportDirectory] = 32;
    }
    // .rdata may grow past one page, so the next section starts at the first page boundary after
    // it: an end at 0x20A8 gives 0x3000.
    uint32_t next_rva = round_up(data.here(), kPage);
    if (plan.relocations) {
        std::vector<uint8_t> block;
        put32(block, 0, TestImagePlan::kCodeRva);
        // The block's size: 8 bytes of header and two 2-byte entries.
        put32(block, 4, 12);
        // An entry holds the type in its top 4 bits and the offset in the page below, here RVA
        // 0x1004.
        put16(block, 8, (pe::kRelocationHighLow << 12) | 0x4);
        // Without the second fix-up, a zero entry pads the block to a multiple of four; the loader
        // skips it.
        put16(block, 10, plan.other_relocation_type ? (1u << 12) | 0x8 : 0);
        sections.push_back({".reloc", 0x42000040u, {next_rva, block}});
        directory_rva[pe::kRelocationDirectory] = next_rva;
        directory_size[pe::kRelocationDirectory] = static_cast<uint32_t>(block.size());
        next_rva += kPage;
    }
    if (plan.tls_section) {
        sections.push_back({".tls", 0xC0000040u, {next_rva, std::vector<uint8_t>(8, 0)}});
        next_rva += kPage;
    }

    // Sized in full from the start, so that the first section's raw data lands at 0x400.
    std::vector<uint8_t> file(kHeadersSize, 0);
    put16(file, 0, 0x5A4D);
    put32(file, 0x3C, kPeAt);
    put32(file, kPeAt, 0x00004550);
    put16(file, kCoffAt + 0, plan.machine);
    put16(file, kCoffAt + 2, static_cast<uint32_t>(sections.size()));
    put16(file, kCoffAt + 16, kOptionalSize);
    put16(file, kCoffAt + 18, plan.characteristics);
    put16(file, kOptionalAt + 0, pe::kMagicPe32);
    put32(file, kOptionalAt + 16, plan.entry_point);
    put32(file, kOptionalAt + 28, plan.image_base);
    put32(file, kOptionalAt + 32, plan.section_alignment);
    put32(file, kOptionalAt + 36, plan.file_alignment);
    put16(file, kOptionalAt + 40, plan.os_version[0]);
    put16(file, kOptionalAt + 42, plan.os_version[1]);
    put16(file, kOptionalAt + 48, plan.subsystem_version[0]);
    put16(file, kOptionalAt + 50, plan.subsystem_version[1]);
    // The image size is the page boundary after the last section: 0x4000 for the default plan,
    // whose .reloc sits at 0x3000.
    put32(file, kOptionalAt + 56, next_rva);
    put32(file, kOptionalAt + 60, kHeadersSize);
    put16(file, kOptionalAt + 68, plan.subsystem);
    put32(file, kOptionalAt + 92, pe::kDirectoryCount);
    // Directories the plan leaves out keep RVA 0 and size 0, which marks them absent.
    for (int i = 0; i < pe::kDirectoryCount; ++i) {
        put32(file, kOptionalAt + 96 + 8 * i, directory_rva[i]);
        put32(file, kOptionalAt + 100 + 8 * i, directory_size[i]);
    }
    for (size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        const size_t h = kSectionTableAt + 40 * i;
        const uint32_t raw_size = round_up(static_cast<uint32_t>(s.data.bytes.size()), kRawAlign);
        // Raw data follows in section order: with the default plan .text is at 0x400, .rdata at
        // 0x600 and .reloc at 0x800.
        const uint32_t raw_offset = static_cast<uint32_t>(file.size());
        // The name field has 8 bytes, already zero, so shorter names come out padded.
        for (int c = 0; s.name[c]; ++c) file[h + c] = static_cast<uint8_t>(s.name[c]);
        put32(file, h + 8, static_cast<uint32_t>(s.data.bytes.size()));
        put32(file, h + 12, s.data.rva);
        put32(file, h + 16, raw_size);
        put32(file, h + 20, raw_offset);
        put32(file, h + 36, s.characteristics);
        file.insert(file.end(), s.data.bytes.begin(), s.data.bytes.end());
        // Padding to the raw size keeps the next section's file offset a multiple of 0x200.
        file.resize(raw_offset + raw_size, 0);
    }
    return file;
}
