#include "GameEnginePhysicContactListener.h"

#include "GameEnginePhysicWorld.h"

void GameEnginePhysicContactListener::BeginContact(b2Contact* contact) { _world->BeginContact(contact); }
void GameEnginePhysicContactListener::EndContact(b2Contact* contact) { _world->EndContact(contact); }
void GameEnginePhysicContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    _world->PostSolve(contact, impulse);
}
