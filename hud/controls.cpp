// controls.cpp - the HUD's mouse handlers: they change hud_mode or
// guidance_cue_enabled, and the next frame's display mode shows the result.
#include "hud/controls.h"

#include "hud/hud_vars.h"

namespace {
constexpr uint8_t kLastCycledMode = 3;
constexpr uint8_t kStowedMode = 4;
}  // namespace

uint32_t GAUGE_CALL hud_mode_cycle_click(const void*, uint32_t) {
    uint8_t& mode = hud_state.hud_mode;
    mode = mode >= kLastCycledMode ? 0 : mode + 1;
    return 1;
}

uint32_t GAUGE_CALL hud_stow_click(const void*, uint32_t) {
    uint8_t& mode = hud_state.hud_mode;
    mode = mode > kLastCycledMode ? 0 : kStowedMode;
    return 1;
}

uint32_t GAUGE_CALL guidance_cue_click(const void*, uint32_t) {
    uint8_t& cue = hud_state.guidance_cue_enabled;
    cue = cue == 0 ? 1 : 0;
    return 1;
}
