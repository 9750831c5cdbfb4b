// output_files.h - writing output so that nothing half-written looks complete.
//
// Every file is written under a temporary name beside its final name and
// renamed when complete. The temporary names of files being written are
// remembered, so that a run stopped by a fault removes them.
#pragma once

#include <string>

#include "panel/picture.h"

// Writes a PNG (fast compression); false with *error naming the file.
bool write_png(const std::string& path, const Picture& picture, std::string* error);

// Writes a text file the same way.
bool write_text_file(const std::string& path, const std::string& text, std::string* error);

// Reads a PNG written by write_png (or any 8-bit PNG); false with *error.
bool read_png(const std::string& path, Picture* picture, std::string* error);

// Makes `dir` (and its parents) and checks that a file can be created in it.
bool prepare_output_dir(const std::string& dir, std::string* error);

// Removes every temporary file still being written (used on a fatal stop).
void remove_unfinished_outputs();
