// mouse_dispatch.h - finding the mouse area a click goes to.
//
// A mouse-area list is a run of entries ended by kind 0: kind 1 opens a
// group (its box limits the areas inside it; an empty box limits nothing),
// kind 2 is an area with a handler, kind 3 closes the innermost group. A
// click goes to the first area, in list order, whose box and enclosing
// group boxes hold the point and whose event flags include the button.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/module.h"

constexpr int kMaxMouseAreas = 4096;

// The area that takes a click of `button` (kMouseLeftSingle or
// kMouseRightSingle) at gauge point (x, y), or null. A list that does not
// end within kMaxMouseAreas entries yields null with *problem set.
const MouseArea* find_mouse_target(const MouseArea* list, int x, int y, uint32_t button, std::string* problem);

// The area that a gauge's mouse-area lists (in the order a click tries
// them) hold at (x, y) for any of `buttons`, or null; a list that runs
// past kMaxMouseAreas holds none.
const MouseArea* mouse_area_at(const std::vector<const MouseArea*>& lists, int x, int y, uint32_t buttons);

// The number of entries up to and including the end entry, or -1 when the
// list runs past kMaxMouseAreas.
int mouse_list_length(const MouseArea* list);
