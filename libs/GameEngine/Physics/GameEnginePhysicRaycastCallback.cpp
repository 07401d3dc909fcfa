/*
 * Hands each fixture Box2D's ray cast reports to the world and returns the world's answer
 * unchanged.
 */
#include "GameEnginePhysicRaycastCallback.h"

#include "GameEnginePhysicWorld.h"

float GameEnginePhysicRaycastCallback::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                                                     float fraction) {
    return _world->raycastCallbackInternal(fixture, point, normal, fraction);
}
