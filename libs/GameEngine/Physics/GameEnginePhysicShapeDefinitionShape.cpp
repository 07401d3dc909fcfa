/*
 * Turns a parsed shape into Box2D shapes by scaling its stored values by 0.125, and measures a
 * line.
 */
#include "GameEnginePhysicShapeDefinitionShape.h"

#include <cmath>

void GameEnginePhysicShapeDefinitionShape::toPhysicPolygonShape(b2PolygonShape* shape) const {
    toPhysicPolygonShape(shape, _position);
}

void GameEnginePhysicShapeDefinitionShape::toPhysicPolygonShape(b2PolygonShape* shape, const CGPoint& position) const {
    if (!shape) return;
    // The size is halved again because SetAsBox takes half extents, and degrees become radians:
    // size (32,16) at (8,0) turned 90 gives half extents (2,1) at (1,0), about 1.571 radians.
    shape->SetAsBox(static_cast<float>(_size.x * 0.5 * 0.125), static_cast<float>(_size.y * 0.5 * 0.125),
                    b2Vec2(static_cast<float>(position.x * 0.125), static_cast<float>(position.y * 0.125)),
                    _rotation * 0.017453292f);
}

void GameEnginePhysicShapeDefinitionShape::toPhysicCircleShape(b2CircleShape* shape) const {
    if (!shape) return;
    shape->m_radius = _radius * 0.125f;
    shape->m_p = b2Vec2(static_cast<float>(_position.x * 0.125), static_cast<float>(_position.y * 0.125));
}

float GameEnginePhysicShapeDefinitionShape::length() const {
    return static_cast<float>(std::hypot(_p2.x - _p1.x, _p2.y - _p1.y));
}
