// sheet_command.cpp - panel sheet: a contact sheet of frames.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "panel/core/contact_sheet.h"
#include "panel/core/output_files.h"
#include "panel/core/png_encoder.h"
#include "panel/windows/command_line.h"
#include "panel/windows/commands.h"

namespace {

const char kSheetHelp[] =
    "usage: panel sheet OUT.png FRAME.png... [--columns N] [--scale S] [--labels A,B,...]\n"
    "\n"
    "Puts the frames side by side on one picture, N to a row (default: all in\n"
    "one row up to 5), scaled by S (default 0.5), each labelled with its label\n"
    "or, without --labels, its file name.\n";

}  // namespace

int command_sheet(const std::vector<std::string>& args) {
    std::string out;
    std::vector<std::string> inputs, labels;
    int columns = 0;
    double scale = 0.5;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& k = args[i];
        if (is_help(k)) {
            std::fputs(kSheetHelp, stdout);
            return 0;
        }
        const bool has_value = i + 1 < args.size();
        if (k == "--columns") {
            if (!has_value || !parse_int(args[++i], &columns) || columns < 1)
                return usage_error("--columns needs a whole number of 1 or more", "sheet");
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
            return usage_error("unknown option " + k, "sheet");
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
    std::vector<Picture> pictures(inputs.size());
    std::vector<SheetTile> tiles;
    std::string error;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!read_png(inputs[i], &pictures[i], &error)) return error_exit(error);
        tiles.push_back(SheetTile{&pictures[i], labels.empty() ? std::filesystem::path(inputs[i]).stem().string()
                                                               : labels[i]});
    }
    if (columns == 0) columns = std::min<int>(static_cast<int>(inputs.size()), 5);
    const std::filesystem::path parent = std::filesystem::path(out).parent_path();
    if (!parent.empty() && !prepare_output_dir(parent.string(), &error)) return error_exit(error);
    if (!write_png(out, contact_sheet(tiles, columns, scale), &error)) return error_exit(error);
    std::printf("wrote %s (%zu frames)\n", out.c_str(), inputs.size());
    return 0;
}

