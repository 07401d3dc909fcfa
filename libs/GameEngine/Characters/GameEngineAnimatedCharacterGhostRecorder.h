#pragma once
// What an animated character needs of a ghost recorder (the ghost itself
// implements it): a new animation-change record at the current tick (null
// when the buffer cannot grow), the hand-over of a record to the live-race
// peer, and a forced recording.

#include "GameEngineGhostRecordAnimationChange.h"

class GameEngineAnimatedCharacterGhostRecorder {
public:
    virtual ~GameEngineAnimatedCharacterGhostRecorder() = default;
    virtual GameEngineGhostRecordAnimationChange* newAnimationChange() = 0;
    virtual void sendMultiplayerRecord(GameEngineGhostRecordBase* record) = 0;
    virtual void record(bool force) = 0;
};
