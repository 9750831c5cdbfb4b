// replay_test.cpp - a FlightGear approach recorded once (fixtures/
// bikf-approach.rows: ILS runway 10 at BIKF, coupled, the datagrams as they
// arrived and their times) sent again over UDP into the live receiver on
// 127.0.0.1, frame by frame at 18 frames a second as panel fly takes them,
// through the HUD linked into the test: the localizer and glideslope alive,
// the three markers lit in order, nose up drawn above the horizon and a right
// bank drawn as a right bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "interface/module.h"
#include "hud/hud_vars.h"
#include "hud/indices.h"
#include "panel/live/live_rows.h"
#include "panel/drawing/scene.h"
#include "panel/live/udp_socket.h"
#include "panel/flights/var_names.h"
#include "support/recording_services.h"
#include "support/test_gauge.h"

extern "C" ModuleLinkage Linkage;

namespace {

constexpr int kFps = 18;

struct Datagram {
    double time;
    std::string text;
};

std::vector<Datagram> recording() {
    std::ifstream in(LIVE_FIXTURE);
    std::vector<Datagram> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        out.push_back({std::stod(line.substr(0, tab)), line.substr(tab + 1) + "\n"});
    }
    return out;
}

// One frame of the replay: what the HUD showed and the flight it showed.
struct Shown {
    double pitch, bank, heading, airspeed;
    double glideslope_pointer, deviation_bar;
    bool glideslope_shown, deviation_shown;
    std::string annunciator;
};

class Replay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::vector<Datagram> datagrams = recording();
        ASSERT_GT(datagrams.size(), 1000u) << LIVE_FIXTURE;
        std::string error;
        UdpSocket receiver, sender;
        ASSERT_TRUE(receiver.bind("127.0.0.1", 0, &error)) << error;
        ASSERT_TRUE(sender.connect("127.0.0.1", receiver.port(), &error)) << error;

        RecordingServices& host = RecordingServices::get();
        host.reset();
        ImportTable.services = &host.services;
        hud_state = HudState{};  // as loaded
        TestGauge hud(Linkage, host);
        ASSERT_TRUE(hud.ok()) << hud.problem();
        hud.click(hud.handler_areas().at(control::mode_cycle));    // mode 1: the markers in the annunciator
        hud.click(hud.handler_areas().at(control::guidance_cue));  // the guidance cue on

        LiveFeed feed;
        FlightState state;
        int named_count = 0;
        const NamedVar* named = named_vars(&named_count);
        size_t next = 0;
        for (int frame = 0; next < datagrams.size(); ++frame) {
            const double now = datagrams[0].time + static_cast<double>(frame) / kFps;
            // What arrived before this frame goes over the socket, and is taken as panel fly takes it.
            for (; next < datagrams.size() && datagrams[next].time <= now; ++next)
                ASSERT_TRUE(sender.send(datagrams[next].text));
            std::string datagram;
            for (int waited = 0; feed.rows() + feed.bad_rows() < static_cast<int>(next) && waited < 100;) {
                if (receiver.receive(&datagram)) feed.receive(datagram, now);
                else if (!receiver.wait(10)) ++waited;
            }
            ASSERT_EQ(feed.rows() + feed.bad_rows(), static_cast<int>(next)) << "datagrams lost on 127.0.0.1";
            feed.take(&state);
            for (int i = 0; i < named_count; ++i) {
                bool known = false;
                const double v = state.value(named[i].token, &known);
                if (known) host.set(named[i].token, v);
            }
            hud.frame();
            shown_.push_back({state.value(var_token::pitch), state.value(var_token::bank), state.value(0x51),
                              state.value(0x3D),
                              hud.axis(element::glideslope_pointer, 1), hud.axis(element::course_deviation_bar, 0),
                              !hud.hidden(element::glideslope_pointer), !hud.hidden(element::course_deviation_bar),
                              hud.text(element::approach_annunciator)});
        }
        bad_rows_ = feed.bad_rows();
        EXPECT_TRUE(hud.texts_sound()) << hud.text_problem();
    }

    static std::vector<Shown> shown_;
    static int bad_rows_;
};
std::vector<Shown> Replay::shown_;
int Replay::bad_rows_ = 0;

