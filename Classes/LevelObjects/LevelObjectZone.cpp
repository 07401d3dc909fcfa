/*
 * Helpers shared by the zone objects. Type tests tell the bike's wheels and rider parts apart by
 * their physic type. A factory makes each zone's static box from the node's position, rotation and
 * size at the moment it is called.
 */
#include "LevelObjectZone.h"

#include <cmath>

#include "GameEngineLandscapeNode.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"

bool LevelObjectZone::isRiderPart(const GameEnginePhysicObject* other) {
    // A null object counts as no rider part.
    return other && other->physicType() == kTypeRiderPart;
}

bool LevelObjectZone::isBikePart(const GameEnginePhysicObject* other) {
    if (!other) return false;
    const int t = other->physicType();
    return t == kTypeRearWheel || t == kTypeFrontWheel || t == kTypeRiderPart;
}

Ref<GameEnginePhysicObject> LevelObjectZone::createZoneBody(GameEngineLandscapeNode* node, float halfWidth,
                                                            float halfHeight, int physicType, bool isSensor) {
    GameEnginePhysicWorld* world = GameEnginePhysicWorld::Instance();
    auto object = GameEnginePhysicObject::objectWithDelegate(node);
    object->setPhysicType(physicType);
    const CGPoint position = node->position();
    const float angle = -node->rotation();
    const float w = std::fabs(halfWidth), h = std::fabs(halfHeight);
    GameEnginePhysicObject* o = object.get();
    // The lambda holds only a raw pointer. The deferred copy also captures the Ref, which keeps
    // the object alive until the body is built.
    auto build = [o, world, position, angle, w, h, isSensor] {
        if (o->createBoxBody(world, position, w, h, 1, 1, 1, true, isSensor)) o->setRot(angle);
    };
    // Inside a physics step the body can only be made after it; the turn
    // must follow the body.
    if (world->isLocked()) {
        world->performWhenUnlocked([object, build] { build(); });
    } else {
        build();
        // Only the immediate path can report failure. A deferred build returns the object before
        // it has a body, and it stays without one if the build later fails.
        if (!object->hasBody()) return {};
    }
    return object;
}
