#pragma once
// The plain holder the ragdolls build on: their sprites and the physic
// objects of their bodies in the physics world.

#include <vector>

#include "CCSprite.h"
#include "GameEnginePhysicObject.h"
#include "Ref.h"

class GameEnginePhysicWorld;

class GameEngineCharacter : public Object {
public:
    GameEngineCharacter() = default;
    // Lets the physic objects go (their bodies with them) and takes every
    // sprite off its parent.
    ~GameEngineCharacter() override;

    std::vector<Ref<CCSprite>>& sprites() { return _sprites; }
    std::vector<Ref<GameEnginePhysicObject>>& physicObjects() { return _physicObjects; }
    bool hasPhysics() const { return _hasPhysics; }
    void setHasPhysics(bool v) { _hasPhysics = v; }
    GameEnginePhysicWorld* physicsWorld() const { return _physicsWorld.get(); }
    void setPhysicsWorld(GameEnginePhysicWorld* world) { _physicsWorld = world; }

protected:
    std::vector<Ref<CCSprite>> _sprites;
    bool _hasPhysics = false;
    WeakRef<GameEnginePhysicWorld> _physicsWorld;
    std::vector<Ref<GameEnginePhysicObject>> _physicObjects;
};
