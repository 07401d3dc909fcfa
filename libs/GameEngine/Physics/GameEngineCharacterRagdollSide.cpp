/*
 * Builds the side ragdoll from the shared box figure. Sizes are in points, scaled by s and placed
 * relative to the spawn point. All fourteen bodies are made first as raw bodies in a local array
 * and joined by thirteen revolute joints in slots 0 to 10, 12 and 13, leaving slot 11 empty. Only
 * then are twelve of them wrapped in physic objects. The two feet stay bare in _bareBodies for the
 * base to destroy, and the forearms and calves serve as the outer parts.
 */
#include "GameEngineCharacterRagdollSide.h"

#include "GameEngineCharacterRagdollFigure.h"
#include "GameEnginePhysicWorld.h"

namespace {
// Head, Chest, Stomach, Pelvis, LUpperArm, RUpperArm, LForearm, RForearm,
// LThigh, RThigh, LCalf, RCalf, left foot, right foot.
const RagdollBoxPart kParts[14] = {
    {0, 0, 12.5f, 0, 1},     {0, -28, 15, 10, 1},      {0, -43, 15, 10, 1},     {0, -58, 15, 10, 1},
    {18, -20, 18, 6.5f, 1},  {18, -20, 18, 6.5f, 1},   {45, -20, 17, 6, 1},     {45, -20, 17, 6, 1},
    {0, -85, 7.5f, 22, 0.9f}, {0, -85, 7.5f, 22, 1},   {0, -120, 6, 20, 1},     {0, -120, 6, 20, 0.9f},
    {5, -132, 12, 4, 1},     {5, -132, 12, 4, 1},
};
}  // namespace

Ref<GameEngineCharacterRagdollSide> GameEngineCharacterRagdollSide::ragdollWithWorld(GameEnginePhysicWorld* world,
                                                                                    const CGPoint& position,
                                                                                    float scale) {
    auto r = makeRef<GameEngineCharacterRagdollSide>();
    r->initWithWorld(world, position, scale, 1.5f, 0.4f, 0.1f);
    return r;
}

void GameEngineCharacterRagdollSide::createPhysicObjects(const CGPoint& position) {
    using J = GameEngineCharacterRagdoll;
    // Figure scale in points. For example, initial scale 1 gives s = 0.285, so the chest's half
    // width of 15 becomes 4.275 points, or about 0.534 m.
    const float s = _initialScale * 0.285f;
    const float x = static_cast<float>(position.x), y = static_cast<float>(position.y);
    // Point offset to metres. For example, at spawn (160, 80) the chest offset (0, -28) gives
    // (160, 72.02) points, or (20, 9.0025) m.
    auto meters = [&](float px, float py) { return b2Vec2((x + px * s) * 0.125f, (y + py * s) * 0.125f); };
    enum { Head, Chest, Stomach, Pelvis, LUA, RUA, LFA, RFA, LTh, RTh, LCa, RCa, LFoot, RFoot };
    // Zero-filled, so the array holds no stale pointers before the loop assigns every index.
    b2Body* b[14] = {};
    for (int i = 0; i < 14; ++i) {
        const RagdollBoxPart& p = kParts[i];
        // The figure never collides with itself; the arms keep off category 2.
        b2Filter filter;
        filter.groupIndex = -1;
        // LUA to RFA covers both upper arms and both forearms. Mask 0xFFFD clears only bit value
        // 2.
        if (i >= LUA && i <= RFA) {
            filter.categoryBits = 2;
            filter.maskBits = 0xFFFD;
        }
        if (i == Head) {
            b2CircleShape head;
            // The head uses hw as its radius; its hh of 0 is never read.
            head.m_radius = p.hw * s * 0.125f;
            b[i] = makeBody(meters(p.cx, p.cy), head, _initialDensity, filter);
        } else {
            // densityFactor lowers only the left thigh and right calf here, to 0.9 of the initial
            // density.
            b[i] = makeBox(meters(p.cx, p.cy), p.hw * s * 0.125f, p.hh * s * 0.125f, _initialDensity * p.densityFactor,
                           filter);
        }
    }
    // partA and partB index b through the enum above, so the table order must match kParts and the
    // enum.
    const RagdollFigureJoint joints[] = {
        {0, J::kUpperNeck, Chest, Head, 0, -15, -40, 40},     {1, J::kLShoulder, Chest, LUA, -3, -20, -130, 85},
        {2, J::kRShoulder, Chest, RUA, -12, -20, -130, 85},   {3, J::kLElbow, LUA, LFA, 33, -20, -10, 130},
        {4, J::kRElbow, RUA, RFA, 33, -20, -10, 130},         {5, J::kUpperAbs, Chest, Stomach, 0, -35, -15, 15},
        {6, J::kLowerAbs, Stomach, Pelvis, 0, -50, -15, 15},  {7, J::kLHip, Pelvis, LTh, 0, -72, -130, 0},
        {8, J::kRHip, Pelvis, RTh, 0, -72, -130, 0},          {9, J::kLKnee, LTh, LCa, 0, -105, -150, 0},
        {10, J::kRKnee, RTh, RCa, 0, -105, -150, 0},          {12, J::kLAnkle, LCa, LFoot, 0, -132, -30, 30},
        {13, J::kRAnkle, RCa, RFoot, 0, -132, -30, 30},
    };
    for (const auto& j : joints)
        makeJoint(j.slot, static_cast<NamedJoint>(j.name), b[j.partA], b[j.partB], meters(j.ax, j.ay), j.lower,
                  j.upper);
    // Wrapping happens after the joints, which are made directly on the raw bodies.
    _Head = wrap(b[Head]);
    _Chest = wrap(b[Chest]);
    _Stomach = wrap(b[Stomach]);
    _Pelvis = wrap(b[Pelvis]);
    _LUpperArm = wrap(b[LUA]);
    _RUpperArm = wrap(b[RUA]);
    _LForearm = wrap(b[LFA]);
    _RForearm = wrap(b[RFA]);
    _LThigh = wrap(b[LTh]);
    _RThigh = wrap(b[RTh]);
    _LCalf = wrap(b[LCa]);
    _RCalf = wrap(b[RCa]);
    // The feet have no physic object; the ragdoll destroys them itself.
    _bareBodies[0] = b[LFoot];
    _bareBodies[1] = b[RFoot];
    // Outer parts are the forearms and calves, since the feet have no physic object to point at.
    _LTop = _LForearm;
    _RTop = _RForearm;
    _LBottom = _LCalf;
    _RBottom = _RCalf;
    addSprites();
}

void GameEngineCharacterRagdollSide::addSprites() {
    addTwelvePartSprites();
}
