/*
 * Checks the three ragdoll builders against a live physics world. Each kind comes from a factory
 * table, is measured by a scan of dynamic fixture bounds, is dropped onto the fixture's ground and
 * is stepped until no body is awake. It is then released, and the world's body, joint and object
 * counts must return to their baselines. A second case probes the part accessors, the joint slot
 * table and the arm-limit switch of the simple and detailed figures. It ends by destroying a body
 * under a live ragdoll, checking that the body's slot goes null and that release still clears the
 * world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "GameEngineCharacterRagdollDetailed.h"
#include "GameEngineCharacterRagdollSide.h"
#include "GameEngineCharacterRagdollSimple.h"
#include "../../scenegraph/TextureTestSupport.h"
#include "PhysicsTestSupport.h"

namespace {

// Ragdolls dress their bodies from the default sprite sheet, which needs GL.
using RagdollTest = PhysicsFixture<BundleGLTest>;

using Factory = std::function<Ref<GameEngineCharacterRagdoll>(GameEnginePhysicWorld*, const CGPoint&)>;

// One row per ragdoll builder. The counts are the bodies and joints that a single figure of that
// kind adds to the world, checked right after it is made.
struct Kind {
    const char* name;
    Factory make;
    int bodies, joints;
};

// Each factory wraps its builder's result in a base-class Ref so that one loop can drive all
// kinds. The detailed figure is made at scale 0.5, the other two at 1.
const Kind kKinds[] = {
    {"Simple", [](GameEnginePhysicWorld* w, const CGPoint& p) { return Ref<GameEngineCharacterRagdoll>(GameEngineCharacterRagdollSimple::ragdollWithWorld(w, p, 1)); }, 12, 11},
    {"Side", [](GameEnginePhysicWorld* w, const CGPoint& p) { return Ref<GameEngineCharacterRagdoll>(GameEngineCharacterRagdollSide::ragdollWithWorld(w, p, 1)); }, 14, 13},
    {"Detailed", [](GameEnginePhysicWorld* w, const CGPoint& p) { return Ref<GameEngineCharacterRagdoll>(GameEngineCharacterRagdollDetailed::ragdollWithWorld(w, p, 0.5f)); }, 17, 16},
};

// Takes the lowest y, in world units, over the bounds of child 0 of every fixture on every dynamic
// body, so the static ground is ignored. With no dynamic body in the world it returns 1e9.
float lowestPoint(b2World* world) {
    float lowest = 1e9f;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody) continue;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, b->GetTransform(), 0);
            lowest = std::min(lowest, box.lowerBound.y);
        }
    }
    return lowest;
}

// Each kind dropped 2 m onto the ground sleeps within 10 s, its joints within
// their limits (plus 2 degrees), nothing below the ground; releasing it
// leaves the world as it was.
TEST_F(RagdollTest, RagdollsFallRestAndLeaveNothingBehind) {
    auto g = ground();
    // Both baselines are taken after the ground exists, so later differences count only ragdoll
    // bodies and objects.
    const int bodiesBefore = bodyCount(), objectsBefore = GameEnginePhysicObject::liveCount();
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // Place the figure so that its lowest point is 2 m up.
        float lowest;
        {
            // A throwaway figure at y = 100 points measures where this kind's lowest point sits.
            // It is released at the end of the block, and the next assert checks that it left no
            // body behind.
            auto probe = kind.make(world, CGPoint{0, 100});
            lowest = lowestPoint(world->world());
        }
        ASSERT_EQ(bodyCount(), bodiesBefore);
        auto r = kind.make(world, CGPoint{0, 100 + (2.0f - lowest) * 8});
        EXPECT_EQ(bodyCount() - bodiesBefore, kind.bodies);
        // The world's whole joint count is compared because the ground has no joints.
        EXPECT_EQ(jointCount(), kind.joints);
        EXPECT_NEAR(lowestPoint(world->world()), 2.0f, 1e-3);
        int sleptAt = -1;
        float deepest = 1e9f;
        // Runs up to 600 fixed steps, the "10 s" of the failure message. It stops at the first
        // frame in which no body in the world is awake, ground included.
        for (int frame = 1; frame <= 600 && sleptAt < 0; ++frame) {
            world->tick(GameEnginePhysicWorld::kFixedStep);
            deepest = std::min(deepest, lowestPoint(world->world()));
            bool awake = false;
            for (b2Body* b = world->world()->GetBodyList(); b; b = b->GetNext()) awake |= b->IsAwake();
            if (!awake) sleptAt = frame;
        }
        EXPECT_GT(sleptAt, 0) << "still awake after 10 s";
        // Tolerates 3 cm of sinking below the ground top at y = 0.
        EXPECT_GT(deepest, -0.03f);
        // Every joint in the world belongs to the figure and is treated as revolute. 0.017453292
        // is radians per degree, so the slack is two degrees.
        for (b2Joint* j = world->world()->GetJointList(); j; j = j->GetNext()) {
            auto* rj = static_cast<b2RevoluteJoint*>(j);
            const float slack = 2 * 0.017453292f;
            EXPECT_GE(rj->GetJointAngle(), rj->GetLowerLimit() - slack);
            EXPECT_LE(rj->GetJointAngle(), rj->GetUpperLimit() + slack);
        }
        // Releasing the only reference must take the figure's bodies, joints and physic objects
        // with it.
        r = nullptr;
        EXPECT_EQ(bodyCount(), bodiesBefore);
        EXPECT_EQ(jointCount(), 0);
        EXPECT_EQ(GameEnginePhysicObject::liveCount(), objectsBefore);
    }
}

TEST_F(RagdollTest, RagdollParts) {
    auto simple = GameEngineCharacterRagdollSimple::ragdollWithWorld(world, CGPoint{0, 0}, 1);
    // The head circle's radius is stored in world units; times 8 it gives 3.5625 points.
    EXPECT_FLOAT_EQ(simple->Head()->body()->GetFixtureList()->GetShape()->m_radius * 8, 3.5625f);
    EXPECT_TRUE(simple->canSolveJoint(simple->jointNamed("UpperNeck")));
    // The simple figure has no hands, so its top-of-arm part is the forearm. The detailed figure's
    // top-of-arm part is its hand.
    EXPECT_EQ(simple->LTop(), simple->LForearm());
    EXPECT_EQ(simple->LHand(), nullptr);
    EXPECT_FALSE(simple->canApplyForceToPhysicObject(simple->Head()));
    EXPECT_TRUE(simple->isPhysicObjectAllowedTouchGround(simple->LCalf()));
    EXPECT_EQ(simple->joints()[0].get(), simple->jointNamed("UpperNeck"));
    // The simple figure has 11 joints in slots 0 to 10, so slot 11 holds null.
    EXPECT_EQ(simple->joints()[11].get(), nullptr);
    // Only its four arm joints: the figure has no wrists.
    simple->enableArmLimits(false);
    int limited = 0;
    for (b2Joint* j = world->world()->GetJointList(); j; j = j->GetNext())
        limited += static_cast<b2RevoluteJoint*>(j)->IsLimitEnabled();
    // Of the 11 joints, all but the four arm joints keep their limits.
    EXPECT_EQ(limited, 11 - 4);
    simple = nullptr;

    auto detailed = GameEngineCharacterRagdollDetailed::ragdollWithWorld(world, CGPoint{0, 0}, 1);
    // Here canSolveJoint answers false for a wrist; the simple figure answered true for its neck.
    EXPECT_FALSE(detailed->canSolveJoint(detailed->jointNamed("LWrist")));
    EXPECT_EQ(detailed->LTop(), detailed->LHand());
    for (b2Body* b = world->world()->GetBodyList(); b; b = b->GetNext()) {
        ASSERT_NE(b->GetFixtureList(), nullptr);
        // A negative group index makes fixtures of the same group never collide, so the figure's
        // limbs pass through each other. No ground exists in this case, so every body belongs to
        // the figure.
        EXPECT_EQ(b->GetFixtureList()->GetFilterData().groupIndex, -1);
    }
    EXPECT_EQ(detailed->getPos(), detailed->Chest()->getPos());
    // Each joint accessor names the joint of its slot, between its limbs.
    using R = GameEngineCharacterRagdollDetailed;
    // A table of pointers to member functions. Each row ties a joint accessor to its slot and to
    // the accessors of its body A and body B.
    const struct {
        b2RevoluteJoint* (R::*joint)() const;
        int slot;
        GameEnginePhysicObject* (R::*a)() const;
        GameEnginePhysicObject* (R::*b)() const;
    } kJoints[] = {
        {&R::LAnkle, 0, &R::LFoot, &R::LCalf},          {&R::RAnkle, 1, &R::RFoot, &R::RCalf},
        {&R::LKnee, 2, &R::LCalf, &R::LThigh},          {&R::RKnee, 3, &R::RCalf, &R::RThigh},
        {&R::LHip, 4, &R::LThigh, &R::Pelvis},          {&R::RHip, 5, &R::RThigh, &R::Pelvis},
        {&R::LowerAbs, 6, &R::Pelvis, &R::Stomach},     {&R::UpperAbs, 7, &R::Stomach, &R::Chest},
        {&R::LowerNeck, 8, &R::Chest, &R::Neck},        {&R::UpperNeck, 9, &R::Chest, &R::Head},
        {&R::LShoulder, 10, &R::Chest, &R::LUpperArm}, {&R::RShoulder, 11, &R::Chest, &R::RUpperArm},
        {&R::LElbow, 12, &R::LForearm, &R::LUpperArm}, {&R::RElbow, 13, &R::RForearm, &R::RUpperArm},
        {&R::LWrist, 14, &R::LHand, &R::LForearm},     {&R::RWrist, 15, &R::RHand, &R::RForearm},
    };
    for (const auto& j : kJoints) {
        SCOPED_TRACE(j.slot);
        // Calls the joint accessor of this row on the raw ragdoll pointer.
        b2RevoluteJoint* joint = (detailed.get()->*j.joint)();
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(detailed->joints()[j.slot].get(), joint);
        EXPECT_EQ(joint->GetBodyA(), (detailed.get()->*j.a)()->body());
        EXPECT_EQ(joint->GetBodyB(), (detailed.get()->*j.b)()->body());
    }
    // A joint set by hand is the one the arm limits and questions act on.
    b2RevoluteJoint* wrist = detailed->LWrist();
    // Once the slot is cleared, the same joint no longer counts as a wrist, so canSolveJoint
    // answers true. Restoring the slot brings back false.
    detailed->setLWrist(nullptr);
    EXPECT_TRUE(detailed->canSolveJoint(wrist));
    detailed->setLWrist(wrist);
    EXPECT_FALSE(detailed->canSolveJoint(wrist));
    // A joint gone with its body leaves a null slot, and release goes on.
    b2Joint* neck = detailed->jointNamed("UpperNeck");
    ASSERT_NE(neck, nullptr);
    // Destroying the head's body also destroys the neck joint attached to it. The figure's lookup
    // and slot 9 then give null.
    detailed->Head()->destroyBody();
    EXPECT_EQ(detailed->jointNamed("UpperNeck"), nullptr);
    EXPECT_EQ(detailed->joints()[9].get(), nullptr);
    detailed = nullptr;
    // This case made no ground, so a full release empties the world.
    EXPECT_EQ(bodyCount(), 0);
    EXPECT_EQ(jointCount(), 0);
}

}  // namespace