TEST_F(Replay, EveryRowFlightGearSentParses) { EXPECT_EQ(bad_rows_, 0); }

TEST_F(Replay, LocalizerAndGlideslopeNeedlesAreAliveAndMove) {
    double gs_min = 1e9, gs_max = -1e9, loc_min = 1e9, loc_max = -1e9;
    int both_shown = 0;
    for (const Shown& s : shown_) {
        if (!s.glideslope_shown || !s.deviation_shown) continue;
        ++both_shown;
        gs_min = std::min(gs_min, s.glideslope_pointer);
        gs_max = std::max(gs_max, s.glideslope_pointer);
        loc_min = std::min(loc_min, s.deviation_bar);
        loc_max = std::max(loc_max, s.deviation_bar);
    }
    EXPECT_GT(both_shown, static_cast<int>(shown_.size()) / 2);
    EXPECT_GT(gs_max - gs_min, 10.0) << "the glideslope pointer hardly moved";
    EXPECT_GT(loc_max - loc_min, 10.0) << "the course deviation bar hardly moved";
}

TEST_F(Replay, MarkersLightOuterMiddleInnerInOrder) {
    std::vector<std::string> lit;
    for (const Shown& s : shown_)
        if (!s.annunciator.empty() && (lit.empty() || lit.back() != s.annunciator)) lit.push_back(s.annunciator);
    EXPECT_EQ(lit, (std::vector<std::string>{"OM", "MM", "IM"}));
}

TEST_F(Replay, NoseUpIsDrawnAboveTheHorizonAndARightBankAsARightBank) {
    // The aircraft's boresight, the HUD's attitude pivot, against the
    // horizon drawn for the shown attitude; and a right turn (heading
    // growing) flown with the right wing down, whose horizon stands higher
    // on the right of the picture.
    int nose_up = 0, nose_down = 0, right_turns = 0, left_turns = 0;
    for (size_t i = kFps; i < shown_.size(); ++i) {
        const Shown& s = shown_[i];
        const double above = height_above_horizon(s.pitch, s.bank, outside_view::kPivotX, outside_view::kPivotY);
        if (s.pitch < -1.0) {
            ++nose_up;
            EXPECT_GT(above, 0.0) << "frame " << i << " pitch " << s.pitch;
        } else if (s.pitch > 1.0) {
            ++nose_down;
            EXPECT_LT(above, 0.0) << "frame " << i << " pitch " << s.pitch;
        }
        if (i + kFps / 4 >= shown_.size()) break;
        // Degrees turned in the half second about this frame.
        const double turn = std::remainder(shown_[i + kFps / 4].heading - shown_[i - kFps / 4].heading, 360.0);
        if (std::fabs(s.bank) < 5.0 || std::fabs(turn) < 0.5) continue;
        const bool right_wing_down = s.bank < 0;
        const double right_side = height_above_horizon(s.pitch, s.bank, 900, outside_view::kPivotY);
        const double left_side = height_above_horizon(s.pitch, s.bank, 124, outside_view::kPivotY);
        if (turn > 0) {
            ++right_turns;
            EXPECT_TRUE(right_wing_down) << "frame " << i << ": turning right with bank " << s.bank;
            EXPECT_LT(right_side, left_side) << "frame " << i << ": the horizon stands higher on the right";
        } else {
            ++left_turns;
            EXPECT_FALSE(right_wing_down) << "frame " << i << ": turning left with bank " << s.bank;
            EXPECT_GT(right_side, left_side) << "frame " << i;
        }
    }
    EXPECT_GT(nose_up, 0);
    EXPECT_GT(nose_down, 0);
    // The sign of the pitch as flown: with the nose well down the aircraft gains speed.
    double gained = 0;
    int diving = 0;
    for (size_t i = 0; i + kFps < shown_.size(); ++i)
        if (shown_[i].pitch > 4.0) {
            gained += shown_[i + kFps].airspeed - shown_[i].airspeed;
            ++diving;
        }
    ASSERT_GT(diving, 0);
    EXPECT_GT(gained / diving, 0.05) << "knots a second gained with the nose down";
    EXPECT_GT(right_turns, 0);
    EXPECT_GT(left_turns, 0);
}

}  // namespace
