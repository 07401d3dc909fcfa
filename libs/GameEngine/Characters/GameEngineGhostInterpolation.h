#pragma once
// Playback state of one recorded object between two of its records: a copy
// of the object's first record whose value fields hold the per-tick deltas
// toward its next record, the ticks between the two and the ticks since the
// last one was applied.

#include <cstdint>
#include <vector>

#include "GameEngineGhostRecordAnimationUpdate.h"
#include "GameEngineGhostRecordSpriteUpdate.h"
#include "Object.h"
#include "Ref.h"

class GameEngineGhostInterpolation : public Object {
public:
    static Ref<GameEngineGhostInterpolation> interpolationWithAnimationUpdate(
        const GameEngineGhostRecordAnimationUpdate* record);
    static Ref<GameEngineGhostInterpolation> interpolationWithSpriteUpdate(
        const GameEngineGhostRecordSpriteUpdate* record);

    bool valid() const { return _valid; }
    void setValid(bool v) { _valid = v; }
    int32_t interpolationCountPlayback() const { return _interpolationCountPlayback; }
    void setInterpolationCountPlayback(int32_t v) { _interpolationCountPlayback = v; }
    int32_t interpolationCount() const { return _interpolationCount; }
    void setInterpolationCount(int32_t v) { _interpolationCount = v; }
    // The copies: the record's header and counts, with deltas in the values.
    GameEngineGhostRecordAnimationUpdate* interpolationDataAnimationUpdate() {
        return _animation.empty() ? nullptr : reinterpret_cast<GameEngineGhostRecordAnimationUpdate*>(_animation.data());
    }
    GameEngineGhostRecordSpriteUpdate* interpolationDataSpriteUpdate() {
        return _sprite.empty() ? nullptr : reinterpret_cast<GameEngineGhostRecordSpriteUpdate*>(_sprite.data());
    }
    bool interpolationDataValid() const { return _interpolationDataValid; }

private:
    bool _valid = false;
    int32_t _interpolationCountPlayback = 0;
    int32_t _interpolationCount = 0;
    // 8-byte words, so the copies are aligned as the records are.
    std::vector<uint64_t> _animation;
    std::vector<uint64_t> _sprite;
    bool _interpolationDataValid = false;
};
