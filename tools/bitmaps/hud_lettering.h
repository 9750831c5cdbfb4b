// hud_lettering.h - the lettering sizes of the HUD pictures: which stroke
// font style each scale, tape and drum writes its numbers in.
#pragma once

#include "pictures.h"
#include "stroke_font.h"

namespace bitmaps::lettering {

// Height, width, pen, spacing, colour.
constexpr TextStyle kLadderNumber{9, 6, 1, 1, colour::symbol};
constexpr TextStyle kHeadingNumber{9, 6, 1, 1, colour::symbol};
constexpr TextStyle kSpeedLabel{11, 7, 1, 2, colour::symbol};
constexpr TextStyle kAltitudeLabel{11, 6, 1, 2, colour::symbol};
constexpr TextStyle kDrumDigit{17, 11, 2, 0, colour::symbol};
constexpr TextStyle kTensOfFeetDigit{11, 7, 1, 2, colour::symbol};
constexpr TextStyle kRoseLabel{11, 7, 1, 1, colour::symbol};

// Drum digits stand this far in from the strip's left edge.
constexpr int kDrumGlyphX = 3;

}  // namespace bitmaps::lettering
