// file_io.cpp - UTF-8 names on the wide Windows APIs, or POSIX calls.
#include "panel/drawing/file_io.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace fs = std::filesystem;

#if defined(_WIN32)
namespace {
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

// Wine looks a name that does not exist yet up letter case aside, reading
// its whole folder: creating or renaming to each new frame file costs a
// scan of every file before it (2.5 ms a rename among 1,800 frames). A
// path "\\?\unix\..." is looked up as it is written. So under Wine a new
// file's name is its folder's Unix path (found once per folder)
// with the name appended; on Windows, and for a folder whose Unix path is
// not plain ASCII, the name stays as given.
using UnixNameOf = char*(CDECL*)(const wchar_t*);

UnixNameOf wine_unix_name_of() {
    static const UnixNameOf f = reinterpret_cast<UnixNameOf>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    return f;
}

std::wstring unix_folder(const std::string& folder) {
    char* unix_name = wine_unix_name_of()(wide(folder.empty() ? "." : folder).c_str());
    if (unix_name == nullptr) return std::wstring();
    const std::string name = unix_name;
    HeapFree(GetProcessHeap(), 0, unix_name);
    if (name.empty() || name[0] != '/' ||
        std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return std::wstring();
    std::wstring w = L"\\\\?\\unix" + wide(name);
    std::replace(w.begin(), w.end(), L'/', L'\\');
    if (w.back() != L'\\') w += L'\\';
    return w;
}

std::wstring new_name(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    if (wine_unix_name_of() == nullptr || path.rfind("\\\\", 0) == 0) return wide(path);
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    // The last folder asked for, shared by every thread (a run writes into one or a few).
    static std::mutex mutex;
    static std::string last_folder;
    static std::wstring last_unix;
    static bool known = false;
    std::wstring unix_path;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!known || folder != last_folder) {
            last_unix = unix_folder(folder);
            last_folder = folder;
            known = true;
        }
        unix_path = last_unix;
    }
    if (unix_path.empty()) return wide(path);
    return unix_path + wide(path.substr(cut == std::string::npos ? 0 : cut + 1));
}
}  // namespace
#endif

bool check_not_device(const std::string& path, std::string* error) {
    // Windows opens these names as devices in any folder and with any ending.
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    size_t start = 0;
    // The device namespace (\\.\NAME) names a device on purpose.
    if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0) {
        *error = path + ": a Windows device, not a file";
        return false;
    }
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        // The name before its first dot and trailing spaces, in capitals: "aux.csv", "Com1 .txt".
        part = part.substr(0, part.find('.'));
        while (!part.empty() && part.back() == ' ') part.pop_back();
        for (char& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        bool device = false;
        for (const char* d : kDevices) device = device || part == d;
        if (part.size() == 4 && (part.rfind("COM", 0) == 0 || part.rfind("LPT", 0) == 0) && part[3] >= '1' &&
            part[3] <= '9')
            device = true;
        if (device) {
            *error = path + ": '" + path.substr(start, end - start) + "' is a Windows device name (" + part +
                     "), not a file; choose another name";
            return false;
        }
        start = end + 1;
    }
    return true;
}

fs::path file_path(const std::string& utf8) { return fs::u8path(utf8); }

std::string utf8_name(const fs::path& path) { return path.u8string(); }

bool read_file(const std::string& path, std::string* bytes, std::string* error) {
    bytes->clear();
    if (!check_not_device(path, error)) return false;
#if defined(_WIN32)
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        *error = path + ": " + (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? "no such file" : "cannot be read");
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(h, &size) != 0;
    if (ok && size.QuadPart > 0x7FFFFFFF) {
        CloseHandle(h);
        *error = path + ": cannot be read (larger than 2 GiB)";
        return false;
    }
    char buffer[1 << 16];
    DWORD n = 0;
    while (ok && (ok = ReadFile(h, buffer, sizeof buffer, &n, nullptr) != 0) && n > 0) bytes->append(buffer, n);
    CloseHandle(h);
#else
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": " + (errno == ENOENT ? "no such file" : "cannot be read");
        return false;
    }
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
#endif
    if (!ok) {
        *error = path + ": cannot be read";
        return false;
    }
    return true;
}

#if defined(_WIN32)
bool NewFile::create(const std::string& path, bool* exists) {
    close();
    // Shared for deletion: a stopped run removes its files even while a writer has them open.
    HANDLE h = CreateFileW(new_name(path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (exists) *exists = h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS;
    handle_ = h;
    return h != INVALID_HANDLE_VALUE;
}

bool NewFile::create_lock(const std::string& path, bool* exists) {
    close();
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (exists) *exists = h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS;
    handle_ = h;
    return h != INVALID_HANDLE_VALUE;
}

bool NewFile::is_open() const { return handle_ != INVALID_HANDLE_VALUE; }

intptr_t NewFile::native() const { return reinterpret_cast<intptr_t>(handle_); }

void close_native(intptr_t handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); }

bool NewFile::write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > (1u << 24) ? (1u << 24) : static_cast<DWORD>(size);
        if (!WriteFile(handle_, p, chunk, &written, nullptr) || written == 0) return false;
        p += written;
        size -= written;
    }
    return true;
}

bool NewFile::close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const bool ok = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
}

bool rename_file(const std::string& from, const std::string& to, bool replace) {
    return MoveFileExW(new_name(from).c_str(), new_name(to).c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

bool remove_file(const std::string& path) { return DeleteFileW(wide(path).c_str()) != 0; }

bool remove_empty_folder(const std::string& path) { return RemoveDirectoryW(wide(path).c_str()) != 0; }

// A holder opened it without sharing: the removal fails while it runs.
bool remove_unheld_lock(const std::string& path) { return remove_file(path); }

bool name_taken(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool is_link(const std::string& path) {
    const DWORD a = GetFileAttributesW(wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

unsigned long process_number() { return GetCurrentProcessId(); }
#else
bool NewFile::create(const std::string& path, bool* exists) {
    close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (exists) *exists = fd_ < 0 && errno == EEXIST;
    return fd_ >= 0;
}

bool NewFile::create_lock(const std::string& path, bool* exists) {
    if (!create(path, exists)) return false;
    ::flock(fd_, LOCK_EX | LOCK_NB);
    return true;
}

bool NewFile::is_open() const { return fd_ >= 0; }

intptr_t NewFile::native() const { return fd_; }

void close_native(intptr_t handle) { ::close(static_cast<int>(handle)); }

bool NewFile::write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool NewFile::close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
}

bool rename_file(const std::string& from, const std::string& to, bool replace) {
    if (!replace) return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool remove_empty_folder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool remove_unheld_lock(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool unheld = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return unheld;
}

bool name_taken(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool is_link(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

unsigned long process_number() { return static_cast<unsigned long>(::getpid()); }
#endif
