#pragma once
// Told by Box2D of the joints and fixtures it destroys with their body; the
// world then clears every handle to them.

#include <box2d/box2d.h>

class GameEnginePhysicWorld;

class GameEnginePhysicDestructionListener : public b2DestructionListener {
public:
    explicit GameEnginePhysicDestructionListener(GameEnginePhysicWorld* world) : _world(world) {}
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

private:
    GameEnginePhysicWorld* _world;
};
