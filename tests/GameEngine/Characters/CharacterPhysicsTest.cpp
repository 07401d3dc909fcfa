// The physics switch of an animated character: "riderWave" (six imaged parts
// with box bodies, five limited joints) turned into bodies and sprites, with
// its joints where the pose puts them, limits in radians, swapped when the
// character is mirrored, and everything given back by reset.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "AppPaths.h"
#include "CCArray.h"
#include "CCGLView.h"
#include "CCLayer.h"
#include "CCSpriteFrameCache.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineCamera.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "Log.h"
#include "TestPaths.h"

namespace {

constexpr double kStep = double(1.0f / 60.0f);
constexpr float kDeg = 57.29578f;

class CharacterPhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = CCGLView::viewWithFrame(CGRect{{0, 0}, {64, 48}});
        ASSERT_TRUE(view);
        AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("gameEngineSpriteSheetDefault.plist");
        layer = CCLayer::node();
        rider = GameEngineAnimatedCharacter::character();
        rider->setPosition({300, 120});
        layer->addChild(rider.get());
        rider->playAnimation("riderWave");
        ASSERT_TRUE(rider->activeAnimation());
        // A floor the rider falls onto, 20 points below its feet.
        floor = makeRef<GameEnginePhysicObject>();
        ASSERT_TRUE(floor->createBoxBody(world(), {300, 40}, 400, 10, 1, 0.8f, 0, true, false));
    }
    void TearDown() override {
        rider = nullptr;
        floor = nullptr;
    }

    static GameEnginePhysicWorld* world() { return GameEnginePhysicWorld::Instance(); }
    size_t childCount() const { return layer->children() ? layer->children()->count() : 0; }
    static int bodyCount() { return world()->world()->GetBodyCount(); }
    static int jointCount() { return world()->world()->GetJointCount(); }
    GameEngineAnimatedCharacterComponent* part(const char* name) {
        return rider->activeAnimation()->findComponentByName(name);
    }

    Ref<CCGLView> view;
    Ref<CCLayer> layer;
    Ref<GameEngineAnimatedCharacter> rider;
    Ref<GameEnginePhysicObject> floor;
};

TEST_F(CharacterPhysicsTest, OneBodyPerImagedPartOneJointPerJoinedPartAndTheyRest) {
    for (int i = 0; i < 60; ++i) rider->tick(kStep);
    const int bodiesBefore = bodyCount(), jointsBefore = jointCount();
    // Where each part shows before the switch.
    std::map<std::string, CGPoint> shown;
    for (const auto& c : rider->activeAnimation()->components()) {
        const CGSize s = c->contentSize();
        shown[c->name()] = c->convertToWorldSpace({s.width / 2, s.height / 2});
    }

    rider->toPhysic();
    ASSERT_TRUE(rider->isPhysics());
    EXPECT_EQ(rider->physicObjects().size(), 6u);
    EXPECT_EQ(bodyCount(), bodiesBefore + 6);
    EXPECT_EQ(jointCount(), jointsBefore + 5);
    for (const auto& c : rider->activeAnimation()->components()) {
        SCOPED_TRACE(c->name());
        ASSERT_TRUE(c->physicObject() && c->physicObject()->hasBody());
        EXPECT_EQ(bool(c->joint()), c->name() != "torso");
        // The body sits where the part showed (its image's centre).
        const CGPoint at = c->physicObject()->getPosition();
        EXPECT_NEAR(at.x, shown[c->name()].x, 0.05);
        EXPECT_NEAR(at.y, shown[c->name()].y, 0.05);
        if (b2RevoluteJoint* j = c->joint()) {
            // The joint's two anchors meet at the part's pivot.
            EXPECT_LT((j->GetAnchorA() - j->GetAnchorB()).Length(), 1e-3f);
            EXPECT_TRUE(j->IsLimitEnabled());
            EXPECT_FALSE(j->GetCollideConnected());
        }
    }
    // Limits in radians: the arm's file limits are -90 and 160 degrees.
    b2RevoluteJoint* arm = part("upperArm")->joint();
    EXPECT_NEAR(arm->GetLowerLimit(), -90 / kDeg, 1e-5);
    EXPECT_NEAR(arm->GetUpperLimit(), 160 / kDeg, 1e-5);

    // Playback has stopped.
    const int clock = rider->internalAnimationTime();
    rider->tick(kStep);
    EXPECT_EQ(rider->internalAnimationTime(), clock);
    {
        LogCapture log;
        rider->playAnimation("riderWave");
        EXPECT_TRUE(log.contains("can't play animation while physics active"));
    }

    // Standing, its arms would swing on their joints for ever; pushed up
    // and sideways, the rider falls over onto the floor and comes to rest
    // within 5 s, joints within their limits.
    rider->setLinearVelocity({12, 6});
    int restedAt = -1;
    for (int i = 0; i < 300 && restedAt < 0; ++i) {
        world()->tick(kStep);
        bool allAsleep = true;
        for (const auto& o : rider->physicObjects()) allAsleep = allAsleep && !o->body()->IsAwake();
        if (allAsleep) restedAt = i;
    }
    EXPECT_GE(restedAt, 0) << "still moving after 5 s";
    for (const auto& c : rider->activeAnimation()->components()) {
        if (b2RevoluteJoint* j = c->joint()) {
            EXPECT_GE(j->GetJointAngle(), j->GetLowerLimit() - 2 / kDeg) << c->name();
            EXPECT_LE(j->GetJointAngle(), j->GetUpperLimit() + 2 / kDeg) << c->name();
        }
        EXPECT_GT(c->physicObject()->getPosition().y, 50) << c->name() << " sank into the floor";
    }

    // Reset gives everything back and playback works again.
    rider->reset();
    EXPECT_FALSE(rider->isPhysics());
    EXPECT_TRUE(rider->physicObjects().empty());
    EXPECT_EQ(bodyCount(), bodiesBefore);
    EXPECT_EQ(jointCount(), jointsBefore);
    for (const auto& c : rider->activeAnimation()->components()) EXPECT_FALSE(c->joint());
    rider->playAnimation("riderWave");
    rider->tick(kStep);
    EXPECT_EQ(rider->internalAnimationTime(), 16);
}

