// controls.h - the HUD's three mouse handlers. The host calls each with the
// click point and mouse event, which they do not read; each returns 1.
#pragma once

#include <cstdint>

#include "interface/host_services.h"

// Off -> primary -> approach -> approach (no localizer lines) -> off; from
// stowed, off.
uint32_t GAUGE_CALL hud_mode_cycle_click(const void* point, uint32_t event_flags);
// Stows the display (mode 4) or, when stowed, returns it to mode 0.
uint32_t GAUGE_CALL hud_stow_click(const void* point, uint32_t event_flags);
// Switches the guidance cue on or off.
uint32_t GAUGE_CALL guidance_cue_click(const void* point, uint32_t event_flags);
