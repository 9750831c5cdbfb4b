// import_command.cpp - panel import: a recorded track (GPX or IGC) turned
// into a flight file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "panel/drawing/output_files.h"
#include "panel/drawing/progress.h"
#include "panel/flights/text_format.h"
#include "panel/flights/track.h"
#include "panel/windows/command_line.h"
#include "panel/windows/commands.h"
#include "panel/windows/gpx_reader.h"

namespace {

// Runs panel import, from the command line to the written flight files. The track's bytes are read
// and their format taken from the option or sniffed, then one of two parsers fills a Track, which
// is checked, cleaned and split into parts. Each part is derived into the text of one flight and
// added to a shared batch, and the batch is committed after the last part. Errors leave through
// error_exit or usage_error as soon as they occur, so the summary and the "wrote" lines are
// printed only after a successful commit.
const char kImportHelp[] =
    "usage: panel import TRACK.gpx|TRACK.igc --out FLIGHT.csv [options]\n"
    "\n"
    "Turns a recorded track into a flight file at the frame rate: a GPX track\n"
    "(versions 1.0 and 1.1: trkpt with ele and time, as GPS units and route\n"
    "tools write them) or an IGC flight recorder file (B records; the date from\n"
    "HFDTE). The position is smoothed and resampled; ground track and speed come\n"
    "from the path, vertical speed from the smoothed altitude, bank from the turn\n"
    "rate for a coordinated turn, pitch from the flight-path angle plus an angle\n"
    "of attack, Mach from the true airspeed in the standard atmosphere, GPS\n"
    "distance and bearing to a waypoint. The flight's comment header says how\n"
    "each column was derived.\n"
    "\n"
    "What real devices record is mended, and a line says what was done:\n"
    "  import: 3 position glitches dropped, 2 gaps bridged (longest 14:52), standing still 0:00-2:41\n"
    "A point the track reaches only faster than its plausible speed (twice its\n"
    "90th percentile speed, plus 5 m/s) and leaves again is dropped; a pause in\n"
    "the recording is bridged on a straight line at a steady speed; below 2 kt\n"
    "the track stands still: heading and track hold, bank and climb are 0. DME\n"
    "reads -1 (none); the selected heading, altitude and airspeed hold the\n"
    "opening values. Times count from the track's first point.\n"
    "\n"
    "\n";

// GPX starts with '<' (after a byte-order mark and white space), or is
// UTF-16 text; IGC starts with its A record or any other record letter.
std::string sniff_format(const std::string& bytes) {
    // The two-byte patterns are built with an explicit length because a plain literal would end at
    // its null. Input shorter than a pattern simply does not match.
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0 ||
        bytes.compare(0, 2, std::string("<\0", 2)) == 0 || bytes.compare(0, 2, std::string("\0<", 2)) == 0)
        return "gpx";
    size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    if (i < bytes.size() && bytes[i] == '<') return "gpx";
    // Any capital letter is enough for IGC, so this is a guess that the parser has to confirm.
    // Empty or other input gives "", and the caller then asks for --format.
    if (i < bytes.size() && bytes[i] >= 'A' && bytes[i] <= 'Z') return "igc";
    return "";
}

// DIR/FLIGHT.csv and 2: DIR/FLIGHT-2.csv (the number before the extension).
std::string numbered(const std::string& path, size_t n) {
    // Finds where the file name starts, so that a dot in a directory is not taken for the
    // extension: "a.b/flight" and 2 give "a.b/flight-2". A name that begins with its only dot has
    // no extension either, so ".csv" becomes ".csv-2".
    const size_t name = path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= name) dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

}  // namespace