TEST_F(CharacterPhysicsTest, MirroredCharacterSwapsAndNegatesTheLimits) {
    rider->setScaleX(-1);
    rider->toPhysic();
    b2RevoluteJoint* arm = part("upperArm")->joint();
    ASSERT_TRUE(arm);
    EXPECT_TRUE(part("upperArm")->physicFlipped());
    EXPECT_NEAR(arm->GetLowerLimit(), -160 / kDeg, 1e-5);
    EXPECT_NEAR(arm->GetUpperLimit(), 90 / kDeg, 1e-5);
    // The body turns by the negated relative rotation.
    const float relative = part("upperArm")->computeRelativeData().rotation;
    EXPECT_NEAR(part("upperArm")->physicObject()->getAngleD(), -relative, 1e-3);
    for (const auto& c : rider->activeAnimation()->components()) {
        if (b2RevoluteJoint* j = c->joint()) {
            EXPECT_LT((j->GetAnchorA() - j->GetAnchorB()).Length(), 1e-3f);
        }
    }
}

TEST_F(CharacterPhysicsTest, SpritesOnlyMakesNoBodiesAndResetRemovesTheSprites) {
    const int bodiesBefore = bodyCount();
    const size_t childrenBefore = childCount();
    GameEngineCamera::Instance()->setScale(0.5f);  // allowed for sprites only
    rider->toSprites();
    EXPECT_TRUE(rider->isPhysics());
    EXPECT_EQ(bodyCount(), bodiesBefore);
    EXPECT_TRUE(rider->physicObjects().empty());
    EXPECT_EQ(childCount(), childrenBefore + 6);
    for (const auto& c : rider->activeAnimation()->components()) {
        ASSERT_TRUE(c->sprite()) << c->name();
        EXPECT_EQ(c->sprite()->parent(), layer.get());
    }
    rider->reset();
    EXPECT_EQ(childCount(), childrenBefore);
}

TEST_F(CharacterPhysicsTest, PhysicsNeedsCameraScaleOne) {
    GameEngineCamera::Instance()->setScale(0.5f);
    EXPECT_THROW(rider->toPhysic(), std::exception);
    GameEngineCamera::Instance()->setScale(1.0f);
}

}  // namespace
