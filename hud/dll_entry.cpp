// dll_entry.cpp - the library's load and unload entry: no work, always success.
// It is the DLL's entry point itself; no C runtime start-up runs before it
// (see cmake/modules.cmake), so the module has no static constructors.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
