/*
 * Creates the record and, on destruction, destroys the recorded fixtures on the body when its
 * flags ask for that.
 */
#include "GameEngineLandscapePhysicNode.h"

#include "GameEnginePhysicObject.h"

Ref<GameEngineLandscapePhysicNode> GameEngineLandscapePhysicNode::physicNode() {
    return makeRef<GameEngineLandscapePhysicNode>();
}

void GameEngineLandscapePhysicNode::setBody(GameEnginePhysicObject* b) { _body = b; }

GameEngineLandscapePhysicNode::~GameEngineLandscapePhysicNode() {
    _node = nullptr;
    // Fixtures are destroyed one by one only when the body is kept but its fixtures are not; with
    // both flags at their default true, nothing is destroyed here.
    if (!_removeBodyOnDestroy && _removeFixturesOnDestroy && _body)
        for (b2Fixture* f : _fixtures) _body->destroyFixture(f);
    _fixtures.clear();
    _body = nullptr;
}
