/*
 * Builds the playback state for an object's first update record, copying the record into 8-byte
 * words so the copy is aligned like the buffer's records.
 */
#include "GameEngineGhostInterpolation.h"

#include <cstring>

Ref<GameEngineGhostInterpolation> GameEngineGhostInterpolation::interpolationWithAnimationUpdate(
    const GameEngineGhostRecordAnimationUpdate* record) {
    Ref<GameEngineGhostInterpolation> i = makeRef<GameEngineGhostInterpolation>();
    i->_animation.resize(sizeof(GameEngineGhostRecordAnimationUpdate) / 8);
    std::memcpy(i->_animation.data(), record, sizeof(GameEngineGhostRecordAnimationUpdate));
    return i;
}

Ref<GameEngineGhostInterpolation> GameEngineGhostInterpolation::interpolationWithSpriteUpdate(
    const GameEngineGhostRecordSpriteUpdate* record) {
    Ref<GameEngineGhostInterpolation> i = makeRef<GameEngineGhostInterpolation>();
    const size_t bytes = size_t(record->base.length);
    // The copy covers the record's length field rounded up to whole words: 72 bytes take 9 words.
    i->_sprite.resize((bytes + 7) / 8);
    std::memcpy(i->_sprite.data(), record, bytes);
    return i;
}
