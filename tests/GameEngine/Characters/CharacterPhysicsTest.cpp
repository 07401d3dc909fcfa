// The physics switch of an animated character: "riderWave" (six imaged parts
// with box bodies, five limited joints) turned into bodies and sprites, with
// its joints where the pose puts them, limits in radians, swapped when the
// character is mirrored, and everything given back by reset. The rider has no
// sheet: its parts load their images by name.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "AppPaths.h"
#include "CCArray.h"
#include "CCGLView.h"
#include "CCLayer.h"
#include "CCSpriteFrameCache.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineCamera.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineDataFile.h"
#include "Log.h"
#include "LooseImages.h"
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
        addLooseImagesLikeFrames(riderImageNames());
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

// The helpers act on the bodies of the switch only; with a random range of
// one value each factor is that percentage.
TEST_F(CharacterPhysicsTest, BodyHelpersActOnlyInPhysicsMode) {
    EXPECT_FALSE(rider->solveJointsWithChance(100));
    rider->setGravityScale(0);  // nothing to act on yet
    rider->toPhysic();
    ASSERT_EQ(rider->physicObjects().size(), 6u);
    rider->setGravityScale(0);
    rider->setLinearDamping(0);
    for (const auto& o : rider->physicObjects()) {
        EXPECT_EQ(o->body()->GetGravityScale(), 0);
        EXPECT_EQ(o->body()->GetLinearDamping(), 0);
    }
    struct Case {
        const char* what;
        std::function<void()> apply;
        b2Vec2 velocity;
    };
    const Case cases[] = {
        {"plain", [&] { rider->setLinearVelocity({10, 20}); }, {10, 20}},
        {"one factor", [&] { rider->setLinearVelocityWildMode({10, 20}, 50, 50, false); }, {5, 10}},
        {"wild", [&] { rider->setLinearVelocityWildMode({10, 20}, 30, 30, true); }, {3, 6}},
        {"x only", [&] { rider->setLinearVelocityAffectY({10, 20}, 50, 50, false); }, {5, 20}},
        {"x and y", [&] { rider->setLinearVelocityAffectY({10, 20}, 50, 50, true); }, {5, 10}},
        {"own ranges", [&] { rider->setLinearVelocity({10, 20}, 50, 50, 200, 200); }, {5, 40}},
    };
    for (const Case& c : cases) {
        c.apply();
        for (const auto& o : rider->physicObjects()) {
            EXPECT_NEAR(o->body()->GetLinearVelocity().x, c.velocity.x, 1e-5) << c.what;
            EXPECT_NEAR(o->body()->GetLinearVelocity().y, c.velocity.y, 1e-5) << c.what;
        }
    }
    rider->setAngularVelocity(4, 25, 25);
    for (const auto& o : rider->physicObjects()) EXPECT_NEAR(o->body()->GetAngularVelocity(), 1, 1e-6);

    // A force of f x mass x k on every body accelerates them all alike, by
    // f x k whatever their mass.
    rider->setLinearVelocity({0, 0});
    rider->setAngularVelocity(0, 100, 100);
    rider->applyForce({6, 12}, 50, 50, false);
    world()->world()->Step(1.0f / 60, 8, 3);
    for (const auto& o : rider->physicObjects()) {
        EXPECT_NEAR(o->body()->GetLinearVelocity().x, 3.0 / 60, 1e-4);
        EXPECT_NEAR(o->body()->GetLinearVelocity().y, 6.0 / 60, 1e-4);
    }

    const int joints = jointCount();
    EXPECT_FALSE(rider->solveJointsWithChance(0));
    EXPECT_EQ(jointCount(), joints);
    EXPECT_TRUE(rider->solveJointsWithChance(100));
    EXPECT_LT(jointCount(), joints);
    // No part holds a joint that is gone.
    for (const auto& c : rider->activeAnimation()->components()) {
        if (!c->joint()) continue;
        bool live = false;
        for (b2Joint* j = world()->world()->GetJointList(); j; j = j->GetNext()) live = live || j == c->joint();
        EXPECT_TRUE(live) << c->name();
    }
    rider->reset();
    EXPECT_FALSE(rider->solveJointsWithChance(100));
}

