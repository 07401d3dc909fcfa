// The live race's stream decoder: frames cut from the bytes one after the
// other, each hello, packet and keepalive decoded as the link does.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "LanWire.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    while (at < size) {
        size_t consumed = 0;
        uint8_t kind = 0;
        const uint8_t* body = nullptr;
        size_t bodySize = 0;
        std::string reason;
        if (LanWire::nextFrame(data + at, size - at, consumed, kind, body, bodySize, &reason) !=
            LanWire::FrameResult::Frame)
            break;
        if (kind == LanWire::kFrameHello) {
            (void)LanWire::decodeHello(body, bodySize, &reason);
        } else if (kind == LanWire::kFramePacket) {
            LanWire::Packet packet;
            (void)LanWire::decodePacket(body, bodySize, packet, &reason);
        }
        at += consumed;
    }
    return 0;
}
