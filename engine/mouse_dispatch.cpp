// mouse_dispatch.cpp - point in box, groups, the button in event_flags.
#include "engine/mouse_dispatch.h"

#include <vector>

namespace {

// In 64 bits: a module's boxes may lie anywhere in the 32-bit range.
bool holds(const MouseBox& b, int x, int y) {
    // The left and top edges belong to the box, the right and bottom ones do not: x 110 with width
    // 28 takes 110 to 137. A box of zero or negative size holds no point.
    return x >= b.x && y >= b.y && int64_t{x} - b.x < b.width && int64_t{y} - b.y < b.height;
}

bool empty_box(const MouseBox& b) { return b.width <= 0 || b.height <= 0; }

}  // namespace

int mouse_list_length(const MouseArea* list) {
    if (!list) return 0;
    // The end entry is counted, so a list whose end is its entry number 4096 still passes and
    // returns 4096.
    for (int i = 0; i < kMaxMouseAreas; ++i)
        if (list[i].kind == MouseListEnd) return i + 1;
    return -1;
}

const MouseArea* find_mouse_target(const MouseArea* list, int x, int y, uint32_t button, std::string* problem) {
    if (!list) return nullptr;
    // Checked first because the walk below has no bound of its own and stops only at the end
    // entry.
    if (mouse_list_length(list) < 0) {
        *problem = "mouse-area list has no end entry within " + std::to_string(kMaxMouseAreas) + " entries";
        return nullptr;
    }
    // Whether the point lies inside every open group.
    std::vector<bool> inside{true};
    for (const MouseArea* a = list; a->kind != MouseListEnd; ++a) {
        switch (a->kind) {
            case MouseGroupOpen:
                // Each entry already includes its parent's answer, so inside.back() alone speaks
                // for all open groups. An empty box passes the parent's answer on.
                inside.push_back(inside.back() && (empty_box(a->box) || holds(a->box, x, y)));
                break;
            case MouseGroupClose:
                // The bottom entry stands for "no group" and is never popped, so a surplus close
                // leaves back() valid.
                if (inside.size() > 1) inside.pop_back();
                break;
            case MouseAreaWithHandler:
                // An area that holds the point but has no handler, or not this button, is passed
                // over, and a later one may still take the click.
                if (inside.back() && holds(a->box, x, y) && (a->event_flags & button) && a->handler) return a;
                break;
            default:
                break;
        }
    }
    return nullptr;
}

const MouseArea* mouse_area_at(const std::vector<const MouseArea*>& lists, int x, int y, uint32_t buttons) {
    std::string problem;
    for (const MouseArea* list : lists)
        if (const MouseArea* a = find_mouse_target(list, x, y, buttons, &problem)) return a;
    return nullptr;
}
