// main.cpp - draw_bitmaps: draws every bitmap of the HUD and GPS modules and
// writes them as .bmp files, optionally with a contact sheet of them all.
//
//   draw_bitmaps --out DIR [--sheet FILE.png] [--quiet]
//
// The files land in DIR/hud/bitmaps/ and DIR/gps/bitmaps/ (DIR is the source
// tree to redraw them in place), with the HUD's resource script
// DIR/hud/bitmaps/qelmora.rc that embeds them, and the example aircraft's
// panel backgrounds in DIR/examples/aircraft/panel/. The drawing is deterministic:
// the same program writes the same bytes on every run.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "contact_sheet.h"
#include "dib_file.h"
#include "panel_backgrounds.h"
#include "pictures.h"

namespace {

// The caller picks the stream: `--help` sends the text to stdout and exits 0, while a bad command
// line sends it to stderr after the error message and exits 2.
void usage(FILE* to) {
    std::fputs(
        "usage: draw_bitmaps --out DIR [--sheet FILE.png] [--quiet]\n"
        "\n"
        "Draws the bitmaps of the HUD and GPS gauge modules into\n"
        "DIR/hud/bitmaps/ and DIR/gps/bitmaps/ (folders are created), and\n"
        "writes the HUD's resource script DIR/hud/bitmaps/qelmora.rc.\n"
        "\n"
        "  --out DIR         root folder to write into (required)\n"
        "  --sheet FILE.png  also write a labelled contact sheet of every bitmap\n"
        "  --quiet           print nothing but errors\n"
        "  --help            this text\n",
        to);
}

// Stats each prefix that ends before a slash or at the end of the path, parents first, because
// `mkdir` creates one level only. For `a/b` it handles `a` at position 1, then `a/b` at position
// 3. Starting at 1 keeps the empty prefix of an absolute path from being tried. An empty path
// returns true untouched.
bool make_folder(const std::string& path) {
    // Creates each missing folder along the path.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        struct stat info;
        if (stat(part.c_str(), &info) == 0) {
            // An existing folder is accepted, so repeated calls for the same path are harmless; a
            // plain file in the way is a failure.
            if (!S_ISDIR(info.st_mode)) return false;
        } else if (mkdir(part.c_str(), 0777) != 0) {
            return false;
        }
    }
    return true;
}

// Binary mode keeps the bytes exactly as encoded, and an existing file is overwritten.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the condition so that it runs even after a short write. Its result
    // counts too, since buffered data may only reach the disk, and fail, at that point.
    return std::fclose(f) == 0 && ok;
}

// The HUD module's resource script: every HUD picture under its id as a
// US English bitmap resource, paths relative to the script's folder.
std::string hud_resource_script() {
    std::string rc =
        "// qelmora.rc - the HUD's pictures and masks as US English bitmap resources.\n"
        "// Written by tools/bitmaps together with the pictures (./run bitmaps).\n"
        "LANGUAGE 0x09, 0x01\n\n";
    for (int i = 0; i < bitmaps::kPictureCount; ++i) {
        const bitmaps::Picture& p = bitmaps::kPictures[i];
        // Only pictures from the `hud` folder are listed; the script lies beside them, so the bare
        // file name is enough as a path.
        if (std::strcmp(p.folder, "hud") != 0) continue;
        // An entry has to fit in 95 characters, or `snprintf` cuts it and drops the newline. With
        // a four-digit id the fixed text takes 17, leaving 78 for the file name.
        char line[96];
        std::snprintf(line, sizeof line, "0x%04X BITMAP \"%s\"\n", unsigned(p.id), p.file);
        rc += line;
    }
    return rc;
}

}  // namespace

