// output_files.h - writing output so that nothing half-written looks complete,
// and nothing is written that the run did not create.
//
// Every file is written under a temporary name beside its final name,
// unique to the run (NAME.panel-PID.part), created exclusively, and renamed
// when complete. A run's files appear together or not at all: a batch that
// fails while committing removes what it already put in place. Every name
// the run created and has not handed over is remembered, so that a run
// stopped by a fault, a watchdog or Ctrl-C removes them
// (remove_unfinished_outputs).
//
// A run owns its output folder: it holds DIR/.panel-lock, created
// exclusively, for its lifetime (OutputFolder).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "panel/drawing/contact_sheet.h"
#include "panel/drawing/file_io.h"
#include "panel/drawing/picture.h"

// The name a file is written under until it is complete.
std::string temp_name(const std::string& path);

// Writes a PNG (fast compression) under its temporary name and renames it,
// replacing a file of that name; false with *error naming the file.
bool write_png(const std::string& path, const Picture& picture, std::string* error);

// Files that appear together: each is written under its temporary name, and
// all are renamed together, or none: a failure half-way removes what was
// already placed. commit() renames them over files of the same names (the
// files the user named) and is done; place() replaces nothing (a render's
// folder) and the placed files are still the batch's until keep(): abort()
// (and the destructor) removes them with every temporary file.
class OutputBatch {
public:
    OutputBatch() = default;
    ~OutputBatch() { abort(); }
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    bool add_png(const std::string& path, const Picture& picture, std::string* error);
    bool add_text(const std::string& path, const std::string& text, std::string* error);
    bool commit(std::string* error);
    bool place(std::string* error);
    // The placed files stay when the batch ends.
    void keep();
    void abort();

private:
    std::vector<std::pair<std::string, std::string>> pending_;  // temporary name, final name
    bool place_all(bool replace, std::string* error);

    std::vector<std::string> placed_;
    std::mutex mutex_;
};

// The width and height a PNG file declares; false with *error.
bool read_png_size(const std::string& path, PictureSize* size, std::string* error);
// Reads an 8-bit PNG within the picture limits; false with *error naming the
// file: "no such file", "cannot be read", "not a PNG picture", a damaged
// one, or the limit it is beyond.
bool read_png(const std::string& path, Picture* picture, std::string* error);

// Makes `dir` (and its parents) and checks that a file can be created in it,
// with a probe file of the run's own that it removes again.
bool prepare_output_dir(const std::string& dir, std::string* error);

// The output folder of a render, held by this run. claim() makes it if
// missing and creates DIR/.panel-lock exclusively (a lock left by a run that
// ended is taken over); a folder another run holds is refused, and so is one
// that holds frames, an events.log or temporary files of another run unless
// `force`, which removes them first. A folder that holds nothing but
// temporary files of runs whose process no longer runs (runs that died
// without a word) is not refused: they are removed, and *note says so. The lock goes when the folder is
// released; a run that did not keep() its folder also removes the folders
// it made, if empty.
class OutputFolder {
public:
    OutputFolder() = default;
    ~OutputFolder() { release(); }
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    bool claim(const std::string& dir, bool force, std::string* error, std::string* note = nullptr);
    void keep() { keep_ = true; }
    void release();

private:
    std::string lock_path_;
    NewFile lock_;
    std::vector<std::string> made_;  // folders this run made, outermost first
    bool keep_ = false;
};

// A folder and the folders below it that a run writes into, each held as
// OutputFolder holds it; released innermost first, so that the folders the
// run made go again when it keeps nothing.
class OutputFolders {
public:
    OutputFolders() = default;
    ~OutputFolders() { release(); }
    OutputFolders(const OutputFolders&) = delete;
    OutputFolders& operator=(const OutputFolders&) = delete;

    // Claims `dir` and each of `below` inside it ("" is `dir` itself); false
    // with *error, every claim released. *notes gets what --force removed.
    bool claim(const std::string& dir, const std::vector<std::string>& below, bool force, std::vector<std::string>* notes,
               std::string* error);
    void keep();
    void release();

private:
    std::vector<std::unique_ptr<OutputFolder>> folders_;  // `dir` first
};

// Whether `name` is one a render writes in its folder: frame-N.png, events.log.
bool is_render_output_name(const std::string& name);

// Removes every file the run created and has not handed over: temporary
// files, those a batch placed but did not keep, the folder lock, empty
// folders it made (used on a fatal stop: afterwards no new file can be
// started or placed).
void remove_unfinished_outputs();
