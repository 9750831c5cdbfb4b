// command_line.cpp - what every panel command shares.
#include "panel/windows/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "panel/core/output_files.h"
#include "panel/windows/module_host.h"
#include "panel/windows/video_pipe.h"

int usage_error(const std::string& text, const char* help_command) {
    std::fprintf(stderr, "panel: %s\n(panel %s --help tells more)\n", text.c_str(), help_command);
    return kExitUsage;
}

int error_exit(const std::string& text) {
    std::fprintf(stderr, "panel: error: %s\n", text.c_str());
    return kExitError;
}

bool parse_int(const std::string& s, int* v) {
    if (s.empty() || s.size() > 9) return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    *v = std::atoi(s.c_str());
    return true;
}

bool parse_click(const std::string& s, Click* c) {
    c->text = s;
    const size_t colon = s.find(':');
    const size_t comma = s.find(',', colon == std::string::npos ? 0 : colon);
    if (colon == std::string::npos || comma == std::string::npos) return false;
    size_t end = s.find(':', comma);
    std::string button = end == std::string::npos ? "" : s.substr(end + 1);
    if (end == std::string::npos) end = s.size();
    if (!button.empty() && button != "right" && button != "left") return false;
    c->right = button == "right";
    return parse_int(s.substr(0, colon), &c->frame) && c->frame >= 0 &&
           parse_int(s.substr(colon + 1, comma - colon - 1), &c->x) &&
           parse_int(s.substr(comma + 1, end - comma - 1), &c->y);
}

bool is_help(const std::string& a) { return a == "--help" || a == "-h" || a == "help"; }

bool read_text(const std::string& path, std::string* text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": " + (std::filesystem::exists(path) ? "cannot be read" : "no such file");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    *text = ss.str();
    return true;
}

std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
}

// Exceptions the module raises end the run with a fault report.
LONG WINAPI report_crash(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "panel: fault: the run crashed (exception 0x%08lX at address %p)\n",
                 info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    VideoPipe::abandon_running();
    remove_unfinished_outputs();
    std::_Exit(kExitModuleFault);
}

int report_module_faults(const ModuleHost& host) {
    if (host.faults().empty()) return 0;
    for (const std::string& f : host.faults()) std::fprintf(stderr, "panel: fault: %s\n", f.c_str());
    return kExitModuleFault;
}

std::string frame_name(int frame) {
    char b[32];
    std::snprintf(b, sizeof b, "frame-%05d.png", frame);
    return b;
}

