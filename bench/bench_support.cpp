// bench_support.cpp - flight loading, medians and callgrind runs for the benchmarks.
#include "bench/bench_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

Flight load_flight(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bench: cannot read flight file %s\n", path.c_str());
        std::exit(1);
    }
    std::stringstream text;
    text << in.rdbuf();
    Flight flight;
    std::string error;
    if (!parse_flight(text.str(), path, &flight, &error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        std::exit(1);
    }
    // Callers divide by the number of rows, so a flight without any is refused here.
    if (flight.rows == 0) {
        std::fprintf(stderr, "bench: %s has no frames\n", path.c_str());
        std::exit(1);
    }
    return flight;
}

bool have_valgrind() { return std::system("command -v valgrind >/dev/null 2>&1") == 0; }

namespace {

// The program's path as the running process knows it, so that it can be started again whatever
// argv[0] says; empty when the link cannot be read.
std::string own_path() {
    char path[4096];
    // readlink adds no final zero; one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    return path;
}

// Wraps s in single quotes for the shell. A quote inside closes the string, adds an escaped quote
// and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The event total in a callgrind output file: its "totals:" line, or the
// older "summary:" line.
long long callgrind_total(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    // Stays -1 when neither line is found, which the caller takes as a failed run.
    long long total = -1;
    while (std::getline(in, line)) {
        for (const char* key : {"totals:", "summary:"}) {
            const std::string k = key;
            if (line.compare(0, k.size(), k) == 0) total = std::atoll(line.c_str() + k.size());
        }
    }
    return total;
}

}  // namespace

double count_instructions(const std::string& routine, const std::string& part, const std::vector<std::string>& args,
                          int frames) {
    if (!have_valgrind()) return -1;
    // mkstemp fills in the X's in place, so this must be a writable array; it also creates the
    // file, so that the name is taken.
    char out_file[] = "/tmp/bench-callgrind-XXXXXX";
    const int fd = mkstemp(out_file);
    if (fd < 0) return -1;
    close(fd);
    std::string command = "valgrind --tool=callgrind --callgrind-out-file=" + quoted(out_file) +
                          " --toggle-collect=" + quoted(routine) + " " + quoted(own_path()) + " --callgrind " +
                          quoted(part);
    for (const std::string& a : args) command += " " + quoted(a);
    command += " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    const long long total = status == 0 ? callgrind_total(out_file) : -1;
    std::remove(out_file);
    return total < 0 ? -1 : static_cast<double>(total) / frames;
}

std::string with_commas(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Works from the right: 1234567 becomes 1234,567 at i = 4, then 1,234,567 at i = 1. Stopping
    // above 0 keeps 123 free of a leading comma.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return (n < 0 ? "-" : "") + digits;
}
