/*
 * Implements the contact callbacks. Begin, End and PostSolve each pass the contact straight to the
 * world object, and PreSolve does nothing.
 */
#include "GameEnginePhysicContactListener.h"
#include "Prefetch.h"

#include "GameEnginePhysicWorld.h"

VM_TICK_CODE void GameEnginePhysicContactListener::BeginContact(b2Contact* contact) { _world->BeginContact(contact); }
VM_TICK_CODE void GameEnginePhysicContactListener::EndContact(b2Contact* contact) { _world->EndContact(contact); }
// The empty PreSolve leaves every contact unchanged before the solver runs.
VM_TICK_CODE void GameEnginePhysicContactListener::PreSolve(b2Contact*, const b2Manifold*) {}
VM_TICK_CODE void GameEnginePhysicContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    _world->PostSolve(contact, impulse);
}
