// commands.h - the panel's command line: render, info, sheet.
#pragma once

// Exit codes: 0 done, 1 bad input or output (files, module, flight),
// 2 wrong command line, 3 the module misbehaved (kExitModuleFault).
int panel_main(int argc, char** argv);
