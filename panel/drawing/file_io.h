// file_io.h - files by UTF-8 name, on Windows through the wide-character
// APIs (so that any name works, not only those of the ANSI code page).
//
// New files are only ever created, never opened if they exist: a name taken
// by anything, a symbolic link included, is refused (CREATE_NEW, O_EXCL),
// so that no planted link makes the panel write through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// The one way from a name, as the panel holds every name (UTF-8: from the
// command line, panel.cfg, a flight), to the system's path: on Windows the
// wide path that every file the panel opens or makes is opened by (bytes
// that are not UTF-8 are read in the ANSI code page, as older panel.cfg
// files are written). Never std::filesystem::path(std::string), which reads
// the bytes in the ANSI code page.
std::filesystem::path file_path(const std::string& utf8);
// A path as UTF-8.
std::string utf8_name(const std::filesystem::path& path);
#if defined(_WIN32)
// The same for texts the wide APIs take or give (a command line, a title).
std::wstring wide_text(const std::string& utf8);
std::string utf8_text(const std::wstring& wide);
#endif
// `name` inside folder `dir` as the user writes paths: joined with the
// separator `dir` already uses ('/' under Wine's Unix paths, else the
// system's own), so that a message shows one kind; `dir` itself for an
// empty name, `name` itself for an empty `dir`. Every name the panel makes
// inside a folder is joined here (UTF-8 throughout, file_path() makes the
// system's path of it).
std::string path_below(const std::string& dir, const std::string& name);

// False with *error when a part of `path` is a Windows device name (CON,
// PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9, LPT1-9, with any ending, or the
// \\.\ namespace): such a name opens a device, not a file. Checked on
// every system, so that a flight file means the same everywhere.
bool check_not_device(const std::string& path, std::string* error);

// A kind of file read whole, and the most bytes it may have: a larger file
// is refused by name before anything is allocated for it.
struct FileKind {
    const char* name;
    uint64_t limit;
};
constexpr FileKind kPanelConfigFile{"a panel.cfg", 16u << 20};
constexpr FileKind kModuleFile{"a gauge module", 256u << 20};
constexpr FileKind kPictureFile{"a picture", 512u << 20};
constexpr FileKind kTrackFile{"a GPX or IGC track", 256u << 20};
constexpr FileKind kEventsLogFile{"an events.log", 256u << 20};
constexpr FileKind kFlightFile{"a flight read whole", 512u << 20};

// The whole file; false with *error "PATH: no such file", "PATH: cannot be
// read", "PATH: N MiB, more than KIND may have (M MiB)" or a device name.
bool read_file(const std::string& path, const FileKind& kind, std::string* bytes, std::string* error);

// A file this run creates; fails if anything has the name already.
class NewFile {
public:
    NewFile() = default;
    ~NewFile() { close(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // False when the name exists or cannot be created; *exists tells which.
    bool create(const std::string& path, bool* exists = nullptr);
    // The same for a lock: no other process may open or remove it while it
    // is open, and on Windows it goes when it is closed (the process ending
    // closes it too).
    bool create_lock(const std::string& path, bool* exists = nullptr);
    bool write(const void* data, size_t size);
    // False when the last bytes could not be written.
    bool close();
    bool is_open() const;
    // The handle (Windows) or descriptor, for closing it on a fatal stop.
    intptr_t native() const;

private:
#if defined(_WIN32)
    void* handle_ = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
#else
    int fd_ = -1;
#endif
};

// Renames `from` to `to`; fails if `to` exists unless `replace`.
bool rename_file(const std::string& from, const std::string& to, bool replace);
// Removes a file (not a folder); false if it could not be, or if the name
// is a link (is_link): a link is left alone, as removing it through Wine
// removes what it points to.
bool remove_file(const std::string& path);
// Closes a native() handle without the object (on a fatal stop).
void close_native(intptr_t handle);
// Removes a lock file (create_lock) that no process holds; false if one does.
bool remove_unheld_lock(const std::string& path);
// Removes a folder if it is empty and not a link; false otherwise.
bool remove_empty_folder(const std::string& path);
// Whether the name is a link (a symbolic link, or on Windows any reparse
// point). Wine shows a Unix link as what it points to, without the reparse
// attribute, so a name also counts as a link when its final path (links
// followed) is not its own folder's final path and its own name.
bool is_link(const std::string& path);
// Whether anything (a dangling link too) has the name.
bool name_taken(const std::string& path);
// This process's number, for names unique to a run.
unsigned long process_number();
// Whether a process of that number runs (this one included); true when it
// cannot be told, so that nothing of a run that may still be going is removed.
bool process_running(unsigned long number);
