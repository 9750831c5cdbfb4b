// tovik.h - the GPS dial module: its records, standard routines and callbacks.
//
// One gauge, "tovik", written against the version-610 gauge interface: the
// elements use the older record layouts, the descriptor names neither mouse
// areas nor a gauge callback, and standard routines 2 and 7 register and
// remove the mouse-area list themselves. The chain is
//
//   dial_face -> bearing_needle -> distance_readout -> index_mark
//
// (element::Index in gps/indices.h numbers them 0 to 3.)
// The needle and the distance vanish while the GPS distance is exactly zero;
// each callback hides or shows its own element.
#pragma once

#include <cstdint>

#include "interface/element.h"
#include "interface/host_services.h"
#include "interface/module.h"
#include "gps/indices.h"

namespace gps {

namespace token {
constexpr uint32_t reference_heading = 0x56;
constexpr uint32_t waypoint_bearing = 0x34F;
constexpr uint32_t gps_distance = 0x343;
// Named by the readout's third variable slot; the module never reads it.
constexpr uint32_t readout_third_var = 1;
}  // namespace token

// Bitmap resource ids.
constexpr uint32_t kDialFaceBitmap = 0x1000;
constexpr uint32_t kIndexMarkBitmap = 0x2000;
constexpr uint32_t kBearingNeedleBitmap = 0x3000;

// Metres in one nautical mile, as the distance readout divides.
constexpr double kMetresPerNauticalMile = 1852.17592592593;

constexpr int kCalibrationPointCount = 6;
constexpr int kMouseAreaCount = 5;

// The gauge and its element list (dial_face, then null).
extern GaugeDescriptor tovik;
extern Element* gauge_element_list[2];

// The chain, in order.
extern StaticImageElement610 dial_face;
extern NeedleElement610 bearing_needle;
extern StringElement610 distance_readout;
extern StaticImageElement610 index_mark;

extern NeedleCalibrationPoint bearing_calibration[kCalibrationPointCount];
extern MouseArea mouse_areas[kMouseAreaCount];

// The one standalone host variable, refreshed by the needle callback.
extern HostVar reference_heading;

// Value callbacks.
double GAUGE_CALL needle_callback(VarSlot* slot);
double GAUGE_CALL distance_callback(double distance_metres);

// Standard routines 1 to 7 and the module's init and deinit.
void GAUGE_CALL standard_routine1();
void GAUGE_CALL standard_routine2(uint32_t value);
void GAUGE_CALL standard_routine3();
void GAUGE_CALL standard_routine4();
void GAUGE_CALL standard_routine5(uint32_t value);
void GAUGE_CALL standard_routine6();
void GAUGE_CALL standard_routine7();
void GAUGE_CALL module_init();
void GAUGE_CALL module_deinit();

}  // namespace gps

// The module's two exported records.
extern "C" {
extern ModuleLinkage Linkage;
extern ModuleImportTable ImportTable;
}
