// main.cpp - flightgen: writes the sample flight files.
//
//   flightgen [--out DIR]    writes approach.csv, takeoff.csv and gps-leg.csv
//                            into DIR (default: flights)
//
// Each file is written beside its final name and renamed into place, so a
// failed run leaves no half-written flight behind.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

#include "flights.h"

namespace {

void usage(std::FILE* to) {
    std::fputs("usage: flightgen [--out DIR]\n"
               "\n"
               "Writes the sample flights approach.csv, takeoff.csv and gps-leg.csv into DIR\n"
               "(default: flights). The files are made from a kinematic model and are the\n"
               "same, byte for byte, on every run.\n",
               to);
}

// Writes the whole flight under the .part name and renames it only once the stream is closed.
// False means a message already went to stderr, and main stops at that flight.
bool write_file(const std::string& dir, const flightgen::Flight& flight) {
    std::string path = dir + "/" + flight.file_name;
    std::string temporary = path + ".part";
    {
        // Binary mode keeps each '\n' a single byte on every platform, and trunc replaces a .part
        // left by an interrupted run.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "flightgen: cannot write %s: %s\n", temporary.c_str(), std::strerror(errno));
            return false;
        }
        flightgen::write_flight(out, flight);
        // Buffered text may not have reached the file yet, so a full disk could go unnoticed until
        // the destructor closes the stream, which reports nothing. Flushing first lets the test
        // below see it.
        out.flush();
        if (!out) {
            std::fprintf(stderr, "flightgen: error writing %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "flightgen: cannot rename %s to %s: %s\n", temporary.c_str(), path.c_str(),
                     std::strerror(errno));
        std::remove(temporary.c_str());
        return false;
    }
    // The seconds come from the row count at 18 rows a second: 180 rows print as 10.0 s.
    std::printf("flightgen: wrote %s (%zu frames, %.1f s)\n", path.c_str(), flight.rows.size(),
                flight.rows.size() / flightgen::kFramesPerSecond);
    return true;
}

}  // namespace

// Exit status is 0 for success or help, 1 when a flight cannot be made or written, and 2 for wrong
// arguments.
int main(int argc, char** argv) {
    std::string dir = "flights";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--out") {
            if (i + 1 == argc) {
                std::fputs("flightgen: --out needs a directory\n", stderr);
                return 2;
            }
            dir = argv[++i];
            continue;
        }
        std::fprintf(stderr, "flightgen: unknown argument '%s'\n", arg.c_str());
        usage(stderr);
        return 2;
    }
    using Make = flightgen::Flight (*)();
    try {
        // Each flight is complete in memory before its file is opened, so an exception from make()
        // creates no .part file. Flights written earlier in the loop stay in place when a later
        // one fails.
        for (Make make : {flightgen::approach_flight, flightgen::takeoff_flight, flightgen::gps_leg_flight}) {
            if (!write_file(dir, make())) return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "flightgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
