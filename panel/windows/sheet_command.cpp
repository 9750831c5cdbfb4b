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
    "Puts the frames side by side on one picture, N to a row, scaled by S,\n"
    "each labelled with its label or its file name. A frame and the sheet may\n"
    "be at most 16384 pixels a side and 256 MiB.\n"
    "\n";

}  // namespace

// Every check that can be made from the arguments and the files' declared sizes comes before the
// first decode. The frames are then shrunk one by one, and OUT is written last, so a bad frame
// ends the command before OUT or its folder is touched.
int command_sheet(const std::vector<std::string>& args) {
    CommandLine line;
    // A code of 0 or more means the command line already settled the run and is the exit code; a
    // negative one means go on.
    const int code = read_command_line(args, {Opt::columns, Opt::sheet_scale, Opt::labels}, "sheet", kSheetHelp, &line);
    if (code >= 0) return code;
    const std::string out = line.positional.empty() ? "" : line.positional[0];
    // With no positional argument the offset stays 0, since begin() + 1 would lie past the end of
    // an empty list.
    const std::vector<std::string> inputs(line.positional.begin() + (out.empty() ? 0 : 1), line.positional.end());
    const std::vector<std::string>& labels = line.values.labels;
    int columns = line.values.columns;
    const double scale = line.values.sheet_scale;
    if (out.empty() || inputs.empty()) return usage_error("sheet needs OUT.png and at least one frame", "sheet");
    // Labels go to frames by position, so 2 labels for 3 frames are refused rather than leaving
    // one frame without.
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
    // Zero columns means one row of up to five: 3 frames give 3 columns, 7 give 5 and a second
    // row.
    if (columns == 0) columns = std::min<int>(static_cast<int>(inputs.size()), 5);
    SheetLayout layout;
    if (!lay_out_sheet(sizes, columns, &layout, &error)) return error_exit(out + ": " + error);
    // Each frame is decoded and scaled at once: only the small ones are held.
    std::vector<Picture> small(inputs.size());
    // Each tile points into small, which got its full size beforehand: growing it while tiles
    // exist would leave their pointers dangling.
    std::vector<SheetTile> tiles;
    for (size_t i = 0; i < inputs.size(); ++i) {
        Picture picture;
        {
            MemoryUse memory("the picture " + inputs[i]);
            if (!read_png(inputs[i], &picture, &error)) return error_exit(error);
        }
        MemoryUse memory("the sheet's tiles (" + std::to_string(i + 1) + " of " + std::to_string(inputs.size()) + ")");
        small[i] = scaled(picture, scale);
        // Without labels the name loses its folder and ending: shots/a.png is labelled "a".
        tiles.push_back(SheetTile{&small[i], labels.empty() ? utf8_name(file_path(inputs[i]).stem()) : labels[i]});
    }
    // A bare sheet.png has an empty parent, and then there is no folder to prepare.
    const std::string parent = utf8_name(file_path(out).parent_path());
    if (!parent.empty() && !prepare_output_dir(parent, &error)) return error_exit(error);
    MemoryUse memory("the sheet of " + std::to_string(layout.width) + " x " + std::to_string(layout.height) + " pixels");
    if (!write_png(out, contact_sheet(tiles, layout, draw_wide_label), &error)) return error_exit(error);
    std::printf("wrote %s (%zu frame%s)\n", out.c_str(), inputs.size(), inputs.size() == 1 ? "" : "s");
    return 0;
}
