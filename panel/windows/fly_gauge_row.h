// fly_gauge_row.h - the gauges given to panel fly, side by side from left
// to right at a whole-number scale: each frame is drawn at the gauge's own
// size exactly as render draws it and copied into its rectangle
// nearest-neighbour, so that every gauge pixel shows as a block of
// scale x scale window pixels and a click lands on the pixel it hits.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panel/drawing/compositor.h"
#include "panel/configs/gauge_layout.h"
#include "panel/windows/fly_display.h"
#include "panel/windows/gauge_set.h"
#include "panel/windows/windows_gauge.h"

class GaugeRow : public FlyDisplay {
public:
    GaugeRow(const std::vector<std::string>& modules, int scale, bool scene, TextRasterizer* texts);

    bool load(std::string* error) override;
    PictureSize size() const override;
    std::string title() const override;
    std::string picture_stem() const override { return gauges_.front().name; }
    bool install(int mode, std::string* error) override;
    void run_frame(int frame, FlightState* flight) override;
    bool faulted() const override;
    void draw(Picture* picture) override;
    bool click(int x, int y, bool right_button, int frame, std::string* what, std::string* replay) override;
    bool hand_cursor_at(int x, int y) const override;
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
        GaugeRect rect;
        FrameSnapshot snapshot;  // of the last frame run
        Picture frame;           // drawn from it, at the gauge's own size
    };
    // The index of the gauge shown at window point (x, y), -1 when none,
    // and the gauge point there.
    int gauge_at(int x, int y, int* gx, int* gy) const;

    std::vector<std::string> modules_;
    int scale_;
    bool scene_;
    TextRasterizer* texts_;
    std::vector<Gauge> gauges_;
    GaugeSet set_;  // the gauges_, in order
};
