// display_modes.h - hiding and showing the HUD's elements by display mode.
#pragma once

#include <cstdint>

#include "host/element.h"

// OR `mask` into the image flags of the element `index` steps from `first`;
// an index past the end of the chain changes nothing.
void SetElementFlags(Element* first, int index, uint32_t mask);
// Clear `mask` there, leaving every other bit.
void ClearElementFlags(Element* first, int index, uint32_t mask);

// Sets approach_mode_active, then writes the hidden flag of every one of
// the 51 elements for the current hud_mode and flight conditions.
void apply_display_mode(Element* first);
