// pe_reader.cpp - bounds-checked parsing of PE32 headers, import, export and
// base relocation tables.
#include "compat/pe_reader.h"

#include <fstream>
#include <iterator>

namespace {

// Little-endian reads that fail, instead of reading past the end, with the
// first problem kept as the error.
class Bytes {
public:
    // Keeps a reference and makes no copy, so the vector must outlive this object and stay
    // unchanged while it is in use.
    explicit Bytes(const std::vector<uint8_t>& b) : b_(b) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The first message wins because reads after a failure return 0 and can set off further
    // complaints that would hide the cause. An empty message would not count as a failure, since
    // ok() tests for an empty error.
    void fail(const std::string& message) {
        if (error_.empty()) error_ = message;
    }

    // The sum is made in 64 bits. With 32-bit arithmetic an offset of 0xFFFFFFFF and a length of 4
    // would wrap to 3 and pass.
    bool has(uint64_t offset, uint64_t length) const { return offset + length <= b_.size(); }

    uint32_t u8(uint64_t offset, const char* what) { return read(offset, 1, what); }
    uint16_t u16(uint64_t offset, const char* what) { return static_cast<uint16_t>(read(offset, 2, what)); }
    uint32_t u32(uint64_t offset, const char* what) { return read(offset, 4, what); }

    // A zero-terminated text of at most `limit` characters starting at `offset`.
    std::string text(uint64_t offset, size_t limit, const char* what) {
        std::string s;
        // With a limit of 512, a text of 512 characters is accepted if the next byte is zero; a
        // 513th character ends the loop. Reaching the end of the file and exceeding the limit both
        // lead to the failure below.
        for (uint64_t i = offset; i < b_.size() && s.size() <= limit; ++i) {
            if (b_[i] == 0) return s;
            s.push_back(static_cast<char>(b_[i]));
        }
        fail(std::string(what) + ": text not terminated inside the file");
        return {};
    }

private:
    uint32_t read(uint64_t offset, int length, const char* what) {
        if (!has(offset, static_cast<uint64_t>(length))) {
            fail(std::string(what) + ": past the end of the file");
            return 0;
        }
        uint32_t v = 0;
        // Goes from the last byte to the first, so the bytes 4D 5A give 0x5A4D.
        for (int i = length - 1; i >= 0; --i) v = (v << 8) | b_[offset + i];
        return v;
    }

    const std::vector<uint8_t>& b_;
    std::string error_;
};

constexpr size_t kNameLimit = 512;
constexpr size_t kCoffHeaderSize = 20;
// Made up of 96 bytes of fixed fields and 16 directories of 8 bytes each.
constexpr size_t kPe32OptionalHeaderSize = 224;
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kImportDescriptorSize = 20;

// File offset of `rva`, inside the raw data of a section or the headers.
bool file_offset(const PeImage& image, uint32_t headers_size, uint32_t rva, uint64_t& offset) {
    // The headers are mapped at the start of the image unchanged, so an address inside them equals
    // its file offset. Whether the file really reaches that far is left to the read that follows.
    if (rva < headers_size) {
        offset = rva;
        return true;
    }
    const PeSection* s = image.section_at(rva);
    // A section can be larger in memory than in the file, and the loader fills the rest with
    // zeros. With a raw size of 0x200 and a virtual size of 0x1000, position 0x300 belongs to the
    // section but has no file bytes, so it has no offset.
    if (!s || rva - s->virtual_address >= s->raw_size) return false;
    offset = uint64_t{s->raw_offset} + (rva - s->virtual_address);
    return true;
}

// Fills the caller's image in place, so after a failure it holds whatever was read up to that
// point. Reads are mostly not tested one by one: a failed read gives 0, the error stays set, and
// ok() is tested before a result is stored in a list or steers a loop.
class Parser {
public:
    Parser(const std::vector<uint8_t>& bytes, PeImage& image) : in_(bytes), image_(image) {}

    bool run(std::string& error) {
        // The headers must come first: the other three steps need the directories, the section
        // list and headers_size_ to turn addresses into offsets.
        headers();
        if (in_.ok()) exports();
        if (in_.ok()) imports();
        if (in_.ok()) relocations();
        error = in_.error();
        return in_.ok();
    }

private:
    // Gives offset 0 on failure, which is a readable place in most files. What is read there means
    // nothing, so callers must look at ok() before keeping it.
    uint64_t at(uint32_t rva, const char* what) {
        uint64_t offset = 0;
        if (!file_offset(image_, headers_size_, rva, offset)) in_.fail(std::string(what) + ": address outside the file's sections");
        return offset;
    }

