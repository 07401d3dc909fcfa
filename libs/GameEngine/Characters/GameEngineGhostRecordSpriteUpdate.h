#pragma once
// A ghost record of sprite poses (type 2): 32 bytes and `count` entries of
// 40 bytes following it.

#include <cstddef>
#include <cstdint>

#include "GameEngineGhostRecordBase.h"
#include "GameEngineGhostSprite.h"

struct GameEngineGhostRecordSpriteUpdate {
    GameEngineGhostRecordBase base;
    int32_t count;
    int32_t reserved;

    // The record's length for n entries.
    static constexpr int32_t lengthForCount(int32_t n) { return 32 + 40 * n; }
    GameEngineGhostSprite* sprites() { return reinterpret_cast<GameEngineGhostSprite*>(this + 1); }
    const GameEngineGhostSprite* sprites() const { return reinterpret_cast<const GameEngineGhostSprite*>(this + 1); }
};
static_assert(sizeof(GameEngineGhostRecordSpriteUpdate) == 32);
static_assert(offsetof(GameEngineGhostRecordSpriteUpdate, count) == 24);
