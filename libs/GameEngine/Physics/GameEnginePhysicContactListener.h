/*
 * The listener keeps a plain pointer to the world and does not own it. Each forwarding callback
 * dereferences that pointer, so it must stay valid while Box2D can call back.
 */
#pragma once
// Box2D's contact callbacks, forwarded to the world object.

#include <box2d/box2d.h>

class GameEnginePhysicWorld;

class GameEnginePhysicContactListener : public b2ContactListener {
public:
    explicit GameEnginePhysicContactListener(GameEnginePhysicWorld* world) : _world(world) {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    // Set once by the constructor and never changed.
    GameEnginePhysicWorld* _world;
};
