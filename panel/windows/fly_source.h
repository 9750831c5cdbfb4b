// fly_source.h - where the frames of panel fly come from. A FrameSource
// keeps the flight's values (state()) and decides which frames the gauges
// run on them: a flight file played back (PlaybackSource, fly_playback.h)
// or the aircraft flown live from the keyboard (LiveSource, fly_live.h).
// FlySession owns the window, the clock, the gauges, the mouse and the
// recording, and asks its source for frames; docs/host-protocol.md tells how
// a new source is added.
//
// The session calls, on the module's thread:
//   open()                 once, before the modules load;
//   start(frames)          once the window is open: run the first frame;
//   tick(frames)           every 1/fps second while not paused;
//   key(...)               for each key the session does not take itself
//                          (it takes Esc, F1, F12 and Space);
//   run_again(frames)      paused, after a click a mouse area took, so that
//                          the window shows what the click did;
//   finish(...)            after the window closed, for what the source keeps.
// A source runs a frame by setting state() and calling frames.run(frame)
// (every gauge runs on state() then), and shows the window's picture with
// frames.show(); it may run several frames before one show (a fast
// playback), so that the gauges see every frame as render shows them.
#pragma once

#include <string>

#include "panel/flights/flight.h"
#include "panel/drawing/output_files.h"

// What the session offers a source.
class FrameRunner {
public:
    virtual ~FrameRunner() = default;
    // Runs frame `frame` of every gauge on the source's state().
    virtual void run(int frame) = 0;
    // Draws the last frame run into the window (and the recording).
    virtual void show() = 0;
    // A few words in the title bar for a few seconds ("the end of the flight").
    virtual void note(const std::string& text) = 0;
    // Stops the clock, as Space does.
    virtual void pause() = 0;
};

class FrameSource {
public:
    virtual ~FrameSource() = default;

    // Reads or opens what the frames come from; false with *error.
    virtual bool open(std::string* error) = 0;
    // The values the gauges read, as the last frame left them.
    virtual FlightState& state() = 0;

    virtual void start(FrameRunner& frames) = 0;
    virtual void tick(FrameRunner& frames) = 0;
    virtual void run_again(FrameRunner& frames) = 0;
    // A key of the source's own went down or up; `paused` as the session is.
    virtual void key(unsigned key, bool down, bool repeat, bool paused, FrameRunner& frames) = 0;
    // Whether the clock may run again (Space): false at the end of a played flight.
    virtual bool can_play() const { return true; }

    // The frame the window shows, and the frame that a click made now comes
    // before, as render's --click numbers it.
    virtual int shown_frame() const = 0;
    virtual int next_frame(bool paused) const = 0;
    // Its part of the title bar ("live | frame 12 | 0.7 s | 180 kt ..."),
    // and the line of its keys for the window's help strip.
    virtual std::string title() const = 0;
    virtual std::string keys_help() const = 0;

    // After the run, with --record: adds what the source keeps to `batch`
    // in folder `dir` (`clicks`: the clicks made, as render options, a line
    // each); false with *error. *said completes the "recorded ..." line.
    virtual bool finish_record(const std::string& dir, const std::string& clicks, OutputBatch* batch,
                               std::string* said, std::string* error) {
        (void)dir, (void)clicks, (void)batch, (void)said, (void)error;
        return true;
    }
};
