// loaded_module.cpp - LoadLibraryA and GetProcAddress for the two exports.
#include "support/loaded_module.h"

#include <windows.h>

// Loads the module and finds its two exports. If loading fails, handle_ stays null and the
// destructor frees nothing; if an export is missing, ok() is false but the module stays loaded
// until destruction.
LoadedModule::LoadedModule(const char* path) {
    HMODULE h = LoadLibraryA(path);
    if (!h) {
        error_ = std::string("LoadLibrary failed for ") + path + ", error " + std::to_string(GetLastError());
        return;
    }
    handle_ = h;
    linkage_ = reinterpret_cast<ModuleLinkage*>(GetProcAddress(h, "Linkage"));
    imports_ = reinterpret_cast<ModuleImportTable*>(GetProcAddress(h, "ImportTable"));
    if (!linkage_ || !imports_) error_ = std::string("missing Linkage or ImportTable export in ") + path;
}

LoadedModule::~LoadedModule() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}
