/*
 * Both overloads hand the destroyed joint or fixture to the world, which clears the handles to it.
 */
#include "GameEnginePhysicDestructionListener.h"

#include "GameEnginePhysicWorld.h"

void GameEnginePhysicDestructionListener::SayGoodbye(b2Joint* joint) { _world->jointGoodbye(joint); }
void GameEnginePhysicDestructionListener::SayGoodbye(b2Fixture* fixture) { _world->fixtureGoodbye(fixture); }
