// lettering_check.h - compares the lettering in a picture with the same
// text written in the pictures' stroke font at the place where it belongs,
// pixel by pixel (drawn or not) within a region.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "canvas.h"
#include "picture_checks.h"

// `write` draws onto a blank canvas covering `region`; (ox, oy) is the
// region's top-left corner, to subtract from picture coordinates.
using Writer = std::function<void(bitmaps::Canvas& canvas, int ox, int oy)>;
::testing::AssertionResult drawn_as(const DibFile& f, const Box& region, const Writer& write);

// The same on a reference canvas the size of the whole picture, in picture
// coordinates, for lettering placed at fractional positions; only the
// pixels for which `considered` holds are compared.
::testing::AssertionResult drawn_in_place_as(const DibFile& f, const Box& region,
                                             const std::function<void(bitmaps::Canvas&)>& write,
                                             const std::function<bool(int, int)>& considered);
