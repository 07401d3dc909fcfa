// The live race's beacon decoder: one UDP datagram from the local network.

#include <cstdint>

#include "FuzzSupport.h"
#include "LanWire.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto beacon = LanWire::decodeBeacon(data, size)) {
        uint8_t out[LanWire::kMaxBeaconBytes];
        (void)LanWire::encodeBeacon(*beacon, out, sizeof out);
    }
    return 0;
}
