// soak_test.cpp - long runs and reloads of the shipped modules under Wine.
//
// Each module is loaded with LoadLibrary as the simulator loads it and
// driven through its records alone:
//   - frames of varied values (smooth flight values, flags switching, now
//     and then an edge value such as NaN, an infinity or 1e308), every
//     callback of every element each frame as a host does, clicks through
//     the mouse areas, other gauge services now and then;
//   - then unload and load cycles: every load must find the records exactly
//     as after the first load (hidden flags clear, 0x3 / 0x7 on the HUD),
//     ImportTable unfilled, and the HUD in mode 0 with the guidance cue off;
//   - the process's committed memory (a walk of the address space with
//     VirtualQuery, which sees every mapping, a module image included) does
//     not grow over the frames nor over the reloads.
//
// Sizes: GAUGE_SOAK_FRAMES (default 50000) and GAUGE_SOAK_RELOADS (default
// 100) from the environment; `./run soak` runs 1,000,000 frames.
#include <windows.h>
#include <psapi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interface/element_kinds.h"
#include "hud/indices.h"
#include "hud_modes/visibility_table.h"
#include "support/loaded_module.h"
#include "support/test_gauge.h"

namespace {

long size_from_env(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return (end && *end == '\0' && n > 0) ? n : fallback;
}

const long kFrames = size_from_env("GAUGE_SOAK_FRAMES", 50000);
const long kReloads = size_from_env("GAUGE_SOAK_RELOADS", 100);

// Frames and reloads may leave the allocator and Wine's own tables some
// slack; a module image that stays mapped (18 MB for the HUD), or a leak of
// even 40 kB per load, goes past this.
constexpr size_t kMemoryGrowthBound = 4u << 20;

size_t committed_bytes() {
    size_t total = 0;
    MEMORY_BASIC_INFORMATION m;
    const char* p = nullptr;
    while (VirtualQuery(p, &m, sizeof m) == sizeof m) {
        if (m.State == MEM_COMMIT) total += m.RegionSize;
        const char* next = static_cast<const char*>(m.BaseAddress) + m.RegionSize;
        if (next <= p) break;
        p = next;
    }
    return total;
}

size_t pagefile_bytes() {
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof c;
    return GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c) ? c.PagefileUsage : 0;
}

struct MemoryReading {
    size_t committed, pagefile;
};
MemoryReading memory_now() { return {committed_bytes(), pagefile_bytes()}; }

void expect_no_growth(const MemoryReading& before, const MemoryReading& after, const char* over) {
    std::printf("memory over %s: committed %zu -> %zu bytes, pagefile usage %zu -> %zu bytes\n", over,
                before.committed, after.committed, before.pagefile, after.pagefile);
    EXPECT_LE(after.committed, before.committed + kMemoryGrowthBound) << "committed memory grew over " << over;
    EXPECT_LE(after.pagefile, before.pagefile + kMemoryGrowthBound) << "pagefile usage grew over " << over;
}

// The bytes of every element record, the descriptor and (HUD) the mouse
// areas, with every word that points into the module image written as an
// offset from the image base, so that loads at another base compare equal.
std::vector<uint32_t> record_words(const LoadedModule& m, RecordLayout layout) {
    const auto base = reinterpret_cast<uintptr_t>(m.handle());
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const uintptr_t end = base + nt->OptionalHeader.SizeOfImage;
    std::vector<uint32_t> words;
    auto add = [&](const void* record, size_t size) {
        for (size_t i = 0; i + 4 <= size; i += 4) {
            uint32_t w;
            std::memcpy(&w, static_cast<const uint8_t*>(record) + i, 4);
            words.push_back(w >= base && w < end ? static_cast<uint32_t>(w - base) | 0x80000000u : w);
        }
    };
    GaugeDescriptor* g = m.gauge();
    add(g, layout == RecordLayout::Newer700 ? sizeof(GaugeDescriptor700) : sizeof(GaugeDescriptor));
    for (Element* e = m.first_element(); e != nullptr && words.size() < 100000; e = next_element(e))
        add(e, record_size(e->kind, layout));
    if (g->mouse_areas)
        for (const MouseArea* a = g->mouse_areas;; ++a) {
            add(a, sizeof *a);
            if (a->kind == MouseListEnd) break;
        }
    return words;
}

// A deterministic stream of numbers for the frames.
class Lcg {
public:
    uint32_t next() { return state_ = state_ * 1664525u + 1013904223u; }
    double unit() { return next() / 4294967296.0; }

private:
    uint32_t state_ = 12345;
};

const double kEdges[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), 0.0, -0.0, 1e308, -1e308,
                         std::numeric_limits<double>::denorm_min(), 2147483648.0, -2147483649.0};

