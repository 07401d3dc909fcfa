/*
 * Adapts Box2D's ray-cast callback to a world; it keeps a raw world pointer that ReportFixture
 * dereferences, so the world must outlive its casts.
 */
#pragma once
// Box2D's ray-cast callback, forwarded to the world object.

#include <box2d/box2d.h>

class GameEnginePhysicWorld;

class GameEnginePhysicRaycastCallback : public b2RayCastCallback {
public:
    explicit GameEnginePhysicRaycastCallback(GameEnginePhysicWorld* world) : _world(world) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;

private:
    GameEnginePhysicWorld* _world;
};
