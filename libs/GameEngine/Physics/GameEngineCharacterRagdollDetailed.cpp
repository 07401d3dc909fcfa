/*
 * Builds the detailed ragdoll from a table of part outlines: ragdollWithWorld passes density 2 to
 * the base initWithWorld, which builds through createPhysicObjects. That method makes seventeen
 * bodies around the spawn point and wraps each in a physic object. It then joins them with sixteen
 * limited revolute joints in slots 0 to 15 and adds the sprites. The bodies must exist before the
 * joints, because each joint reads its body back through the limb's physic object. Left and right
 * limbs share one outline and one origin, so both sides of the figure start in the same place.
 */
#include "GameEngineCharacterRagdollDetailed.h"

#include "GameEnginePhysicShapeValidator.h"
#include "GameEnginePhysicWorld.h"

namespace {
// One body of the figure: an origin and up to five outline vertices, all unscaled and later
// multiplied by the factor c of createPhysicObjects.
struct Part {
    float ox, oy;  // body origin, x c from the figure's origin
    int count;     // polygon vertices; 0 for the head's circle
    b2Vec2 v[5];   // x c around the body origin
};

const Part kFoot = {0.023f, -0.813f, 5, {{-0.112f, 0.055f}, {-0.122f, -0.055f}, {0.122f, -0.053f}, {0.12f, -0.023f},
                                         {-0.028f, 0.055f}}};
const Part kCalf = {-0.03f, -0.555f, 4, {{-0.058f, -0.2f}, {0.031f, -0.2f}, {0.058f, 0.2f}, {-0.052f, 0.2f}}};
const Part kThigh = {0.011f, -0.204f, 4, {{-0.09f, -0.155f}, {0.016f, -0.155f}, {0.09f, 0.155f}, {-0.085f, 0.155f}}};
const Part kPelvis = {0.016f, 0.041f, 5, {{-0.089f, -0.091f}, {0.084f, -0.089f}, {0.126f, 0.091f}, {-0.081f, 0.091f},
                                          {-0.126f, 0.01f}}};
const Part kStomach = {0.049f, 0.225f, 4, {{-0.103f, -0.094f}, {0.093f, -0.094f}, {0.103f, 0.094f}, {-0.091f, 0.094f}}};
const Part kChest = {0.042f, 0.447f, 4, {{-0.083f, -0.124f}, {0.109f, -0.124f}, {0.003f, 0.124f}, {-0.109f, 0.124f}}};
const Part kNeck = {-0.006f, 0.602f, 4, {{-0.058f, -0.029f}, {0.053f, -0.029f}, {0.058f, 0.019f}, {-0.042f, 0.03f}}};
// A count of zero makes build use a circle of radius 0.115 times c instead of a polygon, so the
// empty vertex list is never read.
const Part kHead = {0.022f, 0.738f, 0, {}};
const Part kUpperArm = {-0.01f, 0.425f, 5, {{-0.025f, -0.138f}, {0.042f, -0.138f}, {0.052f, 0.138f}, {-0.039f, 0.138f},
                                            {-0.053f, 0.051f}}};
const Part kForearm = {-0.001f, 0.164f, 4, {{-0.034f, -0.121f}, {0.022f, -0.121f}, {0.034f, 0.121f}, {-0.028f, 0.121f}}};
const Part kHand = {0.001f, -0.037f, 5, {{-0.047f, -0.068f}, {0.01f, -0.079f}, {0.047f, 0.028f}, {0.014f, 0.079f},
                                         {-0.039f, 0.079f}}};
}  // namespace

Ref<GameEngineCharacterRagdollDetailed> GameEngineCharacterRagdollDetailed::ragdollWithWorld(
    GameEnginePhysicWorld* world, const CGPoint& position, float scale) {
    auto r = makeRef<GameEngineCharacterRagdollDetailed>();
    r->initWithWorld(world, position, scale, 2.0f, 0.4f, 0.1f);
    return r;
}