// Returns 2 for a bad command line and 1 for the first picture or file that fails; files written
// before that stay in place.
int main(int argc, char** argv) {
    std::string out, sheet;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        // An `--out` or `--sheet` that comes last, with no value after it, ends up in the
        // unexpected-argument branch. If either is repeated, the last value wins.
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if ((arg == "--out" || arg == "--sheet") && i + 1 < argc) {
            (arg == "--out" ? out : sheet) = argv[++i];
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            std::fprintf(stderr, "draw_bitmaps: unexpected argument '%s'\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    if (out.empty()) {
        std::fputs("draw_bitmaps: --out DIR is required\n", stderr);
        usage(stderr);
        return 2;
    }

    std::vector<bitmaps::SheetEntry> drawn;
    for (int i = 0; i < bitmaps::kPictureCount; ++i) {
        const bitmaps::Picture& p = bitmaps::kPictures[i];
        const std::string folder = out + "/" + p.folder + "/bitmaps";
        const std::string path = folder + "/" + p.file;
        std::string error;
        bitmaps::Canvas picture = p.draw();
        const std::vector<uint8_t> bytes = bitmaps::encode_dib(picture, p.bits, &error);
        // An empty result is the encoder's failure signal, with the reason in `error`.
        if (bytes.empty()) {
            std::fprintf(stderr, "draw_bitmaps: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        if (!make_folder(folder) || !write_file(path, bytes)) {
            std::fprintf(stderr, "draw_bitmaps: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
        if (!quiet) std::printf("wrote %s (%dx%d, %d-bit)\n", path.c_str(), picture.width(), picture.height(), p.bits);
        // The move comes last because the lines above still need the picture. Canvases are kept
        // only when a sheet was asked for.
        if (!sheet.empty()) drawn.push_back({&p, std::move(picture)});
    }
    // Panel backgrounds carry their whole relative path and go into neither the contact sheet nor
    // the resource script.
    for (int i = 0; i < bitmaps::kPanelBackgroundCount; ++i) {
        const bitmaps::PanelBackground& b = bitmaps::kPanelBackgrounds[i];
        const std::string path = out + "/" + b.path;
        std::string error;
        const bitmaps::Canvas picture = b.draw();
        const std::vector<uint8_t> bytes = bitmaps::encode_dib(picture, b.bits, &error);
        // The order matters: nothing touches the disk unless encoding worked, and the folder must
        // exist before the file is opened.
        if (bytes.empty() || !make_folder(path.substr(0, path.rfind('/'))) || !write_file(path, bytes)) {
            std::fprintf(stderr, "draw_bitmaps: cannot write %s: %s\n", path.c_str(),
                         bytes.empty() ? error.c_str() : std::strerror(errno));
            return 1;
        }
        if (!quiet) std::printf("wrote %s (%dx%d, %d-bit)\n", path.c_str(), picture.width(), picture.height(), b.bits);
    }
    // No folder is made here; the script relies on the picture loop having created `hud/bitmaps`
    // for at least one HUD picture.
    const std::string rc_path = out + "/hud/bitmaps/qelmora.rc";
    const std::string rc = hud_resource_script();
    if (!write_file(rc_path, std::vector<uint8_t>(rc.begin(), rc.end()))) {
        std::fprintf(stderr, "draw_bitmaps: cannot write %s: %s\n", rc_path.c_str(), std::strerror(errno));
        return 1;
    }
    if (!quiet) std::printf("wrote %s\n", rc_path.c_str());
    if (!sheet.empty()) {
        if (!quiet) {
            std::printf("writing the contact sheet...\n");
            // Flushed so that the notice shows before the sheet is written, even when stdout is
            // buffered.
            std::fflush(stdout);
        }
        std::string error;
        // The sheet's path is used as given, not placed under the `--out` folder.
        if (!bitmaps::write_contact_sheet(drawn, sheet, &error)) {
            std::fprintf(stderr, "draw_bitmaps: %s: %s\n", sheet.c_str(), error.c_str());
            return 1;
        }
        if (!quiet) std::printf("wrote %s\n", sheet.c_str());
    }
    return 0;
}
