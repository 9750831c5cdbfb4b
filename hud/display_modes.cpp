// display_modes.cpp - placeholder until the display modes are built.
#include "hud/display_modes.h"

void SetElementFlags(Element*, int, uint32_t) {}
void ClearElementFlags(Element*, int, uint32_t) {}
void apply_display_mode(Element*) {}
