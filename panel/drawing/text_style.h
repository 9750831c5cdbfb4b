// text_style.h - how a String element's text is to be drawn, and who draws it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "panel/drawing/picture.h"

struct TextStyle {
    std::string font_name;
    int weight = 400;
    uint32_t charset = 1;
    uint32_t format = 0;  // Windows text-drawing flags
    int box_width = 0;
    int box_height = 0;
    int capacity = 0;     // the most characters the text holds
};

// Turns a text into its coverage over the box. Implementations cache.
class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    virtual std::shared_ptr<const Coverage> render(const TextStyle& style, const std::string& text) = 0;
};
