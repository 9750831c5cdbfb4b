// fly_panel_screen.h - an aircraft's panel in panel fly: the windows of its
// panel.cfg on the screen they are laid out for, each at its place, later
// windows over earlier ones, each with its background and its gauges at
// the sizes their lines give (drawn as render --panel draws them). The
// picture is the part of the screen the chosen windows cover; a click goes
// to the topmost window under it and there to its topmost gauge whose
// mouse area takes it. At another scale than 1 the window shows each
// window's background resampled and its gauges drawn as the panel draws
// gauge lines of those sizes (fly_view.h); a click goes to the window point
// it hits at scale 1, as render --panel's --click takes it.
#pragma once

#include <string>
#include <vector>

#include "panel/configs/gauge_layout.h"
#include "panel/windows/fly_display.h"
#include "panel/windows/fly_view.h"
#include "panel/windows/panel_loader.h"

class PanelScreen : public FlyDisplay {
public:
    PanelScreen(const PanelOptions& options, TextRasterizer* texts) : options_(options), texts_(texts) {}

    bool load(std::string* error) override;
    PictureSize size() const override { return size_; }
    void set_scale(double scale) override;
    std::string title() const override;
    std::string picture_stem() const override { return "panel"; }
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
    // The window under picture point (x, y) at the window's scale and its
    // point there at scale 1; -1 when none.
    int window_at(int x, int y, int* wx, int* wy) const;
    // The gauge of window `w` whose mouse area is under window point (wx, wy), and its point there.
    const MouseArea* area_at(size_t w, int wx, int wy, size_t* gauge, int* gx, int* gy) const;

    PanelOptions options_;
    TextRasterizer* texts_;
    LoadedPanel panel_;
    PictureSize size_;
    std::vector<GaugeRect> windows_;  // each chosen window's place in the picture
    double scale_ = 1;
    std::vector<GaugeRect> shown_;        // and at the window's scale
    std::vector<Picture> backgrounds_;    // each window's background at that scale
    PanelSnapshots snapshots_;        // of the last frame run
    BandWorkers workers_{BandWorkers::default_threads()};  // draw the gauges at the window's scale
    std::vector<Picture> pictures_;   // each window as last drawn
};
