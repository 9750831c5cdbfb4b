// ffmpeg_stand_in.cpp - ffmpeg.exe as the video tests need it: reads standard
// input to the end, writes "bytes N" and one "arg A" line per argument into
// the file named by its last argument, and exits with STAND_IN_EXIT_CODE
// (default 0). With STAND_IN_READ=none it exits at once, reading nothing.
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
    static char buffer[1 << 16];
    unsigned long long total = 0;
    DWORD n = 0;
    while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) total += n;
    if (argc < 2) return 99;
    FILE* out = std::fopen(argv[argc - 1], "wb");
    if (!out) return 98;
    std::fprintf(out, "bytes %llu\n", total);
    for (int i = 1; i < argc; ++i) std::fprintf(out, "arg %s\n", argv[i]);
    std::fclose(out);
    return code;
}
