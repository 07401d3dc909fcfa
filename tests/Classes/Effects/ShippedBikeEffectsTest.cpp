// The shipped rocket and future bikes of the test bundle, on a flat ground:
// the rocket fires and pushes, the future bike's two trails follow its wheels.
#include <gtest/gtest.h>

#include "../../GameEngine/Graphics/GraphicsTestSupport.h"
#include "AppPaths.h"
#include "Bike.h"
#include "BikeInfoManager.h"
#include "CCFileUtils.h"
#include "GameEngineCamera.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineSpriteSheet.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "SmokeEmitter.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

// Loads the bundled bike table into a real physics world with a flat terrain box 4000 wide, so the
// shipped bike definitions build and run as they would in a race.
class ShippedBikeEffectsTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        GraphicsGLTest::SetUp();
        restartOnBuiltBundle(VM_TEST_BUNDLE, docs.path());
        GameEngineSpriteSheet::defaultSpriteSheet();
        GameHelper::Instance()->reset();
        layer = CCLayer::node();
        GameHelper::Instance()->setFixedParticleLayer(layer.get());
        GameHelper::Instance()->setCameraOverallScaleLastDynamic(1);
        world = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, -50});
        world->setStepsPerTick(3);
        world->setVelocityIterations(5);
        world->setPositionIterations(8);
        ground = GameEnginePhysicObject::objectWithDelegate(nullptr);
        ground->createBoxBody(world, CGPoint{0, -8}, 4000, 8, 0, 0.9f, 0, true, false);
        // The box is typed as terrain so that the bike treats it as the ground it drives on.
        ground->setPhysicType(Bike::kTypeTerrain);
    }
    void TearDown() override {
        if (bike) {
            // The bike's particle systems hang on the layer rather than on the bike, so they are
            // cleaned up here before the references are dropped.
            for (CCParticleSystem* p : {bike->particleRocket(), bike->particleFutureRear(), bike->particleFutureFront()})
                if (p) p->cleanup();
        }
        bike = nullptr;
        ground = nullptr;
        world = nullptr;
        layer = nullptr;
        GameHelper::Instance()->reset();
        GraphicsGLTest::TearDown();
    }

    // The named bike of the table, settled on the ground and ready.
    Bike* ready(const std::string& name) {
        BikeInfo* info = BikeInfoManager::Instance()->getBikeWithName(name);
        EXPECT_TRUE(info) << name;
        if (!info) return nullptr;
        // GameHelper gets the chosen info before the bike is built from it.
        GameHelper::Instance()->setBikeInfo(info);
        bike = makeRef<Bike>();
        bike->setWorld(world);
        // A failed build is recorded as a test failure and returns null, which callers then assert
        // against.
        if (!bike->initWithDefinition(info, CGPointZero, layer.get())) {
            bike = nullptr;
            ADD_FAILURE() << name << " did not build";
            return nullptr;
        }
        bike->setPosition(CGPoint{0, 40});
        bike->reset();
        // Ticks until the bike reports it is ready, capped at 600 ticks so that a bike that never
        // settles fails the test instead of hanging.
        for (int i = 0; i < 600 && bike->state() != Bike::kStateReady; ++i) tick();
        EXPECT_EQ(bike->state(), Bike::kStateReady) << name;
        return bike.get();
    }
    // One frame in order: the bike's tick before the world step and postTick after it, all with
    // the same fixed step.
    void tick() {
        bike->tick(GameEnginePhysicWorld::kFixedStep);
        world->tick(GameEnginePhysicWorld::kFixedStep);
        bike->postTick(GameEnginePhysicWorld::kFixedStep);
    }

    TempDir docs;
    Ref<CCLayer> layer;
    Ref<GameEnginePhysicWorld> world;
    Ref<GameEnginePhysicObject> ground;
    Ref<Bike> bike;
};

TEST_F(ShippedBikeEffectsTest, RocketBikeFires) {
    Bike* b = ready("Rocket Bike");
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->particleRocket()) << "the shipped flame";
    ASSERT_TRUE(b->smokeEmitter());
    b->setControlState(Bike::kControlAccelerate);
    std::vector<float> powers;
    // Collects rocketPower on each tick that rocketState is 2, until 60 samples are taken or 600
    // ticks pass. A crash on any tick fails the test.
    for (int i = 0; i < 600 && powers.size() < 60; ++i) {
        tick();
        ASSERT_FALSE(b->isCrashed()) << "tick " << i;
        if (b->rocketState() == 2) powers.push_back(b->rocketPower());
    }
    ASSERT_GE(powers.size(), 50u) << "the rocket fired";
    // The tick that fires sets 700; each firing tick after it adds 50.
    EXPECT_EQ(powers[0], 700.0f);
    EXPECT_EQ(powers[1], 750.0f);
    // 700 + 50 * 44 = 2900, so the power reaches 2900 on the 45th firing tick, and the last sample
    // shows it stays there.
    EXPECT_EQ(powers[44], 2900.0f);
    EXPECT_EQ(powers.back(), 2900.0f);
    EXPECT_EQ(b->particleRocket()->parent(), layer.get());
    EXPECT_TRUE(b->particleRocket()->active());
    // While the rocket fires, the exhaust smoke stops.
    EXPECT_FALSE(b->smokeEmitter()->isEmitting());
    ASSERT_TRUE(b->sndRocket());
    EXPECT_EQ(b->sndRocket()->path(), "rocket.wav");

    b->setControlState(Bike::kControlIdle);
    tick();
    // Letting go of the throttle turns the rocket off within one tick, stops the flame and
    // restarts the smoke.
    EXPECT_EQ(b->rocketState(), 0);
    EXPECT_FALSE(b->particleRocket()->active());
    EXPECT_TRUE(b->smokeEmitter()->isEmitting());
    for (int i = 0; i < 60; ++i) tick();
    EXPECT_FALSE(b->particleRocket()->parent()) << "the flame is taken away 0.75 s later";
}

TEST_F(ShippedBikeEffectsTest, FutureBikeHasBothTrails) {
    Bike* b = ready("Future Bike");
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->particleFutureRear());
    ASSERT_TRUE(b->particleFutureFront());
    EXPECT_NE(b->particleFutureRear(), b->particleFutureFront());
    b->setControlState(Bike::kControlAccelerate);
    // Sixty ticks of throttle give both trails time to start.
    for (int i = 0; i < 60; ++i) tick();
    GameEngineCamera* camera = GameEngineCamera::Instance();
    // Each trail sits at its wheel's screen position, worked out through the camera, and not at
    // the wheel's world position.
    for (auto [system, wheel] : {std::pair{b->particleFutureRear(), b->poWheelRear()},
                                 std::pair{b->particleFutureFront(), b->poWheelFront()}}) {
        EXPECT_EQ(system->parent(), layer.get());
        EXPECT_TRUE(system->active());
        const CGPoint expected = camera->getScreenPos(wheel->getPosition());
        EXPECT_NEAR(system->position().x, expected.x, 1e-3);
        EXPECT_NEAR(system->position().y, expected.y, 1e-3);
    }
    // The future bike's smoke is tinted violet.
    ASSERT_TRUE(b->smokeEmitter());
    for (const auto& p : b->smokeEmitter()->particles()) {
        EXPECT_NEAR(p->color().r, 167, 5);
        EXPECT_NEAR(p->color().g, 79, 4);
        EXPECT_NEAR(p->color().b, 232, 7);
    }
}

}  // namespace
