// linked_gauge.cpp - the GPS dial's records as linked into the test program.
#include "gps/tovik.h"
#include "gps_gauge.h"

const GaugeUnderTest& gauge_under_test() {
    static const GaugeUnderTest g = {&Linkage, &ImportTable, ImportTable.services, {}};
    return g;
}
