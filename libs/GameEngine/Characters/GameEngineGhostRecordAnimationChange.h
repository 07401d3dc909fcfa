#pragma once
// A ghost record of an animated character starting an animation (type 1,
// 120 bytes): the name as a zero-terminated string of at most 63 bytes and
// the transition as passed to the play.

#include <cstddef>
#include <string>

#include "GameEngineAnimatedCharacterTransition.h"
#include "GameEngineGhostRecordBase.h"

struct GameEngineGhostRecordAnimationChange {
    GameEngineGhostRecordBase base;
    char animationName[64];
    GameEngineAnimatedCharacterTransition transition;
    int32_t reserved;

    // Copies the name, cut to 63 bytes at a UTF-8 character boundary.
    void setAnimationName(const std::string& name);
};
static_assert(sizeof(GameEngineGhostRecordAnimationChange) == 120);
static_assert(offsetof(GameEngineGhostRecordAnimationChange, animationName) == 24);
static_assert(offsetof(GameEngineGhostRecordAnimationChange, transition) == 88);
static_assert(offsetof(GameEngineGhostRecordAnimationChange, reserved) == 116);
