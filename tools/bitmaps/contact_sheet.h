// contact_sheet.h - one PNG showing every drawn bitmap at full size with its
// id and name, for looking the pictures over. Tall strips are cut into
// sections shown side by side, wide ones into sections stacked; mask window
// pixels (1, 1, 1) are tinted blue so that the windows can be seen.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "pictures.h"

namespace bitmaps {

struct SheetEntry {
    const Picture* picture;
    Canvas drawn;
};

bool write_contact_sheet(const std::vector<SheetEntry>& entries, const std::string& path, std::string* error);

}  // namespace bitmaps
