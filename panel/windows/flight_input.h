// flight_input.h - the flight a command flies: a file by name, or standard
// input for "-", read frame by frame (flight.h).
//
//   FlightInput flight;
//   if (!flight.open(path, fps, &error)) ...      // up to the header
//   FlightState state(flight.reader().tokens());
//   while (flight.reader().next(&row, &error)) ...
//
// A file can be read twice: check_flight() reads it through first, so that
// an error anywhere stops a run before the module starts, and counts its
// frames. Standard input can only be read once.
#pragma once

#include <memory>
#include <string>

#include "panel/flights/flight.h"

class FlightInput {
public:
    // False with "FILE: no such file", "FILE:LINE:COLUMN: what", ...
    bool open(const std::string& path, int fps, std::string* error);
    FlightReader& reader() { return *reader_; }
    // The name messages use: the path, or "standard input".
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::unique_ptr<FileSource> source_;
    std::unique_ptr<FlightReader> reader_;
};

// Whether `path` names standard input.
bool is_standard_input(const std::string& path);

// Reads the flight file through; its frame count in *frames, whether it is
// time-stamped in *timed. Prints its
// notes (nan cells, a time-stamped flight's resampling) on stderr.
bool check_flight(const std::string& path, int fps, int* frames, bool* timed, std::string* error);

// What is wrong with --frames FIRST-LAST (LAST -1: to the end) for a flight
// of `frames` frames, or "" when it fits.
std::string frame_range_problem(const std::string& path, int first, int last, int frames, bool timed);

// Prints the reader's notes and, for a time-stamped flight, how its rows
// became frames, each as "panel: ..." on stderr.
void print_flight_notes(const std::string& name, const FlightReader& reader, int fps);
