// The local-network link's datagram decoder: one datagram handed to a link
// in object mode and in raw mode.

#include <cstdint>

#include "FuzzSupport.h"
#include "GameEngineBonjour.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ref<GameEngineBonjour> link = makeRef<GameEngineBonjour>();
    link->receiveDatagram(data, size);
    link->setRawPacketFlow(true);
    link->receiveDatagram(data, size);
    return 0;
}
