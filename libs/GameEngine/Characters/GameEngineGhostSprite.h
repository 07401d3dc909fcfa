#pragma once
// One sprite's pose in a ghost sprite-update record, 40 bytes.

#include <cstddef>
#include <cstdint>

#include "Geometry.h"

struct GameEngineGhostSprite {
    int32_t active;  // 1 for an entry the recorder filled; 0 is not applied
    int32_t reserved1;
    CGPoint position;  // points
    float rotation;    // degrees
    float scaleX;
    float scaleY;
    int32_t reserved2;
};
static_assert(sizeof(GameEngineGhostSprite) == 40);
static_assert(offsetof(GameEngineGhostSprite, position) == 8);
static_assert(offsetof(GameEngineGhostSprite, rotation) == 24);
static_assert(offsetof(GameEngineGhostSprite, scaleY) == 32);
