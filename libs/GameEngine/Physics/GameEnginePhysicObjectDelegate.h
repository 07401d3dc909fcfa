#pragma once
// What a physic object's delegate may answer. Each callback is its own small
// interface; the object asks its delegate once, when it is set, which of them
// it implements.

#include <box2d/box2d.h>

class GameEnginePhysicObject;

// The other physic object (or null) began touching this one.
class GameEnginePhysicCollisionDelegate {
public:
    virtual ~GameEnginePhysicCollisionDelegate() = default;
    virtual void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) = 0;
};

// The other physic object (or null) stopped touching this one.
class GameEnginePhysicEndCollisionDelegate {
public:
    virtual ~GameEnginePhysicEndCollisionDelegate() = default;
    virtual void endCollisionWith(GameEnginePhysicObject* other, b2Contact* contact) = 0;
};

// The extended forms, which also name the delegate's own physic object.
class GameEnginePhysicExtendedCollisionDelegate {
public:
    virtual ~GameEnginePhysicExtendedCollisionDelegate() = default;
    virtual void physicObjectCollidesWith(GameEnginePhysicObject* object, GameEnginePhysicObject* other,
                                          b2Contact* contact) = 0;
};

class GameEnginePhysicExtendedEndCollisionDelegate {
public:
    virtual ~GameEnginePhysicExtendedEndCollisionDelegate() = default;
    virtual void physicObjectEndCollidesWith(GameEnginePhysicObject* object, GameEnginePhysicObject* other,
                                             b2Contact* contact) = 0;
};

// The world's tick moved the object's sprite.
class GameEnginePhysicPositionDelegate {
public:
    virtual ~GameEnginePhysicPositionDelegate() = default;
    virtual void physicObjectChangedPosition(GameEnginePhysicObject* object) = 0;
};
