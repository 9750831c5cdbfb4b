// ffmpeg_stand_in.cpp - ffmpeg.exe as the video tests need it: reads standard
// input to the end, writes "bytes N" and one "arg A" line per argument into
// the file named by its last argument, and exits with STAND_IN_EXIT_CODE
// (default 0). With STAND_IN_READ=none it exits at once, reading nothing;
// with STAND_IN_COPY=FILE it also writes the bytes it read into FILE.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* code_text = std::getenv("STAND_IN_EXIT_CODE");
    const int code = code_text ? std::atoi(code_text) : 0;
    const char* read = std::getenv("STAND_IN_READ");
    if (read && std::strcmp(read, "none") == 0) return code;

    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const char* copy_name = std::getenv("STAND_IN_COPY");
    FILE* copy = copy_name && *copy_name ? std::fopen(copy_name, "wb") : nullptr;
    static char buffer[1 << 16];
    unsigned long long total = 0;
    DWORD n = 0;
    while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        total += n;
        if (copy && std::fwrite(buffer, 1, n, copy) != n) return 97;
    }
    if (copy && std::fclose(copy) != 0) return 97;
    if (argc < 2) return 99;
    FILE* out = std::fopen(argv[argc - 1], "wb");
    if (!out) return 98;
    std::fprintf(out, "bytes %llu\n", total);
    for (int i = 1; i < argc; ++i) std::fprintf(out, "arg %s\n", argv[i]);
    std::fclose(out);
    return code;
}
