// display_modes.h - hiding and showing the HUD's elements by display mode.
#pragma once

#include "interface/element.h"

// Sets approach_mode_active, then writes the hidden flag of every one of
// the 51 elements for the current hud_mode and flight conditions.
void apply_display_mode(Element* first);
