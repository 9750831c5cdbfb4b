// descriptor.cpp - placeholder for the HUD's exported records until the
// descriptor, mouse areas and standard routines are built.
#include "host/module.h"
#include "hud/hud_vars.h"

extern "C" {
GAUGE_EXPORT ModuleImportTable ImportTable = {kImportTableServicesId, nullptr, 0, nullptr};
GAUGE_EXPORT ModuleLinkage Linkage = {kModuleId, nullptr, nullptr, {0, 0, 0}, {nullptr, nullptr}};
}