// Fills the simulation for frame `f`: smooth flight values, flags that
// switch every few thousand frames, and about one edge value in 500.
void fly(RecordingServices& h, long f, Lcg& random) {
    const double t = static_cast<double>(f);
    TokenTable& v = h.values;
    v[0x4E] = 15 * std::sin(t * 0.0011);              // pitch
    v[0x50] = 60 * std::sin(t * 0.0007);              // bank
    v[0x51] = std::fmod(t * 0.05, 360.0);             // heading
    v[0x2D] = std::fmod(t * 0.013 + 40, 360.0);       // nav_course
    v[0x6B] = std::fmod(t * 0.021 + 90, 360.0);       // ap_heading
    v[0x3D] = 245 + 215 * std::sin(t * 0.0003);       // airspeed
    v[0x4A] = 24500 + 26000 * std::sin(t * 0.0002);   // altitude
    v[0x227] = 200 + 199 * std::sin(t * 0.0005);      // ground_speed
    v[0x22C] = 40 * std::sin(t * 0.0009);             // vertical_speed
    v[0x40] = 9000 + 3000 * std::sin(t * 0.0004);     // mach_raw
    v[0x157] = 10 + 10 * std::sin(t * 0.002);         // wind_speed
    v[0x158] = std::fmod(t * 0.3, 360.0);             // wind_direction
    v[0x28] = 30 * std::sin(t * 0.003);               // nav_lateral_deviation
    v[0x29] = 120 * std::sin(t * 0.0025);             // nav_vertical_deviation
    v[0x45] = 50 * std::sin(t * 0.004);               // slip
    v[0x27] = std::fmod(t * 0.07, 360.0);             // bearing_pointer_angle
    v[0x342] = std::fmod(t * 0.0001, 6.2831853);      // ground_track (radians)
    v[0x344] = std::fmod(t * 0.00013, 6.2831853);     // gps_bearing (radians)
    v[0x343] = ((f / 700) % 5 == 0) ? 0.0 : 20000 + 19000 * std::sin(t * 0.001);  // gps_distance, some zero
    v[0x1F] = ((f / 900) % 4 == 0) ? -1.0 : 30 + 29 * std::sin(t * 0.0006);       // dme_distance
    v[0x266] = 800 + 800 * std::sin(t * 0.0008);      // radio_height (metres)
    v[0x162] = static_cast<double>((f / 1500) % 4);   // marker_beacon
    v[0x6D] = 10000 + 9000 * std::sin(t * 0.0001);    // ap_altitude
    v[0x33B] = static_cast<double>((f / 3000) % 2 ? 0xFF : 0x01);  // gps_flags
    v[0x34F] = std::fmod(t * 0.09, 360.0);            // waypoint_bearing (GPS dial)
    v[0x56] = std::fmod(t * 0.05, 360.0);             // reference heading (GPS dial)
    const long phase = f / 2500;
    v[0x31] = (phase % 3) - 1.0;                      // vor_nav_flag -1, 0, 1
    v[0x35A] = (phase % 5 == 1);                      // ils_nav_flag
    v[0x350] = (phase % 7 == 2);                      // gps_nav_flag
    v[0x3C] = (phase % 4 == 3);                       // ground_flag
    v[0x14] = (phase % 2);                            // bearing_pointer_flag
    v[0x354] = (phase % 3 == 0) ? 1.0 : -1.0;         // glideslope_flag
    v[0x6A] = (phase % 2) ? 1.0 : 0.0;                // ap_heading_hold
    v[0x67] = (phase % 6 == 5) ? 1.0 : 0.0;           // approach_warning_flag
    if (random.next() % 500 == 0) {
        static const uint32_t tokens[] = {0x4E, 0x50, 0x51, 0x3D, 0x4A, 0x227, 0x22C, 0x343, 0x1F, 0x266,
                                          0x74, 0x6D, 0x28, 0x29, 0x162, 0x33B, 0x34F, 0x56};
        v[tokens[random.next() % (sizeof tokens / sizeof tokens[0])]] =
            kEdges[random.next() % (sizeof kEdges / sizeof kEdges[0])];
    }
}

std::unique_ptr<LoadedModule> load(const char* path, RecordLayout layout, const std::vector<uint32_t>* expected) {
    auto m = std::make_unique<LoadedModule>(path);
    EXPECT_TRUE(m->ok()) << m->error();
    if (!m->ok()) return nullptr;
    EXPECT_EQ(m->imports()->services, nullptr) << "ImportTable already filled at load";
    if (expected) {
        EXPECT_TRUE(record_words(*m, layout) == *expected) << "records differ from the first load's";
    }
    // The test host as the panel serves: the flags word as a whole number,
    // the one event carried out.
    RecordingServices& host = RecordingServices::get();
    host.reset();
    host.simulate_events = true;
    m->imports()->services = &host.services;
    return m;
}

