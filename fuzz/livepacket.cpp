// The live race's packet decoder: one packet from the peer handed to the
// match as it arrives, in each state of the match that reads packets.

#include <cstdint>

#include "FuzzSupport.h"
#include "GameEngineMultiplayer.h"
#include "Singletons.h"

namespace {
// A match without a transport: what it would send goes nowhere.
class FuzzMatch : public GameEngineMultiplayer {
public:
    void enter(int state) { forceState(state); }

protected:
    bool transportSend(const uint8_t*, size_t, bool) override { return true; }
    void transportFault(const std::string&) override { matchEnded(); }
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Ref<FuzzMatch> match = makeRef<FuzzMatch>();
    static const int kStates[] = {1, 4, 5, 6, 7};
    match->enter(kStates[data[0] % 5]);
    match->receivePacket(data + 1, size - 1);
    match = nullptr;
    // An ended match posts a banner, which queues on the notification
    // centre and the director's actions: drop every singleton, so memory
    // stays flat over a long run.
    Singletons::resetAll();
    return 0;
}
