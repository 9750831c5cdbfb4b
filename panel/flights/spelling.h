// spelling.h - what a misspelt word was likely meant to be: the edit
// distance behind the "did you mean" of flight headers and of options.
#pragma once

#include <string>
#include <string_view>

// Insertions, deletions, substitutions and swaps of two neighbours that
// turn `a` into `b`.
int edit_distance(std::string_view a, std::string_view b);

// The option of `help` (every "--name" it shows) that `option` most likely
// means: the only one it begins, or the nearest within a few edits; "" when
// none is near.
std::string nearest_option(const std::string& option, std::string_view help);
