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
#include <csignal>
#endif

namespace fs = std::filesystem;

#if defined(_WIN32)
std::wstring wide_text(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int size = static_cast<int>(utf8.size());
    // Bytes that are not UTF-8 are read in the ANSI code page, as older files write names.
    UINT code_page = CP_UTF8;
    int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n == 0) n = MultiByteToWideChar(code_page = CP_ACP, 0, utf8.data(), size, nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(code_page, 0, utf8.data(), size, w.data(), n);
    return w;
}

std::string utf8_text(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, s.data(), n, nullptr, nullptr);
    return s;
}

namespace {
std::wstring wide(const std::string& utf8) { return wide_text(utf8); }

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

#if defined(_WIN32)
fs::path file_path(const std::string& utf8) { return fs::path(wide_text(utf8)); }

std::string utf8_name(const fs::path& path) { return utf8_text(path.native()); }
#else
fs::path file_path(const std::string& utf8) { return fs::path(utf8); }

std::string utf8_name(const fs::path& path) { return path.native(); }
#endif

std::string path_below(const std::string& dir, const std::string& name) {
    if (name.empty()) return dir;
    if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return dir + name;
#if defined(_WIN32)
    const bool slashes = dir.find('\\') == std::string::npos && dir.find('/') != std::string::npos;
    return dir + (slashes ? '/' : '\\') + name;
#else
    return dir + '/' + name;
#endif
}

namespace {
bool too_large(const std::string& path, const FileKind& kind, uint64_t size, std::string* error) {
    if (size <= kind.limit) return false;
    *error = path + ": " + std::to_string((size + (1u << 20) - 1) >> 20) + " MiB, more than " + kind.name +
             " may have (" + std::to_string(kind.limit >> 20) + " MiB)";
    return true;
}
}  // namespace

bool read_file(const std::string& path, const FileKind& kind, std::string* bytes, std::string* error) {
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
    if (ok && too_large(path, kind, static_cast<uint64_t>(size.QuadPart), error)) {
        CloseHandle(h);
        return false;
    }
    if (ok) bytes->reserve(static_cast<size_t>(size.QuadPart));
    // A file that grows while it is read stops at the limit too.
    char buffer[1 << 16];
    DWORD n = 0;
    bool large = false;
    while (ok && !large && (ok = ReadFile(h, buffer, sizeof buffer, &n, nullptr) != 0) && n > 0)
        if (!(large = too_large(path, kind, bytes->size() + n, error))) bytes->append(buffer, n);
    CloseHandle(h);
    if (large) return false;
#else
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": " + (errno == ENOENT ? "no such file" : "cannot be read");
        return false;
    }
    char buffer[1 << 16];
    size_t n = 0;
    bool large = false;
    while (!large && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        if (!(large = too_large(path, kind, bytes->size() + n, error))) bytes->append(buffer, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (large) return false;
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

// Wine removes what a Unix link points to, not the link: a link stays.
bool remove_file(const std::string& path) { return !is_link(path) && DeleteFileW(wide(path).c_str()) != 0; }

bool remove_empty_folder(const std::string& path) {
    return !is_link(path) && RemoveDirectoryW(wide(path).c_str()) != 0;
}

// A holder opened it without sharing: the removal fails while it runs.
bool remove_unheld_lock(const std::string& path) { return remove_file(path); }

bool name_taken(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

namespace {
// Where the name leads, every link followed ("\\?\C:\..."); empty if it
// cannot be opened.
std::wstring final_path(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::wstring();
    std::wstring out(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()), FILE_NAME_NORMALIZED);
    if (n >= out.size()) {
        out.resize(n + 1);
        n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(h);
    out.resize(n < out.size() ? n : 0);
    return out;
}

// The full name, long form, without a trailing separator.
std::wstring full_name(const std::wstring& path) {
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    full.resize(GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    std::wstring long_form(GetLongPathNameW(full.c_str(), nullptr, 0), L'\0');
    long_form.resize(GetLongPathNameW(full.c_str(), long_form.data(), static_cast<DWORD>(long_form.size())));
    if (!long_form.empty()) full = long_form;
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    return full;
}

bool same_name(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}
}  // namespace

bool is_link(const std::string& path) {
    const std::wstring name = wide(path);
    const DWORD a = GetFileAttributesW(name.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    if ((a & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return true;
    // Wine shows a Unix link as what it points to, without the attribute:
    // it is a link when it does not lead to its own name in its folder.
    const std::wstring full = full_name(name);
    const size_t cut = full.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut + 1 >= full.size()) return false;  // a drive's root
    const std::wstring leads_to = final_path(full);
    std::wstring folder = final_path(full.substr(0, cut + 1));
    if (leads_to.empty() || folder.empty()) return false;
    if (folder.back() != L'\\') folder += L'\\';
    return !same_name(leads_to, folder + full.substr(cut + 1));
}

unsigned long process_number() { return GetCurrentProcessId(); }

bool process_running(unsigned long number) {
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(number));
    if (!p) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process; any other failure: one runs
    DWORD code = 0;
    const bool running = !GetExitCodeProcess(p, &code) || code == STILL_ACTIVE;
    CloseHandle(p);
    return running;
}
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

bool remove_file(const std::string& path) { return !is_link(path) && ::unlink(path.c_str()) == 0; }

bool remove_empty_folder(const std::string& path) { return !is_link(path) && ::rmdir(path.c_str()) == 0; }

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

bool process_running(unsigned long number) {
    const pid_t pid = static_cast<pid_t>(number);
    if (pid <= 0 || static_cast<unsigned long>(pid) != number) return true;
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}
#endif
