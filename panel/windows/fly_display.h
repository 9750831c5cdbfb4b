// fly_display.h - what the window of panel fly shows and where its clicks
// go: the gauges given on the command line side by side (GaugeRow,
// fly_gauge_row.h), or an aircraft's panel windows on its screen
// (PanelScreen, fly_panel_screen.h). FlySession owns the flight, the clock,
// the keys and the window, and runs either display one frame at a time.
//
// Every gauge is one more host of the same machinery as render: a
// WindowsGauge runs its frames and the same compositor draws them, so what
// the window shows is what render writes.
#pragma once

#include <string>
#include <vector>

#include "panel/flights/flight.h"
#include "panel/drawing/picture.h"
#include "panel/windows/fly_window.h"

// A file kept with a recording: its path below the --record folder, its text.
struct FlyText {
    std::string file;
    std::string text;
};

class FlyDisplay {
public:
    virtual ~FlyDisplay() = default;

    // Loads the modules; false with *error.
    virtual bool load(std::string* error) = 0;
    // The size of the picture at scale 1, once loaded: the gauges at the
    // sizes the command line or the panel.cfg gives them.
    virtual PictureSize size() const = 0;
    // The scale the window shows the picture at: draw() draws it that many
    // times size() (scaled as the panel scales a panel.cfg's gauges), and the
    // points of click(), hand_cursor_at(), areas() and hint_at() are points
    // of the picture at that scale. The recorded pictures stay render's.
    virtual void set_scale(double scale) = 0;
    // What is shown, for the title bar ("qelmora + tovik").
    virtual std::string title() const = 0;
    // The part of F12's file names that says what is shown: fly-STEM-FRAME.png.
    virtual std::string picture_stem() const = 0;

    // Installs every gauge and, with mode >= 0, brings each that has display
    // modes to it; false with *error (the gauges are uninstalled again).
    virtual bool install(int mode, std::string* error) = 0;
    // Runs one frame of every gauge on the flight's values.
    virtual void run_frame(int frame, FlightState* flight) = 0;
    // Whether a module misbehaved: the run stops.
    virtual bool faulted() const = 0;
    // The last frame run, as the window shows it.
    virtual void draw(Picture* picture) = 0;
    // A click at a point of the picture, to the gauge under it. True when one
    // of its mouse areas took it, with *what saying which gauge and area and
    // *replay a line saying how render clicks the same before frame `frame`.
    virtual bool click(int x, int y, bool right_button, int frame, std::string* what, std::string* replay) = 0;
    virtual bool hand_cursor_at(int x, int y) const = 0;
    // Every gauge's mouse areas as the picture shows them, named.
    virtual std::vector<WindowOutline> areas() const = 0;
    // What a click at (x, y) does now ("qelmora display mode: a left click
    // goes to approach (mode 2)"); "" over no mouse area.
    virtual std::string hint_at(int x, int y) const = 0;
    // The display mode of every module that has display modes, as their
    // mode areas set them, for the title ("HUD: approach (mode 2)"); "" when none has.
    virtual std::string modes() const = 0;
    virtual void uninstall() = 0;

    // The folders a recording writes its frames to, below the --record
    // folder ("" for the folder itself), and the pictures of the last
    // frame drawn that go there, in the same order.
    virtual std::vector<std::string> record_folders() const = 0;
    virtual std::vector<const Picture*> recorded_pictures() const = 0;
    // The events logs a recording keeps.
    virtual std::vector<FlyText> event_logs() const = 0;

    // Prints every module fault; the exit code (0: none).
    virtual int report_faults() const = 0;
    // Prints a note for each gauge that read variables the flight does not give.
    virtual void note_unknown_variables() const = 0;
};
