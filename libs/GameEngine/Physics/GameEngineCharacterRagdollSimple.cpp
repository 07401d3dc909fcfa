/*
 * Builds the front-facing simple ragdoll from the shared box figure: twelve bodies laid out
 * symmetrically about the head's x, with no feet. It uses the default filter, so unlike the other
 * kinds the parts are not kept apart by a negative group. Bodies are made first as raw bodies,
 * then joined by eleven revolute joints in slots 0 to 10, then wrapped in physic objects. The
 * forearms and calves serve as the outer parts, and the sprites are added last.
 */
#include "GameEngineCharacterRagdollSimple.h"

#include "GameEngineCharacterRagdollFigure.h"
#include "GameEnginePhysicWorld.h"

namespace {
// Head, Chest, Stomach, Pelvis, LUpperArm, RUpperArm, LForearm, RForearm,
// LThigh, RThigh, LCalf, RCalf.
const RagdollBoxPart kParts[12] = {
    {0, 0, 12.5f, 0, 1},       {0, -28, 15, 10, 1},       {0, -43, 15, 10, 1},      {0, -58, 15, 10, 1},
    {-30, -20, 18, 6.5f, 1},   {30, -20, 18, 6.5f, 1},    {-57, -20, 17, 6, 1},     {57, -20, 17, 6, 1},
    {-8, -85, 7.5f, 22, 1},    {8, -85, 7.5f, 22, 1},     {-8, -120, 6, 20, 1},     {8, -120, 6, 20, 1},
};
}  // namespace

Ref<GameEngineCharacterRagdollSimple> GameEngineCharacterRagdollSimple::ragdollWithWorld(GameEnginePhysicWorld* world,
                                                                                        const CGPoint& position,
                                                                                        float scale) {
    auto r = makeRef<GameEngineCharacterRagdollSimple>();
    r->initWithWorld(world, position, scale, 1.5f, 0.4f, 0.1f);
    return r;
}

void GameEngineCharacterRagdollSimple::createPhysicObjects(const CGPoint& position) {
    using J = GameEngineCharacterRagdoll;
    // For example, initial scale 1 gives s = 0.285, so the forearm offset of -57 points becomes
    // -16.245 points, or about -2.03 m from the spawn x.
    const float s = _initialScale * 0.285f;
    const float x = static_cast<float>(position.x), y = static_cast<float>(position.y);
    auto meters = [&](float px, float py) { return b2Vec2((x + px * s) * 0.125f, (y + py * s) * 0.125f); };
    b2Filter filter;  // category 1, mask 0xFFFF, group 0
    b2Body* b[12] = {};
    for (int i = 0; i < 12; ++i) {
        const RagdollBoxPart& p = kParts[i];
        // Index 0 is the head. The enum is declared only after this loop, so the literal stands in
        // for Head here.
        if (i == 0) {
            b2CircleShape head;
            head.m_radius = p.hw * s * 0.125f;
            b[i] = makeBody(meters(p.cx, p.cy), head, _initialDensity, filter);
        } else {
            b[i] = makeBox(meters(p.cx, p.cy), p.hw * s * 0.125f, p.hh * s * 0.125f, _initialDensity * p.densityFactor,
                           filter);
        }
    }
    enum { Head, Chest, Stomach, Pelvis, LUA, RUA, LFA, RFA, LTh, RTh, LCa, RCa };
    // Left and right limits mirror each other: the left shoulder allows -85 to 130 degrees and the
    // right -130 to 85. The hips and knees follow the same pattern.
    const RagdollFigureJoint joints[] = {
        {0, J::kUpperNeck, Chest, Head, 0, -15, -40, 40},     {1, J::kLShoulder, Chest, LUA, -18, -20, -85, 130},
        {2, J::kRShoulder, Chest, RUA, 18, -20, -130, 85},    {3, J::kLElbow, LUA, LFA, -45, -20, -130, 10},
        {4, J::kRElbow, RUA, RFA, 45, -20, -10, 130},         {5, J::kUpperAbs, Chest, Stomach, 0, -35, -15, 15},
        {6, J::kLowerAbs, Stomach, Pelvis, 0, -50, -15, 15},  {7, J::kLHip, Pelvis, LTh, -8, -72, -25, 45},
        {8, J::kRHip, Pelvis, RTh, 8, -72, -45, 25},          {9, J::kLKnee, LTh, LCa, -8, -105, -25, 115},
        {10, J::kRKnee, RTh, RCa, 8, -105, -115, 25},
    };
    for (const auto& j : joints)
        makeJoint(j.slot, static_cast<NamedJoint>(j.name), b[j.partA], b[j.partB], meters(j.ax, j.ay), j.lower,
                  j.upper);
    // Wrapping follows joint creation, which uses the raw bodies in b.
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
    _LTop = _LForearm;
    _RTop = _RForearm;
    _LBottom = _LCalf;
    _RBottom = _RCalf;
    addSprites();
}

void GameEngineCharacterRagdollSimple::addSprites() {
    addTwelvePartSprites();
}
