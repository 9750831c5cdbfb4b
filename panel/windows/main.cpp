// main.cpp - panel.exe: a substitute host that loads a gauge, flies it and renders it.
#include "panel/windows/commands.h"

int main(int argc, char** argv) { return panel_main(argc, argv); }