int command_import(const std::vector<std::string>& args) {
    CommandLine line;
    const int code = read_command_line(args,
                                       {Opt::out_file, Opt::wind, Opt::waypoint, Opt::elevation, Opt::aoa,
                                        Opt::smoothing, Opt::fps, Opt::split_gaps, Opt::track_format},
                                       "import", kImportHelp, &line);
    // A negative code means go on; zero or more is the exit code of a run that ends here.
    if (code >= 0) return code;
    if (line.positional.size() > 1) return usage_error("unexpected argument " + line.positional[1], "import");
    const std::string track_path = line.positional.empty() ? "" : line.positional[0];
    const std::string& out = line.values.out;
    std::string format = line.values.track_format;
    ImportOptions o = line.values.import;
    // The frame rate is parsed apart from the other import options and has to be copied in, since
    // derive_flight and the duration below use o.fps.
    o.fps = line.values.fps;
    if (track_path.empty()) return usage_error("import needs a track (TRACK.gpx or TRACK.igc)", "import");
    if (out.empty()) return usage_error("import needs --out FLIGHT.csv", "import");

    std::string bytes, error;
    if (!read_text(track_path, kTrackFile, &bytes, &error)) return error_exit(error);
    // A format given on the command line wins, and the content is looked at only without one.
    if (format.empty()) format = sniff_format(bytes);
    if (format.empty())
        return error_exit(track_path + ": neither a GPX (XML) nor an IGC file; --format gpx|igc says which");
    Track track;
    // Anything but "gpx" goes to the IGC parser.
    const bool read = format == "gpx" ? read_gpx(bytes, track_path, &track, &error)
                                      : parse_igc(bytes, track_path, &track, &error);
    // The check runs only on a track that was read, and either failure leaves its message in the
    // same string.
    if (!read || !check_track(&track, track_path, &error)) return error_exit(error);
    for (const std::string& note : track.notes)
        std::fprintf(stderr, "panel: note: %s: %s\n", track_path.c_str(), note.c_str());

    ImportSummary summary;
    const std::vector<Track> parts = clean_track(track, o, &summary);
    // Decided before the output directory is prepared, so a track with nothing left to fly creates
    // none.
    if (parts.empty())
        return error_exit(track_path + ": no two points of the track lie between gaps longer than " +
                          number_text(o.split_gaps_s) + " s, so no flight is left");
    summary.flights = static_cast<int>(parts.size());
    const std::string parent = utf8_name(file_path(out).parent_path());
    // A bare file name has no parent, and then there is no directory to prepare.
    if (!parent.empty() && !prepare_output_dir(parent, &error)) return error_exit(error);
    // Collects all flights of this run. An error in a later part returns before commit is reached.
    OutputBatch batch;
    std::vector<std::string> wrote;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string flight;
        std::unique_ptr<Progress> bar;
        int shown = 0;
        // The bar is made on the first call because the total is known only then. done is a
        // running total while step takes an increase: calls with 100 and 250 step by 100 and 150.
        auto progress = [&](long long done, long long total) {
            if (!bar)
                bar = std::make_unique<Progress>(parts.size() == 1 ? std::string("deriving the flight")
                                                                   : "deriving flight " + std::to_string(i + 1) +
                                                                         " of " + std::to_string(parts.size()),
                                                 static_cast<int>(total));
            bar->step(static_cast<int>(done) - shown);
            shown = static_cast<int>(done);
        };
        // Every part gets the start time of the whole track, not its own. A negative row count
        // means failure.
        const long long rows =
            derive_flight(parts[i], o, track_path, track.points[0].time_s, &flight, &summary, &error, progress);
        if (bar) bar->done();
        if (rows < 0) return error_exit(error);
        // With gap splitting asked for, even a single part is numbered, so FLIGHT.csv becomes
        // FLIGHT-1.csv.
        const std::string name = o.has_split_gaps ? numbered(out, i + 1) : out;
        if (!batch.add_text(name, flight, &error)) return error_exit(error);
        // The duration counts the steps between frames, not the frames: 301 rows at 30 fps last
        // 300 / 30 = 10 seconds.
        wrote.push_back(name + ": " + std::to_string(rows) + " frames (" +
                        clock_text(static_cast<double>(rows - 1) / o.fps) + " at " + std::to_string(o.fps) +
                        " fps) from " + std::to_string(parts[i].points.size()) + " points of " + track.source);
    }
    if (summary.lonely_points)
        std::fprintf(stderr, "panel: note: %s: %d point%s alone between two gaps dropped\n", track_path.c_str(),
                     summary.lonely_points, summary.lonely_points == 1 ? "" : "s");
    if (!batch.commit(&error)) return error_exit(error);
    std::printf("%s\n", summary_line(summary).c_str());
    for (const std::string& w : wrote) std::printf("wrote %s\n", w.c_str());
    return 0;
}
