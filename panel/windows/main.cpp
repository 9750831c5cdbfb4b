// main.cpp - panel.exe: a substitute host that loads a gauge, flies it and renders it.
#include <string>
#include <vector>

#include "panel/windows/command_line.h"
#include "panel/windows/commands.h"

// The arguments come from GetCommandLineW, as UTF-8: names outside the ANSI code page work.
int main() {
    const std::vector<std::string> args = utf8_arguments();
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return panel_main(static_cast<int>(args.size()), argv.data());
}
