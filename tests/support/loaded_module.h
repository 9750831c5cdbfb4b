// loaded_module.h - a gauge module loaded as the simulator loads it (win32).
//
//   LoadedModule m(QELMORA_GAU);        // LoadLibraryA, finds both exports
//   ASSERT_TRUE(m.ok()) << m.error();
//   m.install(RecordingServices::get());         // ImportTable now points at the fake host
//   GaugeDescriptor* g = m.linkage()->gauges[0];
//
// The module is unloaded when the object goes.
#pragma once

#include <string>

#include "interface/module.h"
#include "support/recording_services.h"

class LoadedModule {
public:
    explicit LoadedModule(const char* path);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool ok() const { return linkage_ && imports_; }
    const std::string& error() const { return error_; }
    ModuleLinkage* linkage() const { return linkage_; }
    ModuleImportTable* imports() const { return imports_; }
    GaugeDescriptor* gauge() const { return linkage_ ? linkage_->gauges[0] : nullptr; }
    // The first element of the gauge's chain.
    Element* first_element() const { return gauge() ? gauge()->element_list[0] : nullptr; }
    void install(RecordingServices& host) { imports_->services = &host.services; }
    void* handle() const { return handle_; }

private:
    void* handle_ = nullptr;
    ModuleLinkage* linkage_ = nullptr;
    ModuleImportTable* imports_ = nullptr;
    std::string error_;
};