    void headers() {
        // For an empty file the read has already recorded "DOS header: past the end of the file",
        // and the message here is dropped because the first one is kept.
        if (in_.u16(0, "DOS header") != 0x5A4D) return in_.fail("not an MZ executable");
        const uint32_t pe_at = in_.u32(0x3C, "DOS header");
        if (!in_.ok()) return;
        if (in_.u32(pe_at, "PE signature") != 0x00004550) return in_.fail("no PE signature");
        const uint64_t coff = uint64_t{pe_at} + 4;
        image_.machine = in_.u16(coff + 0, "file header");
        const uint16_t section_count = in_.u16(coff + 2, "file header");
        const uint16_t optional_size = in_.u16(coff + 16, "file header");
        image_.file_characteristics = in_.u16(coff + 18, "file header");
        const uint64_t opt = coff + kCoffHeaderSize;
        image_.magic = in_.u16(opt + 0, "optional header");
        if (!in_.ok()) return;
        // Requiring 224 bytes ensures that the declared header has room for all 16 directories
        // read below.
        if (image_.magic != pe::kMagicPe32 || optional_size < kPe32OptionalHeaderSize)
            return in_.fail("not a PE32 (32-bit) optional header");
        image_.entry_point = in_.u32(opt + 16, "optional header");
        image_.image_base = in_.u32(opt + 28, "optional header");
        image_.section_alignment = in_.u32(opt + 32, "optional header");
        image_.file_alignment = in_.u32(opt + 36, "optional header");
        image_.os_version[0] = in_.u16(opt + 40, "optional header");
        image_.os_version[1] = in_.u16(opt + 42, "optional header");
        image_.subsystem_version[0] = in_.u16(opt + 48, "optional header");
        image_.subsystem_version[1] = in_.u16(opt + 50, "optional header");
        image_.size_of_image = in_.u32(opt + 56, "optional header");
        headers_size_ = in_.u32(opt + 60, "optional header");
        image_.subsystem = in_.u16(opt + 68, "optional header");
        image_.dll_characteristics = in_.u16(opt + 70, "optional header");
        const uint32_t directory_count = in_.u32(opt + 92, "optional header");
        // The count comes from the file, so it is capped at the size of the array. Directories
        // beyond a smaller count keep their zero address, which the later steps take as absent.
        for (uint32_t d = 0; d < directory_count && d < pe::kDirectoryCount; ++d) {
            image_.directories[d].rva = in_.u32(opt + 96 + 8 * d, "data directory");
            image_.directories[d].size = in_.u32(opt + 100 + 8 * d, "data directory");
        }
        // The table follows the optional header at its declared size, which may be more than 224.
        const uint64_t table = opt + optional_size;
        if (!in_.has(table, uint64_t{section_count} * kSectionHeaderSize)) return in_.fail("section table: past the end of the file");
        for (uint16_t i = 0; i < section_count; ++i) {
            const uint64_t h = table + uint64_t{i} * kSectionHeaderSize;
            PeSection s;
            // A name of exactly eight characters has no terminating zero, so the count has to end
            // the loop too.
            for (int c = 0; c < 8; ++c) {
                const char ch = static_cast<char>(in_.u8(h + c, "section name"));
                if (ch == 0) break;
                s.name.push_back(ch);
            }
            s.virtual_size = in_.u32(h + 8, "section header");
            s.virtual_address = in_.u32(h + 12, "section header");
            s.raw_size = in_.u32(h + 16, "section header");
            s.raw_offset = in_.u32(h + 20, "section header");
            s.characteristics = in_.u32(h + 36, "section header");
            // A section without raw data, such as one for uninitialised variables, has no bytes to
            // check, so its offset is ignored.
            if (s.raw_size && !in_.has(s.raw_offset, s.raw_size)) return in_.fail("section " + s.name + ": raw data past the end of the file");
            image_.sections.push_back(s);
        }
    }

    void exports() {
        const PeDirectory& d = image_.directories[pe::kExportDirectory];
        if (d.rva == 0) return;
        const uint64_t dir = at(d.rva, "export directory");
        image_.export_function_count = in_.u32(dir + 20, "export directory");
        const uint32_t name_count = in_.u32(dir + 24, "export directory");
        const uint32_t names_rva = in_.u32(dir + 32, "export directory");
        // Testing ok() here ends the loop at the first bad entry, however large a name count the
        // file claims.
        for (uint32_t i = 0; i < name_count && in_.ok(); ++i) {
            const uint64_t entry = at(names_rva + 4 * i, "export name table");
            const uint32_t name_rva = in_.u32(entry, "export name table");
            const uint64_t name = at(name_rva, "export name");
            if (in_.ok()) image_.export_names.push_back(in_.text(name, kNameLimit, "export name"));
        }
    }

