// Every bike of the table, built from the default bundle's models, rides,
// brakes and crashes on flat ground.

#include <gtest/gtest.h>

#include <algorithm>

#include "../../GameEngine/Graphics/GraphicsTestSupport.h"
#include "AppPaths.h"
#include "Bike.h"
#include "BikeInfoManager.h"
#include "CCFileUtils.h"
#include "GameEngineStorage.h"
#include "GameEnginePhysicWorld.h"
#include "GameHelper.h"
#include "TestPaths.h"
#include "TestSupport.h"

#ifdef VM_BUNDLE_DIR

namespace {

// Builds each table bike from the built bundle in a world of its own, then checks its parts, a
// throttle run, a brake run and a crash. The GL test base supplies the graphics the bike needs.
class BikeTableRideTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        // Picks OpenAL Soft's null backend unless the variable is already set (last argument 0),
        // so sound needs no device.
        setenv("ALSOFT_DRIVERS", "null", 0);
        GraphicsGLTest::SetUp();
        // Restarts on the built bundle with the temporary docs directory, so the table and its
        // models come from the bundle.
        restartOnBuiltBundle(VM_BUNDLE_DIR, docs.path());
        layer = CCLayer::node();
        GameHelper::Instance()->reset();
        // The layer becomes the helper's fixed particle layer, which a bike outside a menu uses
        // for its particles.
        GameHelper::Instance()->setFixedParticleLayer(layer);
    }
    void TearDown() override {
        // Released before the GL base tears down.
        layer = nullptr;
        GraphicsGLTest::TearDown();
    }

    struct Ride {
        Ref<GameEnginePhysicWorld> world;
        Ref<GameEnginePhysicObject> ground;
        Ref<Bike> bike;
        void tick() {
            // The bike's tick comes before the world step and postTick after it, each with the
            // same fixed step.
            bike->tick(GameEnginePhysicWorld::kFixedStep);
            world->tick(GameEnginePhysicWorld::kFixedStep);
            bike->postTick(GameEnginePhysicWorld::kFixedStep);
        }
    };

    // The bike on a long flat static ground in a world of its own, settled.
    void start(Ride& ride, BikeInfo* info) {
        // A fresh world per ride keeps the bodies of different table entries apart.
        ride.world = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
        ride.world->setStepsPerTick(3);
        ride.world->setVelocityIterations(5);
        ride.world->setPositionIterations(8);
        ride.ground = GameEnginePhysicObject::objectWithDelegate(nullptr);
        ride.ground->createBoxBody(ride.world, CGPoint{0, -8}, 40000, 8, 0, 0.9f, 0, true, false);
        ride.ground->setPhysicType(Bike::kTypeTerrain);
        // Reset per ride, so state such as a death reason from the previous bike does not carry
        // over.
        GameHelper::Instance()->reset();
        GameHelper::Instance()->setBikeInfo(info);
        GameHelper::Instance()->setFixedParticleLayer(layer);
        ride.bike = makeRef<Bike>();
        ride.bike->setWorld(ride.world);
        ASSERT_TRUE(ride.bike->initWithDefinition(info, CGPointZero, layer));
        ride.bike->setPosition(CGPoint{-30000, 4});
        ride.bike->reset();
        // Up to 240 ticks to settle; the assertion fails for a bike that never reaches Ready.
        for (int i = 0; i < 240 && ride.bike->state() != Bike::kStateReady; ++i) ride.tick();
        ASSERT_EQ(ride.bike->state(), Bike::kStateReady);
    }

    void checkBike(BikeInfo* info) {
        SCOPED_TRACE(info->name() + " on " + info->model());
        Ride ride;
        // An ASSERT inside start only returns from start; ASSERT_NO_FATAL_FAILURE stops checkBike
        // as well.
        ASSERT_NO_FATAL_FAILURE(start(ride, info));
        Bike* bike = ride.bike;
        // Parts, types and the table's options.
        ASSERT_TRUE(bike->poBikeFrame() && bike->poWheelRear() && bike->poWheelFront() && bike->poHead());
        EXPECT_EQ(bike->poWheelRear()->physicType(), 1);
        EXPECT_EQ(bike->poWheelFront()->physicType(), 2);
        EXPECT_EQ(bike->poBikeFrame()->physicType(), 5);
        ASSERT_EQ(bike->bikerBodies().size(), 6u);
        for (const Ref<GameEnginePhysicObject>& po : bike->bikerBodies()) EXPECT_EQ(po->physicType(), 4);
        ASSERT_TRUE(bike->motorJoint(0) && bike->motorJoint(1));
        // k turns the table's percent into a factor (50 percent gives 0.5), so the bike's stored
        // spring is the model joint's value times k.
        const float k = info->springStiffnessPercent() * 0.01f;
        EXPECT_NEAR(bike->originalSpringFreqRear(), bike->getModelJoint("jtWheelRear")->frequencyHz() * k, 1e-4);
        EXPECT_NEAR(bike->originalSpringDampingFront(), bike->getModelJoint("jtWheelFront")->dampingRatio() * k, 1e-4);
        // Only the mcQuad model keeps its wheel ropes, and only mcSkull and mcFuture have a sensor
        // lower leg.
        const bool quad = info->model() == "mcQuad";
        EXPECT_EQ(bike->getJoint("jtRopeFront") != nullptr, quad);
        EXPECT_EQ(bike->getJoint("jtRopeRear") != nullptr, quad);
        const bool sensorLeg = info->model() == "mcSkull" || info->model() == "mcFuture";
        EXPECT_EQ(bike->getPhysicObject("bdLowerLeg")->hasSensorFixtures(), sensorLeg);
        EXPECT_EQ(bike->particleRocket() != nullptr, info->isRocket());
        if (info->isFuture()) {
            // Without a menu the glow goes on the race's fixed particle layer.
            ASSERT_TRUE(bike->particleFutureRear() && bike->particleFutureFront());
            EXPECT_EQ(bike->particleFutureRear()->parent(), layer.get());
            EXPECT_EQ(bike->particleFutureFront()->parent(), layer.get());
        }

        // Throttle: half the speed at which the motor gives up, within 5 s.
        bike->setControlState(Bike::kControlAccelerate);
        float top = 0;
        int t = 0;
        // Stops early on a crash, so the crash is reported instead of a crashed bike being ticked
        // on.
        for (; t < 300 && top < info->speedWithNoTorque() * 0.5f && !bike->isCrashed(); ++t) {
            ride.tick();
            top = std::max(top, bike->getSpeed());
        }
        EXPECT_GE(top, info->speedWithNoTorque() * 0.5f) << t << " ticks";
        EXPECT_FALSE(bike->isCrashed()) << "crashed accelerating after " << t << " ticks";
        // Brake: below 1 m/s within 5 s.
        bike->setControlState(Bike::kControlBrake);
        int s = 0;
        for (; s < 300 && bike->getSpeed() >= 1 && !bike->isCrashed(); ++s) ride.tick();
        EXPECT_LT(bike->getSpeed(), 1) << s << " ticks";
        EXPECT_FALSE(bike->isCrashed()) << "crashed braking after " << s << " ticks";

        // A crash: ten rider bodies, the helper off, nothing holds rider or
        // wheels on the frame.
        // (A bike that never breaks only crashes when told to directly.)
        GameHelper::Instance()->setForceBikeCrash(true);
        ride.tick();
        GameHelper::Instance()->setForceBikeCrash(false);
        EXPECT_EQ(bike->isCrashed(), !info->neverBreak());
        if (info->neverBreak()) bike->crash();
        ASSERT_TRUE(bike->isCrashed());
        EXPECT_EQ(bike->bikerBodies().size(), 10u);
        EXPECT_FALSE(bike->getPhysicObject("bdHelper")->body()->IsEnabled());
        b2Body* frame = bike->poBikeFrame()->body();
        // Walks every joint in the world; none may still touch the frame.
        for (b2Joint* j = ride.world->world()->GetJointList(); j; j = j->GetNext()) {
            const bool touchesFrame = j->GetBodyA() == frame || j->GetBodyB() == frame;
            EXPECT_FALSE(touchesFrame) << "a joint still holds something on the frame";
        }
        // Thirty more ticks run the ragdoll before the bike is released.
        for (int i = 0; i < 30; ++i) ride.tick();
        ride.bike = nullptr;
    }

    TempDir docs;
    Ref<CCLayer> layer;
};

TEST_F(BikeTableRideTest, EveryBikeRidesBrakesAndCrashes) {
    BikeInfoManager* table = BikeInfoManager::Instance();
    // The table must list 15 bikes; the customizeable one is skipped here and covered by the next
    // test.
    ASSERT_EQ(table->getBikesCount(), 15);
    for (const Ref<BikeInfo>& info : table->bikes()) {
        if (info->customizeable()) continue;
        checkBike(info);
    }
}

TEST_F(BikeTableRideTest, TheSpecialBikeRidesOnItsBases) {
    BikeInfo* special = nullptr;
    for (const Ref<BikeInfo>& info : BikeInfoManager::Instance()->bikes())
        if (info->customizeable()) special = info;
    ASSERT_TRUE(special);
    for (const char* base : {"Dirt Bike", "Quad"}) {
        // The special bike is rebuilt on each base by setting the modifier and calling update
        // before it is checked.
        special->setModifierRealBike(base);
        special->update();
        checkBike(special);
    }
}

}  // namespace

#endif
