// contact_sheet.cpp - lays the bitmaps out on shelves and writes the PNG.
#include "contact_sheet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "stroke_font.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace bitmaps {
namespace {

// Each entry becomes a labelled block, the blocks are given places on shelves, and the finished
// sheet goes to stb_image_write as packed RGB bytes. All blocks are drawn and placed before the
// sheet exists, because its size follows from the placements. blocks and places run in parallel,
// so entry i of one belongs to entry i of the other. The window tint is applied to the blocks,
// which leaves the entries' own canvases unchanged.
constexpr int kSheetWidth = 4200;
constexpr int kMaxSectionHeight = 760;
constexpr int kMaxSectionWidth = 2000;
constexpr int kGap = 8;      // between sections of one picture
constexpr int kMargin = 24;  // between pictures
constexpr Rgb kSheetBackground{48, 48, 52};
constexpr Rgb kWindowTint{24, 32, 80};
constexpr Rgb kLabelColour{230, 230, 230};
constexpr TextStyle kLabel{11, 7, 1, 2, kLabelColour};

std::string label_of(const Picture& p, const Canvas& drawn) {
    char id[8];
    std::snprintf(id, sizeof id, "%04X", unsigned(p.id));
    std::string name = p.file;
    // Without a dot rfind returns npos, and substr then keeps the whole name.
    name = name.substr(0, name.rfind('.'));
    // The id is already printed in front, so a file name starting with it loses those five
    // characters: id 0x0A12 with "0A12_ROSE" leaves "ROSE". The match is case-sensitive and runs
    // before the upper-casing below.
    if (name.compare(0, 5, std::string(id) + "_") == 0) name = name.substr(5);
    std::string text = std::string(id) + " " + p.folder + " " + name + "  " + std::to_string(drawn.width()) + "X" +
                       std::to_string(drawn.height()) + " " + std::to_string(p.bits) + "-BIT";
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The picture cut into sections, each no taller or wider than the limits,
// laid side by side (tall strips) or stacked (wide strips), with a label.
Canvas block_of(const SheetEntry& e) {
    const Canvas& d = e.drawn;
    // Columns come from the height and rows from the width, both rounded up: a strip 2000 tall
    // gives (2000 + 759) / 760 = 3 columns.
    const int columns = (d.height() + kMaxSectionHeight - 1) / kMaxSectionHeight;
    const int rows = (d.width() + kMaxSectionWidth - 1) / kMaxSectionWidth;
    const int section_h = std::min(d.height(), kMaxSectionHeight);
    const int section_w = std::min(d.width(), kMaxSectionWidth);
    const std::string label = label_of(*e.picture, d);
    const int label_h = kLabel.height + 6;
    // A narrow picture still gets a block as wide as its label, so the text is not clipped.
    const int w = std::max(columns * section_w + (columns - 1) * kGap, text_width(label, kLabel));
    const int h = label_h + rows * section_h + (rows - 1) * kGap;
    Canvas block(w, h, kSheetBackground);
    draw_text(block, 0, 0, label, kLabel);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int fx = r * kMaxSectionWidth, fy = c * kMaxSectionHeight;
            // The last section holds only what remains: for a height of 2000 the third starts at
            // fy = 1520 and is 480 tall.
            const int cw = std::min(section_w, d.width() - fx), ch = std::min(section_h, d.height() - fy);
            block.blit(d, fx, fy, cw, ch, c * (section_w + kGap), label_h + r * (section_h + kGap));
        }
    return block;
}

}  // namespace

bool write_contact_sheet(const std::vector<SheetEntry>& entries, const std::string& path, std::string* error) {
    // Shelf packing: blocks left to right, a new shelf when the row is full.
    std::vector<Canvas> blocks;
    for (const SheetEntry& e : entries) {
        Canvas b = block_of(e);
        b.replace(colour::window, kWindowTint);
        blocks.push_back(std::move(b));
    }
    struct Place { int x, y; };
    std::vector<Place> places;
    int x = kMargin, y = kMargin, shelf_h = 0, width = 0;
    for (const Canvas& b : blocks) {
        // The first condition keeps a block wider than the sheet on the shelf it would start,
        // instead of leaving an empty shelf above it.
        if (x > kMargin && x + b.width() > kSheetWidth) {
            x = kMargin;
            y += shelf_h + kMargin;
            shelf_h = 0;
        }
        places.push_back({x, y});
        x += b.width() + kMargin;
        // x already includes the margin after the block, so the widest shelf sets the sheet's
        // width, right margin included. A shelf filled exactly to 4200 therefore makes the sheet
        // 4224 wide.
        width = std::max(width, x);
        shelf_h = std::max(shelf_h, b.height());
    }
    // y is still the top of the last shelf, so that shelf's height has to be added here.
    Canvas sheet(width, y + shelf_h + kMargin, kSheetBackground);
    for (size_t i = 0; i < blocks.size(); ++i)
        sheet.blit(blocks[i], 0, 0, blocks[i].width(), blocks[i].height(), places[i].x, places[i].y);

    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(sheet.width()) * size_t(sheet.height()) * 3);
    for (Rgb p : sheet.pixels()) {
        rgb.push_back(p.r);
        rgb.push_back(p.g);
        rgb.push_back(p.b);
    }
    stbi_write_png_compression_level = 4;  // a large sheet; speed over size
    if (!stbi_write_png(path.c_str(), sheet.width(), sheet.height(), 3, rgb.data(), sheet.width() * 3)) {
        if (error) *error = "cannot write the PNG file";
        return false;
    }
    return true;
}

}  // namespace bitmaps
