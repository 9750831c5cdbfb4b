// gauge_plan_reader.h - a gauge's drawing plan, read from its module's records.
//
// Every host reads the plan the same way, whatever it loads the module
// with (LoadLibrary and the module's resources in the panel, a linked-in
// module and PNG packs in the page): it attaches the driver to the module's
// Linkage, loads each element's pictures from its own picture source, takes
// each element's placement constants, needle calibration and text style,
// and sizes the gauge by its first element's picture.
//
//   const auto pictures = [this](uint32_t id, const Picture** out, std::string* why) { ... };
//   std::string problem;
//   if (!read_gauge_plan(linkage, &driver, readable, pictures, &plan, &text_styles, &problem))
//       *error = module_name + ": " + problem;
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "interface/module.h"
#include "engine/chain.h"
#include "engine/gauge_driver.h"
#include "panel/drawing/gauge_plan.h"
#include "panel/drawing/text_style.h"

// The picture of a bitmap id, owned by the host and kept while the plan is
// used; false with *why ("bitmap 0x2000 is missing from ...").
using PictureSource = std::function<bool(uint32_t bitmap_id, const Picture** out, std::string* why)>;

// Attaches `driver` to `gauge` of `linkage` (`readable` as for GaugeDriver::attach)
// and fills *plan and *text_styles, one entry per element of its chain.
// Each needle's calibration points get their angle written into the
// module's table (the host's field of it). On success the driver knows the
// gauge picture's size and the plan is indexed (index_plan). False with
// *problem: "element N (Kind): ...", "the first element has no picture to
// give the gauge its size" or "gauge size W x H out of range".
bool read_gauge_plan(ModuleLinkage& linkage, GaugeDescriptor& gauge, GaugeDriver* driver, const ReadableTest& readable,
                     const PictureSource& pictures, GaugePlan* plan, std::vector<TextStyle>* text_styles,
                     std::string* problem);
