// output_files.h - writing output so that nothing half-written looks complete.
//
// Every file is written under a temporary name beside its final name and
// renamed when complete. The temporary names of files being written are
// remembered, so that a run stopped by a fault removes them.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "panel/core/picture.h"

// Writes a PNG (fast compression); false with *error naming the file.
bool write_png(const std::string& path, const Picture& picture, std::string* error);

// Files that appear together: each is written under its temporary name, and
// all are renamed by commit(). Files not committed are removed.
class OutputBatch {
public:
    OutputBatch() = default;
    ~OutputBatch() { abort(); }
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    bool add_png(const std::string& path, const Picture& picture, std::string* error);
    bool add_text(const std::string& path, const std::string& text, std::string* error);
    bool commit(std::string* error);
    void abort();

private:
    std::vector<std::pair<std::string, std::string>> pending_;  // temporary name, final name
    std::mutex mutex_;
};

// Reads a PNG written by write_png (or any 8-bit PNG); false with *error.
bool read_png(const std::string& path, Picture* picture, std::string* error);

// Makes `dir` (and its parents) and checks that a file can be created in it.
bool prepare_output_dir(const std::string& dir, std::string* error);

// Removes every temporary file still being written (used on a fatal stop:
// afterwards no new file can be started).
void remove_unfinished_outputs();
