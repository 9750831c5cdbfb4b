// dll_entry.cpp - the library's load and unload entry: no work, always success.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
