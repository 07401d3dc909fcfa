// The ghost file reader: a ghost file's bytes loaded into a ghost, which then
// plays its records for a few ticks (interpolation included).

#include <cstdint>

#include "FuzzSupport.h"
#include "GameEngineGhost.h"

namespace {
// Takes every playback hook so the interpolation copies are read too.
class FuzzGhost : public GameEngineGhost {
public:
    double sum = 0;
    void playbackSpriteUpdate(const GameEngineGhostRecordSpriteUpdate* r) override {
        for (int32_t i = 0; i < r->count; ++i) sum += r->sprites()[i].position.x;
    }
    void playbackSpriteInterpolationUpdate(GameEngineGhostInterpolation* io) override {
        const GameEngineGhostRecordSpriteUpdate* d = io->interpolationDataSpriteUpdate();
        for (int32_t i = 0; i < d->count; ++i) sum += d->sprites()[i].rotation;
    }
    void playbackAnimationInterpolationUpdate(GameEngineGhostInterpolation* io) override {
        sum += io->interpolationDataAnimationUpdate()->point.y;
    }
    void playbackAnimationChange(const GameEngineGhostRecordAnimationChange* r) override {
        sum += double(__builtin_strlen(r->animationName));
    }
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzGhost ghost;
    if (!ghost.loadGhostDataFromFileBytes(Bytes(data, data + size), "fuzz")) return 0;
    for (int t = 0; t < 16; ++t) {
        ghost.playback();
        ghost.newTick();
    }
    return 0;
}
