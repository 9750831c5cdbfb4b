// gdi_text.h - texts drawn with GDI, as the simulator draws its gauge texts.
//
// Each text is drawn white on black with DrawTextA into a DIB section of
// its box's size, in the record's face, weight and character set and with
// its text-drawing flags; the grey level becomes the coverage. The font
// height is the tallest, up to the box height, at which a text of the
// element's full capacity of digits fits the box width; a box lower than
// kSmallestReadableHeight still gets that height (the text overflows the
// box evenly above and below) where the digits fit.
#pragma once

#include <map>
#include <mutex>
#include <tuple>

#include "panel/drawing/picture.h"
#include "panel/drawing/text_style.h"

// Draws a UTF-8 label with DrawTextW (any script the fonts have) in light
// grey, its top-left at (x, y), cut at `width` pixels: the contact sheet's labels.
void draw_wide_label(const std::string& utf8, int x, int y, int width, Picture* sheet);

class GdiTextRasterizer : public TextRasterizer {
public:
    // Font height in pixels below which a HUD text is hard to read.
    static constexpr int kSmallestReadableHeight = 12;

    GdiTextRasterizer();
    ~GdiTextRasterizer() override;
    std::shared_ptr<const Coverage> render(const TextStyle& style, const std::string& text) override;

    // The font height chosen for a style (cached).
    int font_height(const TextStyle& style);

private:
    using StyleKey = std::tuple<std::string, int, uint32_t, uint32_t, int, int, int>;
    static StyleKey key_of(const TextStyle& s);
    void* font_for(const TextStyle& style);  // HFONT

    void* dc_ = nullptr;  // HDC
    std::map<StyleKey, int> heights_;
    std::map<StyleKey, void*> fonts_;
    std::map<std::pair<StyleKey, std::string>, std::shared_ptr<const Coverage>> cache_;
    std::mutex mutex_;
};
