// sample_outputs_test.cpp - everything the loaded qelmora.gau gives its host
// over the sample flights, against the record in sample_outputs.txt: for
// each flight and element, a hash of every frame's hidden flag, axis values
// and text (with its callback's result), bit for bit. A change to the module
// that is meant to leave its readings alone (a faster frame, code moved)
// must leave every line as it is; a change that is meant to alter them shows
// which elements moved, and the record is written again deliberately:
//
//   HUD_WRITE_SAMPLE_OUTPUTS=1 build/win32/wine-run build/win32/tests/hud_module/hud_module_tests.exe --gtest_filter='SampleOutputs*'
//
// The record holds what the module gives the test host: a change to the
// values that host answers is such a change too.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hud/indices.h"
#include "panel/flights/flight.h"
#include "support/loaded_module.h"
#include "support/test_gauge.h"

namespace {

const char* const kSampleFlights[] = {"approach.csv", "takeoff.csv", "gps-leg.csv"};

// FNV-1a, 64 bits: a change in any byte changes the hash.
struct Hash {
    uint64_t value = 0xcbf29ce484222325ull;
    void add(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 0x100000001b3ull;
    }
    void add(double v) { add(&v, sizeof v); }
};

// The whole file, or false when it cannot be read.
bool read_file(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

std::string hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// One line per element of the flight: "FLIGHT ELEMENT FRAMES HASH".
std::vector<std::string> outputs_over(const char* flight_name, std::string* error) {
    std::string text;
    Flight flight;
    const std::string path = std::string(SOURCE_DIR) + "/flights/" + flight_name;
    if (!read_file(path, &text)) {
        *error = "cannot read " + path;
        return {};
    }
    if (!parse_flight(text, flight_name, &flight, error)) return {};
    LoadedModule module(QELMORA_GAU);
    if (!module.ok()) {
        *error = module.error();
        return {};
    }
    RecordingServices& host = RecordingServices::get();
    module.install(host);
    TestGauge hud(*module.linkage(), host);
    if (!hud.ok()) {
        *error = hud.problem();
        return {};
    }
    // The full display with the guidance cue, as the panel's demo flies it.
    hud.click(hud.handler_areas()[control::mode_cycle]);
    hud.click(hud.handler_areas()[control::guidance_cue]);

    std::vector<Hash> hashes(static_cast<size_t>(hud.element_count()));
    FlightState state(flight);
    for (int row = 0; row < flight.rows; ++row) {
        state.apply_row(row);
        for (uint32_t token : flight.tokens) host.set(token, state.value(token));
        hud.frame();
        for (int i = 0; i < hud.element_count(); ++i) {
            Hash& h = hashes[static_cast<size_t>(i)];
            const uint8_t hidden = hud.hidden(i);
            h.add(&hidden, 1);
            for (int axis = 0; axis < 3; ++axis) h.add(hud.axis(i, axis));
            const std::string t = hud.text(i);
            h.add(t.data(), t.size() + 1);
            h.add(hud.value(i));
        }
    }
    if (!hud.texts_sound()) *error = hud.text_problem();
    std::vector<std::string> lines;
    for (size_t i = 0; i < hashes.size(); ++i)
        lines.push_back(std::string(flight_name) + " " + std::to_string(i) + " " + std::to_string(flight.rows) + " " +
                        hex(hashes[i].value));
    return lines;
}

TEST(SampleOutputs, EveryElementOverTheSampleFlightsAsRecorded) {
    std::vector<std::string> lines;
    for (const char* flight : kSampleFlights) {
        std::string error;
        const std::vector<std::string> flown = outputs_over(flight, &error);
        ASSERT_TRUE(error.empty()) << flight << ": " << error;
        lines.insert(lines.end(), flown.begin(), flown.end());
    }
    const char* write = std::getenv("HUD_WRITE_SAMPLE_OUTPUTS");
    if (write != nullptr && std::strcmp(write, "1") == 0) {
        std::ofstream out(HUD_SAMPLE_OUTPUTS_TXT, std::ios::binary);
        out << "# flight, element index, frames, hash of every frame's hidden flag, axes and text\n"
               "# (tests/hud_module/sample_outputs_test.cpp says how to write it again)\n";
        for (const std::string& line : lines) out << line << "\n";
        ASSERT_TRUE(out.good()) << "cannot write " << HUD_SAMPLE_OUTPUTS_TXT;
        std::printf("wrote %zu lines to %s\n", lines.size(), HUD_SAMPLE_OUTPUTS_TXT);
        return;
    }
    std::string text;
    ASSERT_TRUE(read_file(HUD_SAMPLE_OUTPUTS_TXT, &text)) << "cannot read " << HUD_SAMPLE_OUTPUTS_TXT;
    std::vector<std::string> recorded;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') recorded.push_back(line);
    ASSERT_EQ(recorded.size(), lines.size()) << "lines in " << HUD_SAMPLE_OUTPUTS_TXT;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], recorded[i]) << "flight, element, frames, hash";
}

}  // namespace