void expect_host_use_sound(const char* after) {
    const RecordingServices& h = RecordingServices::get();
    EXPECT_EQ(h.unexpected_calls(), 0) << "calls to host slots no module may call, " << after;
    EXPECT_EQ(h.odd_events, 0) << "events other than 0x101F5 with 110, " << after;
}

// --- HUD ---------------------------------------------------------------------


// Airborne with every condition that shows an element, pitch within 7.
Conditions airborne() {
    return Conditions{0, true, true, 9000, true, 5, true, 1, true, 0, false, 1, true, 1, true, false};
}

void set_conditions(RecordingServices& h, const Conditions& c) {
    h.values[0x4E] = c.pitch;
    h.values[0x40] = c.mach_raw;
    h.values[0x157] = c.wind_speed;
    h.values[0x354] = c.glideslope_flag;
    h.values[0x3C] = c.ground_flag;
    h.values[0x31] = c.vor_nav_flag;
    h.values[0x14] = c.bearing_pointer_flag;
}

std::string drawn_mismatch(const TestGauge& hud, uint8_t mode, const Conditions& c) {
    std::string out;
    for (int n = 0; n < kHudElementCount; ++n) {
        const bool drawn = !hud.hidden(n);
        if (drawn != shown(kVisibility[n].in_mode[mode], c))
            out += std::string(" ") + kVisibility[n].element + (drawn ? " (drawn)" : " (hidden)");
    }
    return out;
}

// What a fresh load must show: mode 0 on the first frame, then mode 1 with
// the guidance cue off after one click on the mode area.
void expect_fresh_hud(TestGauge& hud, long cycle) {
    RecordingServices& h = RecordingServices::get();
    for (int n = 0; n < kHudElementCount; ++n)
        ASSERT_EQ(hud.element(n)->image_flags, n == 0 ? 0x3u : 0x7u) << "element " << n << ", load " << cycle;
    const Conditions c = airborne();
    set_conditions(h, c);
    hud.frame();
    EXPECT_EQ(drawn_mismatch(hud, 0, c), "") << "first frame of load " << cycle << " is not mode 0";
    const std::vector<const MouseArea*> areas = hud.handler_areas();
    ASSERT_EQ(areas.size(), 3u);
    hud.click(areas[control::mode_cycle]);
    hud.frame();
    EXPECT_EQ(drawn_mismatch(hud, 1, c), "") << "after one mode click, load " << cycle
                                             << " is not mode 1 with the guidance cue off";
}

// Leaves the module far from its load state: mode, cue, texts, flags.
void disturb_hud(TestGauge& hud, Lcg& random, long cycle) {
    const std::vector<const MouseArea*> areas = hud.handler_areas();
    hud.click(areas[control::guidance_cue]);
    for (long f = 0; f < 40; ++f) {
        fly(RecordingServices::get(), cycle * 40 + f, random);
        hud.frame();
    }
    if (cycle % 2) hud.click(areas[control::stow]);
    hud.frame();
}

// The module driven by the panel's driver, texts kept from frame to frame.
std::unique_ptr<TestGauge> drive(const LoadedModule& m) {
    auto gauge = std::make_unique<TestGauge>(*m.linkage(), RecordingServices::get(), TestGauge::test_options(), false);
    EXPECT_TRUE(gauge->ok()) << gauge->problem();
    if (!gauge->ok()) return nullptr;
    gauge->driver().set_picture_size(125, 125);  // the GPS dial's face; the HUD reads no picture record
    gauge->install();
    return gauge;
}

