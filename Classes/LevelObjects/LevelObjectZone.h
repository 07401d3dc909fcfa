#pragma once
// What the zone level objects share: the static box each makes over its
// node, the physic types of the bike's bodies that may touch it, and the
// draw order of what the bike passes in front of.

#include <cstdint>

#include "Ref.h"

class GameEngineLandscapeNode;
class GameEnginePhysicObject;

class LevelObjectZone {
public:
    // Physic types of the bike's bodies.
    static constexpr int kTypeRearWheel = 1;
    static constexpr int kTypeFrontWheel = 2;
    static constexpr int kTypeRiderPart = 4;

    // The z order in the default sheet of the images the bike rides on or
    // past (a bridge's planks, the goal's socket): below the bike's lowest
    // images, the wheels at 0, so that among equal z orders a later image
    // never covers them.
    static constexpr int64_t kBehindBikeZ = -1;

    // A rider part (torso, head, arms, legs).
    static bool isRiderPart(const GameEnginePhysicObject* other);
    // A wheel or a rider part.
    static bool isBikePart(const GameEnginePhysicObject* other);

    // A static box centred on the node's position and turned with it, whose
    // contacts reach the node. Half sizes are taken as absolute values, so a
    // mirrored node (negative size) still covers its rectangle. Density,
    // friction and restitution are 1. Null when the world refused the body.
    static Ref<GameEnginePhysicObject> createZoneBody(GameEngineLandscapeNode* node, float halfWidth,
                                                      float halfHeight, int physicType, bool isSensor);
};
