// var_reference.h - the variable reference made from the table of
// var_names.h: the text `panel vars` prints and the Markdown table the
// README carries (a test keeps the README's copy equal to this one).
#pragma once

#include <string>

#include "panel/flights/var_names.h"

// How the frames between two time-stamped rows get the variable, in words.
const char* between_words(Between between);

// The whole reference as a Markdown table, one line a variable, time first.
std::string vars_markdown();

// One variable as a block of lines at most `width` characters wide:
//   pitch  0x4E  degrees, typically -20 to 20
//       pitch attitude, positive with the nose DOWN: ...
//       between time-stamped rows: interpolated
//       read by: HUD pitch_ladder, ...
std::string var_text(const NamedVar& v, int width = 79);

// Every variable as var_text() gives it, time first, with a heading line.
std::string vars_text(int width = 79);
