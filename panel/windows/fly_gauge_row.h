// fly_gauge_row.h - the gauges given to panel fly, side by side from left
// to right, tops on one line. Each frame is drawn at the gauge's own size
// exactly as render draws it (what a recording keeps); the window shows it
// at the window's scale as the panel draws a panel.cfg's gauge at that
// size (fly_view.h), and a click goes to the gauge point it hits there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panel/drawing/compositor.h"
#include "panel/configs/gauge_layout.h"
#include "panel/windows/fly_display.h"
#include "engine/gauge_set.h"
#include "panel/windows/fly_view.h"
#include "panel/windows/windows_gauge.h"

class GaugeRow : public FlyDisplay {
public:
    GaugeRow(const std::vector<std::string>& modules, bool scene, TextRasterizer* texts);

    bool load(std::string* error) override;
    PictureSize size() const override;
    void set_scale(double scale) override;
    std::string title() const override;
    std::string picture_stem() const override { return gauges_.front().name; }
    bool install(int mode, std::string* error) override;
    void run_frame(int frame, FlightState* flight) override;
    bool faulted() const override;
    void draw(Picture* picture) override;
    bool click(int x, int y, bool right_button, int frame, std::string* what, std::string* replay) override;
    bool hand_cursor_at(int x, int y) const override;
    std::vector<WindowOutline> areas() const override;
    std::string hint_at(int x, int y) const override;
    std::string modes() const override;
    void uninstall() override;
    std::vector<std::string> record_folders() const override;
    std::vector<const Picture*> recorded_pictures() const override;
    std::vector<FlyText> event_logs() const override;
    int report_faults() const override;
    void note_unknown_variables() const override;

private:
    struct Gauge {
        std::string module;  // as given
        std::string name;    // the file's stem, for folders and titles
        std::unique_ptr<WindowsGauge> host;
        GaugeRect rect;          // at scale 1
        GaugeRect shown;         // in the picture at the window's scale
        FrameSnapshot snapshot;  // of the last frame run
        Picture frame;           // drawn from it, at the gauge's own size
    };
    // The index of the gauge shown at window point (x, y), -1 when none,
    // and the gauge point there.
    int gauge_at(int x, int y, int* gx, int* gy) const;

    std::vector<std::string> modules_;
    double scale_ = 1;
    bool scene_;
    TextRasterizer* texts_;
    std::vector<Gauge> gauges_;
    GaugeSet set_;  // the gauges_, in order
    BandWorkers workers_{BandWorkers::default_threads()};  // draw the gauges at the window's scale
};
