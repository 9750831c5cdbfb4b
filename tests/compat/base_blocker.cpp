// base_blocker.cpp - a DLL that does nothing but occupy the gauge modules'
// preferred load address, so that a test can make the loader move them.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
