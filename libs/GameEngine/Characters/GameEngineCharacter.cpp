/*
 * Tears down a character by dropping its physics objects, then detaching each non-null sprite from
 * its parent.
 */
#include "GameEngineCharacter.h"

#include "GameEnginePhysicWorld.h"

GameEngineCharacter::~GameEngineCharacter() {
    _physicObjects.clear();
    for (auto& s : _sprites)
        if (s) s->removeFromParentAndCleanup(true);
    _sprites.clear();
}
