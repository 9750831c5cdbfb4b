// spelling.h - what a misspelt word was likely meant to be: the edit
// distance behind the "did you mean" of flight headers and of options.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Insertions, deletions, substitutions and swaps of two neighbours that
// turn `a` into `b`.
int edit_distance(std::string_view a, std::string_view b);

// The name of `names` ("--name" each) that `option` most likely means: the
// only one it begins, or the nearest within a few edits (one for names of up
// to four letters, two up to eight, three beyond, and one more for a name
// whose first three letters it shares: --flite means --flight); "" when none
// is near.
std::string nearest_name(const std::string& option, const std::vector<std::string>& names);

// The option of `help` (every "--name" it shows) that `option` most likely
// means, as nearest_name finds it.
std::string nearest_option(const std::string& option, std::string_view help);
