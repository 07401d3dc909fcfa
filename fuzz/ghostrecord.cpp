// The live race's ghost-record decoder: packet 10007 payloads (the bytes
// split into records by their first length field) handed to the multiplayer
// service, which passes sound ones to a peer-fed ghost that plays them.

#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "GameEngineGhost.h"
#include "GameEngineMultiplayer.h"
#include "Singletons.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The engine's own match object stands in for the game's; every input
    // gets a fresh one and drops it with the other singletons at the end.
    GameEngineMultiplayer::installInstance(makeRef<GameEngineMultiplayer>());
    Ref<GameEngineGhost> ghost = GameEngineGhost::ghost();
    ghost->receiveMultiplayerData();
    GameEngineMultiplayer* mp = GameEngineMultiplayer::Instance();
    // Each packet is as long as its record claims, cut at the input's end.
    for (size_t pos = 0; pos < size;) {
        size_t n = size - pos;
        if (n >= 20) {
            int32_t length;
            std::memcpy(&length, data + pos + 16, sizeof length);
            if (length > 0 && size_t(length) < n) n = size_t(length);
        }
        mp->receiveGhostRecordPacket(data + pos, n);
        ghost->receiveGhostData(data + pos, n);
        pos += n;
        ghost->playback();
        ghost->newTick();
    }
    ghost->reset();
    ghost = nullptr;
    Singletons::resetAll();
    return 0;
}