TEST_F(CharacterPhysicsTest, SpritesOnlyMakesNoBodiesAndResetRemovesTheSprites) {
    struct Recorder : GameEngineAnimatedCharacterGhostRecorder {
        int forced = 0;
        GameEngineGhostRecordAnimationChange* newAnimationChange() override { return nullptr; }
        void sendMultiplayerRecord(GameEngineGhostRecordBase*) override {}
        void record(bool force) override { forced += force; }
    } recorder;
    rider->setGhostRecord(&recorder);
    const int bodiesBefore = bodyCount();
    const size_t childrenBefore = childCount();
    GameEngineCamera::Instance()->setScale(0.5f);  // allowed for sprites only
    rider->toSprites();
    EXPECT_EQ(recorder.forced, 1) << "the switch takes a forced ghost record";
    rider->setGhostRecord(nullptr);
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

// A shape part whose definition is missing (here the file names no shape
// file at all) keeps the body made for it, without fixtures, among the
// character's bodies; the world finds the part from its body, so its image
// follows the body.
TEST_F(CharacterPhysicsTest, AShapePartWithoutItsShapeKeepsABodyWithoutFixtures) {
    Value key = Value::dictionary({{"index", int64_t(0)},
                                   {"relativeImagePath", "parts/riderTorso-hd.png"},
                                   {"anchorPoint.x", 16.0},
                                   {"anchorPoint.y", 12.0},
                                   {"scale.x", 1.0},
                                   {"scale.y", 1.0},
                                   {"physicType", int64_t(3)},
                                   {"density", 1.0}});
    Value file = Value::dictionary(
        {{"AnimationTime", int64_t(1000)},
         {"FrameTime", int64_t(100)},
         {"component", Value::dictionary({{"name", "shaped"}, {"keyframes", Value::array({key})}})}});
    auto a = GameEngineAnimatedCharacterAnimation::animationWithData(
        *GameEngineDataFile::pack(file, DataFileType::Character), "shaped", rider.get());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->physicShapeDefintionStorage(), nullptr);
    rider->addAnimation(a.get());
    rider->playAnimation("shaped");
    const int bodies = bodyCount();
    rider->toPhysic();
    ASSERT_EQ(rider->physicObjects().size(), 1u);
    GameEnginePhysicObject* body = rider->physicObjects()[0].get();
    ASSERT_TRUE(body->hasBody());
    EXPECT_EQ(body->body()->GetFixtureList(), nullptr);
    EXPECT_EQ(bodyCount(), bodies + 1);
    EXPECT_TRUE(part("shaped")->hasPhysicsDefinitions());
    EXPECT_EQ(part("shaped")->physicObject(), body);
    EXPECT_EQ(GameEnginePhysicWorld::objectForBody(body->body()), body);
    CCSprite* image = body->sprite();
    ASSERT_TRUE(image);
    const CGPoint before = image->position();
    body->setLinearVelocity({10, 0});  // metres a second: 40 points in the half second
    for (int i = 0; i < 30; ++i) world()->tick(kStep);
    const CGPoint moved{body->body()->GetPosition().x * 8.0, body->body()->GetPosition().y * 8.0};
    EXPECT_GT(moved.x, before.x + 20);
    EXPECT_NEAR(image->position().x, moved.x, 0.01);
    EXPECT_NEAR(image->position().y, moved.y, 0.01);
    rider->reset();
    EXPECT_EQ(bodyCount(), bodies);
}

// Each part tells its own collision delegate, and a part without one tells
// no one; a delegate that is an engine object is not held.
TEST_F(CharacterPhysicsTest, EachPartTellsItsOwnCollisionDelegate) {
    struct Recorder : GameEngineAnimatedCharacterCollisionDelegate {
        std::vector<std::string> parts;
        void animatedCharacterCollision(GameEngineAnimatedCharacterComponent* c, GameEnginePhysicObject*,
                                        b2Contact*) override {
            parts.push_back(c->name());
        }
    } left, right;
    rider->toPhysic();
    part("leftLeg")->setCollisionDelegate(&left);
    part("rightLeg")->setCollisionDelegate(&right);
    rider->setLinearVelocity({0, -10});
    for (int i = 0; i < 120 && (left.parts.empty() || right.parts.empty()); ++i) world()->tick(kStep);
    ASSERT_FALSE(left.parts.empty());
    ASSERT_FALSE(right.parts.empty());
    for (const std::string& name : left.parts) EXPECT_EQ(name, "leftLeg");
    for (const std::string& name : right.parts) EXPECT_EQ(name, "rightLeg");
    EXPECT_EQ(part("torso")->collisionDelegate(), nullptr);
    // The delegates are not held: the bodies, whose contacts end as they
    // go, go before them.
    rider->reset();

    struct Held : Object, GameEngineAnimatedCharacterCollisionDelegate {
        void animatedCharacterCollision(GameEngineAnimatedCharacterComponent*, GameEnginePhysicObject*,
                                        b2Contact*) override {}
    };
    Ref<Held> held = makeRef<Held>();
    part("head")->setCollisionDelegate(held.get());
    EXPECT_EQ(part("head")->collisionDelegate(), held.get());
    EXPECT_EQ(held->retainCount(), 1u);
    held = nullptr;
    EXPECT_EQ(part("head")->collisionDelegate(), nullptr) << "a delegate gone reads null";
}

TEST_F(CharacterPhysicsTest, PhysicsNeedsCameraScaleOne) {
    GameEngineCamera::Instance()->setScale(0.5f);
    EXPECT_THROW(rider->toPhysic(), std::exception);
    GameEngineCamera::Instance()->setScale(1.0f);
}

}  // namespace
