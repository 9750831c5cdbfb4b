// loaded_gauge.cpp - the GPS dial's records in the shipped tovik.gau, loaded
// once per test program with LoadLibrary as the simulator loads it.
#include "gps_gauge.h"
#include "support/loaded_module.h"

LoadedModule& tovik_module() {
    static LoadedModule m(TOVIK_GAU);
    return m;
}

const GaugeUnderTest& gauge_under_test() {
    static const GaugeUnderTest g = [] {
        LoadedModule& m = tovik_module();
        GaugeUnderTest t;
        t.error = m.error();
        if (m.ok()) {
            t.linkage = m.linkage();
            t.imports = m.imports();
            t.services_at_load = m.imports()->services;
        }
        return t;
    }();
    return g;
}
