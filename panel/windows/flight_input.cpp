// flight_input.cpp - opening the flight file or standard input for reading.
#include "panel/windows/flight_input.h"

#include <cstdio>

#include "panel/drawing/file_io.h"

// Opens a flight by path, or standard input for "-", and puts a FlightReader on top of it.
// check_flight reads such a flight through once to learn its frame count, which
// frame_range_problem can then hold a requested range against.
bool is_standard_input(const std::string& path) { return path == "-"; }

bool FlightInput::open(const std::string& path, int fps, std::string* error) {
    if (is_standard_input(path)) {
        name_ = "standard input";
        source_ = std::make_unique<FileSource>(stdin);
    } else {
        name_ = path;
        source_ = std::make_unique<FileSource>();
        // A device name would open the device (and wait on it); the name is UTF-8.
        if (!check_not_device(path, error) || !source_->open(file_path(path), error)) return false;
    }
    // The reader gets a bare pointer to the source, which this object owns, so source_ must stay
    // in place as long as the reader is used.
    reader_ = std::make_unique<FlightReader>(source_.get(), name_, FlightOptions{fps});
    return reader_->start(error);
}

bool check_flight(const std::string& path, int fps, int* frames, bool* timed, std::string* error) {
    FlightInput flight;
    if (!flight.open(path, fps, error)) return false;
    FlightRow row;
    // The rows themselves are dropped; reading to the end is what counts the frames and finds
    // errors in late rows. next returns false both at the end and on an error, and only the text
    // in *error tells them apart, so it must be empty on entry.
    while (flight.reader().next(&row, error)) {
    }
    if (!error->empty()) return false;
    *frames = flight.reader().frames();
    *timed = flight.reader().timed();
    print_flight_notes(flight.name(), flight.reader(), fps);
    return true;
}

std::string frame_range_problem(const std::string& path, int first, int last, int frames, bool timed) {
    if (frames == 0) return path + ": the flight has no rows (no frames to run)";
    // A negative last means up to the final frame: with 100 frames it becomes 99. A range of 0-120
    // is then refused, as 120 is not below 100.
    if (last < 0) last = frames - 1;
    if (first < frames && last < frames) return "";
    return "--frames " + std::to_string(first) + "-" + std::to_string(last) + ": the flight " +
           (timed ? "makes " + std::to_string(frames) + " frames (" : "has " + std::to_string(frames) + " rows (frames ") +
           "0 to " + std::to_string(frames - 1) + ")";
}

void print_flight_notes(const std::string& name, const FlightReader& reader, int fps) {
    for (const std::string& note : reader.notes()) std::fprintf(stderr, "panel: %s\n", note.c_str());
    if (reader.timed() && reader.frames() > 0)
        std::fprintf(stderr, "panel: note: %s: time-stamped rows from %g to %g s make %d frame%s at %d a second\n",
                     name.c_str(), reader.first_time(), reader.last_time(), reader.frames(),
                     reader.frames() == 1 ? "" : "s", fps);
}
