#pragma once
// A ghost record of a free animation state (type 0, 64 bytes): a point and
// three values that the recorder's subclass fills and playback interpolates.

#include <cstddef>
#include <cstdint>

#include "GameEngineGhostRecordBase.h"
#include "Geometry.h"

struct GameEngineGhostRecordAnimationUpdate {
    GameEngineGhostRecordBase base;
    int32_t interpolationValue;
    int32_t reserved1;
    CGPoint point;
    float value1;
    float value2;
    float value3;
    int32_t reserved2;
};
static_assert(sizeof(GameEngineGhostRecordAnimationUpdate) == 64);
static_assert(offsetof(GameEngineGhostRecordAnimationUpdate, point) == 32);
static_assert(offsetof(GameEngineGhostRecordAnimationUpdate, value1) == 48);