    void imports() {
        const PeDirectory& d = image_.directories[pe::kImportDirectory];
        if (d.rva == 0) return;
        // The table is read up to its all-zero descriptor, without using the directory's size. A
        // table with no terminator ends in an error once an address or a read falls outside the
        // file.
        for (uint32_t index = 0; in_.ok(); ++index) {
            const uint64_t desc = at(d.rva + index * kImportDescriptorSize, "import directory");
            const uint32_t lookup_rva = in_.u32(desc + 0, "import descriptor");
            const uint32_t name_rva = in_.u32(desc + 12, "import descriptor");
            const uint32_t address_rva = in_.u32(desc + 16, "import descriptor");
            if (!in_.ok() || (name_rva == 0 && lookup_rva == 0 && address_rva == 0)) return;
            const std::string dll = in_.text(at(name_rva, "import DLL name"), kNameLimit, "import DLL name");
            // Some linkers leave out the lookup table. In the file, the address table then holds
            // the same entries, as the loader overwrites it only at load time.
            const uint32_t thunks = lookup_rva ? lookup_rva : address_rva;
            for (uint32_t t = 0; in_.ok(); ++t) {
                const uint32_t entry = in_.u32(at(thunks + 4 * t, "import lookup table"), "import lookup table");
                if (!in_.ok() || entry == 0) break;
                PeImport import;
                import.dll = dll;
                // The top bit marks an import by ordinal, with the number in the low 16 bits:
                // 0x80000011 is ordinal 17. Otherwise the entry is the address of a 16-bit hint
                // followed by the name, hence the 2 bytes skipped.
                if (entry & 0x80000000u) {
                    import.by_ordinal = true;
                    import.ordinal = static_cast<uint16_t>(entry & 0xFFFF);
                } else {
                    import.function = in_.text(at(entry, "import name") + 2, kNameLimit, "import name");
                }
                if (in_.ok()) image_.imports.push_back(import);
            }
        }
    }

    void relocations() {
        const PeDirectory& d = image_.directories[pe::kRelocationDirectory];
        if (d.rva == 0 || d.size == 0) return;
        const uint64_t start = at(d.rva, "relocation directory");
        if (!in_.ok()) return;
        if (!in_.has(start, d.size)) return in_.fail("relocation directory: past the end of the file");
        uint64_t block = start;
        while (block + 8 <= start + d.size && in_.ok()) {
            const uint32_t block_size = in_.u32(block + 4, "relocation block");
            // The size includes the 8-byte block header. Without the lower bound, a size of 0
            // would leave the loop on the same block for ever.
            if (block_size < 8 || block + block_size > start + d.size) return in_.fail("relocation block: bad size");
            for (uint64_t e = block + 8; e + 2 <= block + block_size; e += 2) {
                // The top four bits are the type and the low twelve the position in the page, so
                // 0x3010 is a HIGHLOW fix-up at 0x010. Padding entries, which round a block up to
                // a multiple of four bytes, are counted in neither total.
                const uint16_t type = in_.u16(e, "relocation entry") >> 12;
                if (type == pe::kRelocationHighLow)
                    ++image_.high_low_relocations;
                else if (type != pe::kRelocationAbsolute)
                    ++image_.other_relocations;
            }
            block += block_size;
        }
    }

    Bytes in_;
    PeImage& image_;
    uint32_t headers_size_ = 0;
};

}  // namespace

const PeSection* PeImage::section_at(uint32_t rva) const {
    for (const PeSection& s : sections) {
        const uint32_t extent = s.virtual_size > s.raw_size ? s.virtual_size : s.raw_size;
        // Comparing the distance from the section start avoids adding address and extent, a sum
        // that could wrap in 32 bits.
        if (rva >= s.virtual_address && rva - s.virtual_address < extent) return &s;
    }
    return nullptr;
}

bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // These iterators take raw characters, so whitespace is kept, and binary mode prevents newline
    // translation on Windows. The previous contents of bytes are replaced.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool read_pe(const std::vector<uint8_t>& bytes, PeImage& image, std::string& error) {
    // Parsing appends to the lists and increments the relocation counters, so an image used before
    // must start empty or old records would mix with the new.
    image = PeImage{};
    return Parser(bytes, image).run(error);
}