TEST(SoakAndReload, HudFramesThenReloads) {
    std::unique_ptr<LoadedModule> m = load(QELMORA_GAU, RecordLayout::Newer700, nullptr);
    ASSERT_TRUE(m);
    const std::vector<uint32_t> first_load = record_words(*m, RecordLayout::Newer700);
    GaugeDescriptor* g = m->gauge();
    std::unique_ptr<TestGauge> hud = drive(*m);
    ASSERT_TRUE(hud);
    ASSERT_EQ(hud->element_count(), kHudElementCount);
    const std::vector<const MouseArea*> areas = hud->handler_areas();
    ASSERT_EQ(areas.size(), 3u);

    RecordingServices& h = RecordingServices::get();
    Lcg random;
    MemoryReading warm{};
    const DWORD started = GetTickCount();
    for (long f = 0; f < kFrames; ++f) {
        if (f == 1000 || (kFrames <= 1000 && f == 0)) warm = memory_now();
        fly(h, f, random);
        const int lookups_before = h.count(host_slot::LookupVar);
        hud->frame();
        ASSERT_EQ(h.count(host_slot::LookupVar) - lookups_before, 21) << "frame " << f
                                                                       << ": one lookup per standalone variable";
        if (f % 101 == 100) g->gauge_callback(g, random.next() % 2 ? 2 : random.next(), random.next());
        const MouseArea* clicked = f % 5003 == 5002    ? areas[control::mode_cycle]
                                   : f % 7001 == 7000   ? areas[control::guidance_cue]
                                   : f % 20011 == 20010 ? areas[control::stow]
                                                        : nullptr;
        if (clicked) {
            ASSERT_EQ(hud->click(clicked), 1u) << "frame " << f;
        }
        const std::string problem = hud->text_problem();
        ASSERT_EQ(problem, "") << "frame " << f;
    }
    std::printf("HUD: %ld frames in %lu ms\n", kFrames, static_cast<unsigned long>(GetTickCount() - started));
    expect_host_use_sound("during the frames");
    expect_no_growth(warm, memory_now(), "the HUD frames");

    MemoryReading after_warm_reloads{};
    for (long cycle = 1; cycle <= kReloads; ++cycle) {
        hud.reset();
        m.reset();
        if (cycle == 6 || (kReloads < 6 && cycle == 1)) after_warm_reloads = memory_now();
        m = load(QELMORA_GAU, RecordLayout::Newer700, &first_load);
        ASSERT_TRUE(m);
        hud = drive(*m);
        ASSERT_TRUE(hud);
        ASSERT_NO_FATAL_FAILURE(expect_fresh_hud(*hud, cycle));
        disturb_hud(*hud, random, cycle);
        ASSERT_EQ(hud->text_problem(), "") << "load " << cycle;
        if (testing::Test::HasFailure()) break;
    }
    expect_host_use_sound("during the reloads");
    hud.reset();
    m.reset();
    expect_no_growth(after_warm_reloads, memory_now(), "the HUD reloads");
}

// --- GPS dial ------------------------------------------------------------------

constexpr uint32_t kGpsFlags[] = {0x4001, 0x7, 0x6, 0x5};

TEST(SoakAndReload, GpsFramesThenReloads) {
    std::unique_ptr<LoadedModule> m = load(TOVIK_GAU, RecordLayout::Older610, nullptr);
    ASSERT_TRUE(m);
    const std::vector<uint32_t> first_load = record_words(*m, RecordLayout::Older610);
    std::unique_ptr<TestGauge> gps = drive(*m);
    ASSERT_TRUE(gps);
    ASSERT_EQ(gps->element_count(), 4);

    RecordingServices& h = RecordingServices::get();
    Lcg random;
    MemoryReading warm{};
    const DWORD started = GetTickCount();
    for (long f = 0; f < kFrames; ++f) {
        if (f == 1000 || (kFrames <= 1000 && f == 0)) warm = memory_now();
        fly(h, f, random);
        gps->frame();
        const double d = h.values[0x343];
        const bool zero = !(d < 0.0 || d > 0.0);
        ASSERT_EQ(gps->hidden(1), zero) << "frame " << f << ": needle with distance " << d;
        ASSERT_EQ(gps->hidden(2), zero) << "frame " << f << ": readout with distance " << d;
        ASSERT_EQ(gps->text_problem(), "") << "frame " << f;
    }
    std::printf("GPS: %ld frames in %lu ms\n", kFrames, static_cast<unsigned long>(GetTickCount() - started));
    gps->uninstall();
    expect_host_use_sound("during the frames");
    expect_no_growth(warm, memory_now(), "the GPS frames");

    MemoryReading after_warm_reloads{};
    for (long cycle = 1; cycle <= kReloads; ++cycle) {
        gps.reset();
        m.reset();
        if (cycle == 6 || (kReloads < 6 && cycle == 1)) after_warm_reloads = memory_now();
        m = load(TOVIK_GAU, RecordLayout::Older610, &first_load);
        ASSERT_TRUE(m);
        int n = 0;
        for (Element* e = m->first_element(); e != nullptr && n < 4; e = next_element(e), ++n)
            ASSERT_EQ(e->image_flags, kGpsFlags[n]) << "element " << n << ", before the host installs it";
        ASSERT_EQ(n, 4);
        gps = drive(*m);
        ASSERT_TRUE(gps);
        h.values[0x343] = 0.0;  // at zero distance the needle and the readout hide
        gps->frame();
        EXPECT_TRUE(gps->hidden(1) && gps->hidden(2)) << "load " << cycle;
        for (long f = 0; f < 40; ++f) {
            fly(h, cycle * 40 + f + 1, random);
            gps->frame();
        }
        gps->uninstall();
        ASSERT_EQ(gps->text_problem(), "") << "load " << cycle;
        if (testing::Test::HasFailure()) break;
    }
    expect_host_use_sound("during the reloads");
    gps.reset();
    m.reset();
    expect_no_growth(after_warm_reloads, memory_now(), "the GPS reloads");
}

}  // namespace
