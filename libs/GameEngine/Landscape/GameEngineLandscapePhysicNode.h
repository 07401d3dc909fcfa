/*
 * Holds the physics object through Ref, the raw Box2D fixture pointers created on it, and two
 * flags that the destructor reads to decide whether those fixtures are destroyed. The landscape
 * node is a plain back-pointer that the destructor clears.
 */
#pragma once
// The record of a terrain shape's body and the fixtures made for it.

#include <box2d/box2d.h>

#include <vector>

#include "Object.h"
#include "Ref.h"

class GameEnginePhysicObject;
class GameEngineLandscapeNode;

class GameEngineLandscapePhysicNode : public Object {
public:
    static Ref<GameEngineLandscapePhysicNode> physicNode();
    ~GameEngineLandscapePhysicNode() override;

    GameEnginePhysicObject* body() const { return _body.get(); }
    void setBody(GameEnginePhysicObject* b);
    // Returned by reference so the code that makes the fixtures fills the list in place.
    std::vector<b2Fixture*>& fixtures() { return _fixtures; }
    int32_t fixtureCount() const { return int32_t(_fixtures.size()); }
    bool removeFixturesOnDestroy() const { return _removeFixturesOnDestroy; }
    void setRemoveFixturesOnDestroy(bool v) { _removeFixturesOnDestroy = v; }
    bool removeBodyOnDestroy() const { return _removeBodyOnDestroy; }
    void setRemoveBodyOnDestroy(bool v) { _removeBodyOnDestroy = v; }
    GameEngineLandscapeNode* node() const { return _node; }
    void setNode(GameEngineLandscapeNode* n) { _node = n; }

private:
    Ref<GameEnginePhysicObject> _body;
    std::vector<b2Fixture*> _fixtures;
    bool _removeFixturesOnDestroy = true;
    bool _removeBodyOnDestroy = true;
    // A raw pointer, unlike _body, which is held through Ref.
    GameEngineLandscapeNode* _node = nullptr;
};
