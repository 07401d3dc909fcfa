#pragma once
// How an animation was entered; also stored in a ghost's animation-change
// record.

#include <cstdint>

struct GameEngineAnimatedCharacterTransition {
    int32_t transitionType = 0;  // 0 none, 2 morph
    int32_t morphTime = 0;
    int32_t morphTimeInitial = 0;
    int32_t morphTarget = 0;  // -1: startTime + morphTime in the new animation
    int32_t fixedFrameTime = 0;
    int32_t lastFixedFrameTimeShown = 0;
    int32_t startTime = 0;
};
