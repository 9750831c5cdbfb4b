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

// A path from a UTF-8 name.
std::filesystem::path file_path(const std::string& utf8);
// A path as UTF-8.
std::string utf8_name(const std::filesystem::path& path);

// False with *error when a part of `path` is a Windows device name (CON,
// PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9, LPT1-9, with any ending, or the
// \\.\ namespace): such a name opens a device, not a file. Checked on
// every system, so that a flight file means the same everywhere.
bool check_not_device(const std::string& path, std::string* error);

// The whole file; false with *error "PATH: no such file", "PATH: cannot be
// read" or a device name.
bool read_file(const std::string& path, std::string* bytes, std::string* error);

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
// Removes a file (not a folder); false if it could not be.
bool remove_file(const std::string& path);
// Closes a native() handle without the object (on a fatal stop).
void close_native(intptr_t handle);
// Removes a lock file (create_lock) that no process holds; false if one does.
bool remove_unheld_lock(const std::string& path);
// Removes a folder if it is empty; false otherwise.
bool remove_empty_folder(const std::string& path);
// Whether the name is a symbolic link (or on Windows any reparse point).
// Removing a link another program planted must not reach what it points to;
// Wine shows a Unix link as the file itself, so there only Windows links show.
bool is_link(const std::string& path);
// Whether anything (a dangling link too) has the name.
bool name_taken(const std::string& path);
// This process's number, for names unique to a run.
unsigned long process_number();
