// sheet_command.cpp - panel sheet: a contact sheet of frames.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "panel/drawing/contact_sheet.h"
#include "panel/drawing/file_io.h"
#include "panel/drawing/output_files.h"
#include "panel/windows/command_line.h"
#include "panel/windows/commands.h"
#include "panel/windows/gdi_text.h"

namespace {

const char kSheetHelp[] =
    "usage: panel sheet OUT.png FRAME.png... [--columns N] [--scale S] [--labels A,B,...]\n"
    "\n"
    "Puts the frames side by side on one picture, N to a row (default: all in\n"
    "one row up to 5), scaled by S (default 0.5), each labelled with its label\n"
    "or, without --labels, its file name. A frame and the sheet may be at most\n"
    "16384 pixels a side and 256 MiB.\n";

}  // namespace

int command_sheet(const std::vector<std::string>& args) {
    std::string out;
    std::vector<std::string> inputs, labels, given;
    int columns = 0;
    double scale = 0.5;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& k = args[i];
        if (is_help(k)) {
            std::fputs(kSheetHelp, stdout);
            return 0;
        }
        if (k.rfind("--", 0) == 0 && repeated_option(&given, k))
            return usage_error(k + " is given twice (it may be given once)", "sheet");
        const bool has_value = i + 1 < args.size();
        if (k == "--columns") {
            if (!has_value || !parse_int_in(args[++i], 1, 10000, &columns))
                return usage_error("--columns needs a whole number from 1 to 10000", "sheet");
        } else if (k == "--scale") {
            char* end = nullptr;
            scale = has_value ? std::strtod(args[++i].c_str(), &end) : 0;
            if (!has_value || *end || !(scale > 0.01 && scale <= 4))
                return usage_error("--scale needs a number above 0.01 and at most 4", "sheet");
        } else if (k == "--labels") {
            if (!has_value) return usage_error("--labels needs a comma-separated list", "sheet");
            std::stringstream ss(args[++i]);
            std::string label;
            while (std::getline(ss, label, ',')) labels.push_back(label);
        } else if (!k.empty() && k[0] == '-') {
            return unknown_option(k, kSheetHelp, "sheet");
        } else if (out.empty()) {
            out = k;
        } else {
            inputs.push_back(k);
        }
    }
    if (out.empty() || inputs.empty()) return usage_error("sheet needs OUT.png and at least one frame", "sheet");
    if (!labels.empty() && labels.size() != inputs.size())
        return usage_error("--labels gives " + std::to_string(labels.size()) + " labels for " +
                               std::to_string(inputs.size()) + " frames",
                           "sheet");
    std::string error;
    if (!check_not_device(out, &error)) return error_exit(error);
    // The layout first, from the sizes the files declare: a sheet beyond the
    // limits is refused before any picture is decoded.
    std::vector<PictureSize> sizes(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        PictureSize size;
        if (!check_not_device(inputs[i], &error) || !read_png_size(inputs[i], &size, &error)) return error_exit(error);
        if (!scaled_size(size, scale, &sizes[i], &error)) return error_exit(inputs[i] + ": " + error);
    }
    if (columns == 0) columns = std::min<int>(static_cast<int>(inputs.size()), 5);
    SheetLayout layout;
    if (!lay_out_sheet(sizes, columns, &layout, &error)) return error_exit(out + ": " + error);
    // Each frame is decoded and scaled at once: only the small ones are held.
    std::vector<Picture> small(inputs.size());
    std::vector<SheetTile> tiles;
    for (size_t i = 0; i < inputs.size(); ++i) {
        Picture picture;
        {
            MemoryUse memory("the picture " + inputs[i]);
            if (!read_png(inputs[i], &picture, &error)) return error_exit(error);
        }
        MemoryUse memory("the sheet's tiles (" + std::to_string(i + 1) + " of " + std::to_string(inputs.size()) + ")");
        small[i] = scaled(picture, scale);
        tiles.push_back(SheetTile{&small[i], labels.empty() ? utf8_name(file_path(inputs[i]).stem()) : labels[i]});
    }
    const std::string parent = utf8_name(file_path(out).parent_path());
    if (!parent.empty() && !prepare_output_dir(parent, &error)) return error_exit(error);
    MemoryUse memory("the sheet of " + std::to_string(layout.width) + " x " + std::to_string(layout.height) + " pixels");
    if (!write_png(out, contact_sheet(tiles, layout, draw_wide_label), &error)) return error_exit(error);
    std::printf("wrote %s (%zu frames)\n", out.c_str(), inputs.size());
    return 0;
}