void GameEngineCharacterRagdollDetailed::createPhysicObjects(const CGPoint& position) {
    using J = GameEngineCharacterRagdoll;
    // Scale factor for every offset, vertex and radius. For example, initial scale 1 gives c = 3,
    // so the head radius is 0.345 m and the foot origin sits 2.439 m below the figure's origin.
    const float c = _initialScale * 3;
    // The spawn point in points times 0.125 gives metres. For example, (160, 80) becomes (20, 10).
    const b2Vec2 o(static_cast<float>(position.x * 0.125), static_cast<float>(position.y * 0.125));
    b2Filter filter;
    // A negative group index makes Box2D skip collisions between any two fixtures of the group, so
    // the limbs never collide with one another.
    filter.groupIndex = -1;
    auto build = [&](const Part& p) -> Ref<GameEnginePhysicObject> {
        const b2Vec2 at = o + c * b2Vec2(p.ox, p.oy);
        b2Body* body = nullptr;
        if (p.count == 0) {
            b2CircleShape head;
            head.m_radius = 0.115f * c;
            body = makeBody(at, head, _initialDensity, filter);
        } else {
            b2Vec2 v[5];
            // The const table is copied into a local array and scaled there; only the first count
            // entries are filled and passed on.
            for (int i = 0; i < p.count; ++i) v[i] = c * p.v[i];
            b2PolygonShape shape;
            // If the validator rejects the outline, body stays null and wrap receives null.
            if (GameEnginePhysicShapeValidator::makePolygon(shape, v, p.count))
                body = makeBody(at, shape, _initialDensity, filter);
        }
        return wrap(body);
    };
    // Each pair is built from one table entry, so its two bodies overlap exactly until the joints
    // and the solver move them apart.
    _LFoot = build(kFoot);
    _RFoot = build(kFoot);
    _LCalf = build(kCalf);
    _RCalf = build(kCalf);
    _LThigh = build(kThigh);
    _RThigh = build(kThigh);
    _Pelvis = build(kPelvis);
    _Stomach = build(kStomach);
    _Chest = build(kChest);
    _Neck = build(kNeck);
    _Head = build(kHead);
    _LUpperArm = build(kUpperArm);
    _RUpperArm = build(kUpperArm);
    _LForearm = build(kForearm);
    _RForearm = build(kForearm);
    _LHand = build(kHand);
    _RHand = build(kHand);
    // Joint anchors use the same transform as the body origins: spawn point plus c times the table
    // offset.
    auto anchor = [&](float ax, float ay) { return o + c * b2Vec2(ax, ay); };
    struct Joint {
        int slot;
        NamedJoint name;
        GameEnginePhysicObject *a, *b;
        float ax, ay, lower, upper;
    } joints[] = {
        {0, J::kLAnkle, _LFoot, _LCalf, -0.045f, -0.75f, -30, 30},
        {1, J::kRAnkle, _RFoot, _RCalf, -0.045f, -0.75f, -30, 30},
        {2, J::kLKnee, _LCalf, _LThigh, -0.03f, -0.355f, 0, 150},
        {3, J::kRKnee, _RCalf, _RThigh, -0.03f, -0.355f, 0, 150},
        {4, J::kLHip, _LThigh, _Pelvis, 0.005f, -0.045f, -130, 0},
        {5, J::kRHip, _RThigh, _Pelvis, 0.005f, -0.045f, -130, 0},
        {6, J::kLowerAbs, _Pelvis, _Stomach, 0.035f, 0.135f, -30, 30},
        {7, J::kUpperAbs, _Stomach, _Chest, 0.045f, 0.32f, -30, 10},
        {8, J::kLowerNeck, _Chest, _Neck, 0.045f, 0.32f, -10, 10},
        {9, J::kUpperNeck, _Chest, _Head, -0.005f, 0.63f, -35, 45},
        {10, J::kLShoulder, _Chest, _LUpperArm, -0.015f, 0.545f, -60, 180},
        {11, J::kRShoulder, _Chest, _RUpperArm, -0.015f, 0.545f, -60, 180},
        {12, J::kLElbow, _LForearm, _LUpperArm, -0.005f, 0.29f, -60, 180},
        {13, J::kRElbow, _RForearm, _RUpperArm, -0.005f, 0.29f, -160, 0},
        {14, J::kLWrist, _LHand, _LForearm, -0.01f, 0.045f, -10, 10},
        {15, J::kRWrist, _RHand, _RForearm, -0.01f, 0.045f, -10, 10},
    };
    // A limb whose physic object is null hands makeJoint a null body instead of dereferencing it.
    for (const Joint& j : joints)
        makeJoint(j.slot, j.name, j.a ? j.a->body() : nullptr, j.b ? j.b->body() : nullptr, anchor(j.ax, j.ay),
                  j.lower, j.upper);
    // In this kind the outer parts are the hands and feet, whereas the Simple and Side kinds use
    // the forearms and calves.
    _LTop = _LHand;
    _RTop = _RHand;
    _LBottom = _LFoot;
    _RBottom = _RFoot;
    addSprites();
}

// Every sprite uses the default z of 10. Matching left and right parts share one frame name.
void GameEngineCharacterRagdollDetailed::addSprites() {
    addSpriteFor(_LThigh, "ragdollDetailedThigh.png");
    addSpriteFor(_LCalf, "ragdollDetailedCalf.png");
    addSpriteFor(_LFoot, "ragdollDetailedFoot.png");
    addSpriteFor(_LUpperArm, "ragdollDetailedUpperArm.png");
    addSpriteFor(_LForearm, "ragdollDetailedLowerArm.png");
    addSpriteFor(_LHand, "ragdollDetailedHand.png");
    addSpriteFor(_RThigh, "ragdollDetailedThigh.png");
    addSpriteFor(_RCalf, "ragdollDetailedCalf.png");
    addSpriteFor(_RFoot, "ragdollDetailedFoot.png");
    addSpriteFor(_Neck, "ragdollDetailedNeck.png");
    addSpriteFor(_Chest, "ragdollDetailedChest.png");
    addSpriteFor(_Stomach, "ragdollDetailedStomach.png");
    addSpriteFor(_Pelvis, "ragdollDetailedPelvis.png");
    addSpriteFor(_Head, "ragdollDetailedHead.png");
    addSpriteFor(_RUpperArm, "ragdollDetailedUpperArm.png");
    addSpriteFor(_RForearm, "ragdollDetailedLowerArm.png");
    addSpriteFor(_RHand, "ragdollDetailedHand.png");
}

// The figure's position is the chest's. Before the chest exists it reads as the zero point.
CGPoint GameEngineCharacterRagdollDetailed::getPos() const { return _Chest ? _Chest->getPos() : CGPointZero; }
