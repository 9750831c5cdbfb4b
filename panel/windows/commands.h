// commands.h - the panel's commands, one file each, and the table that
// panel_main dispatches through. A new command adds its function here and
// one line to kCommands in commands.cpp.
#pragma once

#include <string>
#include <vector>

// Each takes the arguments after its name and returns the exit code (see
// command_line.h).
int command_render(const std::vector<std::string>& args);
int command_fly(const std::vector<std::string>& args);
int command_info(const std::vector<std::string>& args);
int command_sheet(const std::vector<std::string>& args);
int command_import(const std::vector<std::string>& args);
int command_vars(const std::vector<std::string>& args);
int command_plot(const std::vector<std::string>& args);

int panel_main(int argc, char** argv);
