// The live race's datagram decoders: one UDP datagram from the local network
// read as a beacon and as an invitation, as the link and the game service's
// invitation listener read it.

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
    if (auto invitation = LanWire::decodeInvitation(data, size)) {
        uint8_t out[LanWire::kMaxInvitationBytes];
        (void)LanWire::encodeInvitation(*invitation, out, sizeof out);
    }
    return 0;
}
