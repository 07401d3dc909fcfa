/*
 * Tests a bike built without a model or world, whose audio, rocket and exhaust code is driven
 * directly. SetUp fills a table entry with idle and engine sounds, pitches and gains, and attaches
 * ground, brake and air streams to a bare bike. initAudio then makes the idle and engine streams
 * from the table entry. Each test sets speed, control state, crash, demo and timers through
 * setters, calls updateAudio, updateUndergroundSound, checkPlayBump, updateRocket or
 * updateExhauster, and reads back stream pitch, gain and playing state. The game helper's death
 * reason and the time after finish select the finish behaviour. giveFrame adds a physics frame
 * only for the rocket and exhaust tests.
 */
#include <gtest/gtest.h>

#include "Bike.h"
#include "CCParticleSystemQuad.h"
#include "EffectsTestSupport.h"
#include "GameEngineCamera.h"
#include "GameEnginePhysicWorld.h"
#include "SimpleAudioEngine.h"
#include "SmokeEmitter.h"

namespace {

// A bike without a model whose streams, table entry and parts the test sets.
class BikeSoundsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The tests check real playing state, so a working sound engine is required.
        ASSERT_TRUE(SimpleAudioEngine::sharedEngine()->soundEngine()->functioning());
        info = BikeInfo::bikeInfoWithName("Test Bike");
        info->setAudioIdle("idle.wav");
        info->setAudioEngine("engine.wav");
        info->setIdlePitch(0.9f);
        info->setIdleGain(0.4f);
        info->setEngineGain(0.8f);
        info->setEnginePitchMin(0.7f);
        info->setEnginePitchMax(1.7f);
        info->setMaxOverallSpeed(100);
        // Bike::bike() gives a bike with no model; later checks depend on it having no wheels in
        // the air.
        bike = Bike::bike();
        bike->setBikeInfo(info.get());
        Ref<GameEngineAudioStream> ground = GameEngineAudioStream::streamWithFile("onGravel.wav");
        ground->setGain(0.3f);
        bike->setSndUnderground(ground.get());
        Ref<GameEngineAudioStream> brake = GameEngineAudioStream::streamWithFile("brake1.wav");
        brake->setLooping(true);
        bike->setSndBrake(brake.get());
        Ref<GameEngineAudioStream> air = GameEngineAudioStream::streamWithFile("air2.wav");
        air->setLooping(true);
        bike->setSndAir(air.get());
        // initAudio runs last, after the table entry and the streams it reads are in place.
        bike->initAudio();
    }
    void TearDown() override {
        bike = nullptr;
        info = nullptr;
        EffectsTest::TearDown();
    }
    // The frame as a dynamic box in a world of its own, at (x, y) points.
    void giveFrame(const CGPoint& at) {
        // Zero gravity leaves the rocket's push as the only thing that moves the frame. The world
        // is kept as a member so the rocket test can step it.
        world = GameEnginePhysicWorld::worldWithGravity(CGPoint{0, 0});
        Ref<GameEnginePhysicObject> frame = GameEnginePhysicObject::objectWithDelegate(nullptr);
        // A dynamic box with half sizes 16 by 8 and density 1.
        ASSERT_TRUE(frame->createBoxBody(world, at, 16, 8, 1, 0.5f, 0, false, false));
        bike->setPoBikeFrame(frame.get());
    }

    Ref<BikeInfo> info;
    Ref<Bike> bike;
    Ref<GameEnginePhysicWorld> world;
};

TEST_F(BikeSoundsTest, StreamsStartFromTheBikeTable) {
    ASSERT_TRUE(bike->sndIdle() && bike->sndEngine());
    EXPECT_TRUE(bike->sndIdle()->looping());
    EXPECT_NEAR(bike->sndIdle()->pitch(), 0.9f, 1e-5f);
    EXPECT_NEAR(bike->sndIdle()->gain(), 0.4f, 1e-5f);
    EXPECT_TRUE(bike->sndEngine()->looping());
    EXPECT_NEAR(bike->sndEngine()->pitch(), 0.7f, 1e-5f);
    EXPECT_NEAR(bike->sndEngine()->gain(), 0.8f, 1e-5f);
    // The wind stream starts silent until speed raises it.
    EXPECT_EQ(bike->sndAir()->gain(), 0.0f);
}

TEST_F(BikeSoundsTest, EngineAndWindFollowSpeedAndState) {
    struct Case {
        float speed;
        float enginePitch, windPitch, windGain;
        bool windPlays;
    };
    // Engine pitch is not clamped; wind gain below speed 45 is 0, never negative.
    const Case cases[] = {
        {0, 0.7f, 1 - 55.0f / 185, 0, false},
        {20, 0.9f, 1 - 35.0f / 185, 0, false},
        {45, 1.15f, 1 - 10.0f / 185, 0, false},
        {100, 1.7f, 1 + 45.0f / 185, 55.0f / 175, true},
        {150, 2.2f, 1 + 95.0f / 185, 105.0f / 175, true},
    };
    bike->setControlState(Bike::kControlAccelerate);
    for (const Case& c : cases) {
        bike->setAbsoluteSpeed(c.speed);
        bike->updateAudio();
        EXPECT_NEAR(bike->sndEngine()->pitch(), c.enginePitch, 1e-4f) << c.speed;
        EXPECT_NEAR(bike->sndAir()->pitch(), c.windPitch, 1e-4f) << c.speed;
        EXPECT_NEAR(bike->sndAir()->gain(), c.windGain, 1e-4f) << c.speed;
        EXPECT_GE(bike->sndAir()->gain(), 0.0f);
        EXPECT_EQ(bike->sndAir()->isPlaying(), c.windPlays) << c.speed;
    }
    // After the goal the wind fades over 5 s.
    GameHelper::Instance()->setDeathReason(GameHelper::kDeathGoal);
    // Speed 220 puts the raw wind gain at 1, so the expected gains are the fade factor 1 - t/5
    // itself: 2.5 s gives 0.5. From 5 s on the gain is 0 and the stream stops.
    bike->setAbsoluteSpeed(220);
    for (auto [t, factor] : {std::pair{0.0f, 1.0f}, {2.5f, 0.5f}, {5.0f, 0.0f}, {9.0f, 0.0f}}) {
        bike->setTimeAfterFinish(t);
        bike->updateAudio();
        EXPECT_NEAR(bike->sndAir()->gain(), factor, 1e-4f) << t;
    }
    EXPECT_FALSE(bike->sndAir()->isPlaying());
    // Crashed and demo bikes stop the wind and nothing else.
    GameHelper::Instance()->setDeathReason(0);
    bike->updateAudio();
    ASSERT_TRUE(bike->sndAir()->isPlaying());
    bike->setIsCrashed(true);
    // The pitch is captured to show that a crashed bike's update leaves the engine pitch
    // untouched.
    const float pitch = bike->sndEngine()->pitch();
    bike->setAbsoluteSpeed(10);
    bike->updateAudio();
    EXPECT_FALSE(bike->sndAir()->isPlaying());
    EXPECT_EQ(bike->sndEngine()->pitch(), pitch);
}

TEST_F(BikeSoundsTest, EngineSwitchesSoftlyThenChecks) {
    GameEngineAudioStream* idle = bike->sndIdle();
    GameEngineAudioStream* engine = bike->sndEngine();
    bike->setEngineIdle(true);
    EXPECT_TRUE(idle->isPlaying());
    EXPECT_FALSE(engine->isPlaying());
    // 10000000 stands for no check pending.
    EXPECT_EQ(bike->ticksBeforeReCheckSound(), 10000000);

    // A change of state switches softly and asks for a check 5 ticks later.
    bike->setControlState(Bike::kControlAccelerate);
    bike->setChangedControlState(true);
    bike->updateAudio();
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_FALSE(idle->isPlaying());
    EXPECT_EQ(bike->ticksBeforeReCheckSound(), 5);
    bike->setChangedControlState(false);
    // Each updateAudio counts the check down by one: 5 becomes 1 after four calls, and the fifth
    // runs the check and clears it.
    for (int i = 0; i < 4; ++i) bike->updateAudio();
    EXPECT_EQ(bike->ticksBeforeReCheckSound(), 1);
    bike->updateAudio();
    EXPECT_EQ(bike->ticksBeforeReCheckSound(), 10000000) << "the check forces the state";
    EXPECT_TRUE(engine->isPlaying());

    // Braking after a change returns to idle, and setEngineOff then silences idle as well.
    bike->setControlState(Bike::kControlBrake);
    bike->setChangedControlState(true);
    bike->updateAudio();
    EXPECT_TRUE(idle->isPlaying());
    EXPECT_FALSE(engine->isPlaying());
    bike->setEngineOff();
    EXPECT_FALSE(idle->isPlaying());
}

TEST_F(BikeSoundsTest, PauseKeepsAndRestoresGains) {
    // Speed 115 gives a wind gain of (115 - 45)/175 = 0.4.
    bike->setAbsoluteSpeed(45 + 0.4f * 175);  // wind at 0.4
    bike->setControlState(Bike::kControlAccelerate);
    bike->updateAudio();
    ASSERT_NEAR(bike->sndAir()->gain(), 0.4f, 1e-5f);

    // Continuing without a pause since the reset restores nothing (the -1 marks).
    bike->onGameContinue();
    EXPECT_NEAR(bike->sndAir()->gain(), 0.4f, 1e-5f);
    EXPECT_NEAR(bike->sndEngine()->gain(), 0.8f, 1e-5f);
    for (GameEngineAudioStream* s : {bike->sndAir(), bike->sndEngine(), bike->sndIdle(), bike->sndBrake(),
                                     bike->sndUnderground()})
        EXPECT_GE(s->gain(), 0.0f);

    // Pausing zeroes every stream's gain.
    bike->onGamePause();
    for (GameEngineAudioStream* s : {bike->sndAir(), bike->sndEngine(), bike->sndIdle(), bike->sndBrake(),
                                     bike->sndUnderground()})
        EXPECT_EQ(s->gain(), 0.0f);
    // A stream made during the pause keeps its own gain.
    Ref<GameEngineAudioStream> rocket = GameEngineAudioStream::streamWithFile("rocket.wav");
    rocket->setGain(0.7f);
    // This stream is attached while paused, so continuing must leave its 0.7 alone rather than
    // overwrite it.
    bike->setSndRocket(rocket.get());
    bike->onGameContinue();
    EXPECT_NEAR(bike->sndAir()->gain(), 0.4f, 1e-6f) << "exactly as before the pause";
    EXPECT_NEAR(bike->sndEngine()->gain(), 0.8f, 1e-6f);
    EXPECT_NEAR(bike->sndIdle()->gain(), 0.4f, 1e-6f);
    EXPECT_NEAR(bike->sndUnderground()->gain(), 0.3f, 1e-6f);
    EXPECT_NEAR(rocket->gain(), 0.7f, 1e-6f);
}

TEST_F(BikeSoundsTest, LandingBumps) {
    struct Case {
        int type;
        float speed, prevAirTime;
        bool plays;
    };
    // Each case starts with the lock timer at 0, so a played bump shows up as a positive timer.
    const Case cases[] = {
        {3, 20, 0.5f, false}, {15, 20, 0.2f, true},  {3, 22.5f, 0.3f, true}, {3, 60, 0.275f, false},
        {15, 17, 1, false},   {15, 17.5f, 0.14f, true}, {15, 30, 0.1375f, false},
    };
    for (const Case& c : cases) {
        bike->setTimeBeforeAllowBumpSound(0);
        bike->setAbsoluteSpeed(c.speed);
        bike->setPrevAirTime(c.prevAirTime);
        bike->checkPlayBump(c.type);
        EXPECT_EQ(bike->timeBeforeAllowBumpSound() > 0, c.plays) << c.type << " at " << c.speed;
    }
    // A second bump within 0.09 s plays nothing; demo and crashed bikes play none.
    bike->setTimeBeforeAllowBumpSound(0);
    bike->setAbsoluteSpeed(50);
    bike->setPrevAirTime(1);
    // A played bump locks further bumps for 0.09 s. While the lock is still at 0.01, a new bump
    // neither plays nor resets it.
    bike->checkPlayBump(3);
    EXPECT_FLOAT_EQ(bike->timeBeforeAllowBumpSound(), 0.09f);
    bike->setTimeBeforeAllowBumpSound(0.01f);
    bike->checkPlayBump(3);
    EXPECT_FLOAT_EQ(bike->timeBeforeAllowBumpSound(), 0.01f);
    bike->setTimeBeforeAllowBumpSound(0);
    // A demo bike plays no bump and leaves the lock at 0.
    bike->setDemoType(1);
    bike->checkPlayBump(3);
    EXPECT_EQ(bike->timeBeforeAllowBumpSound(), 0.0f);
}

TEST_F(BikeSoundsTest, GroundSoundRisesFallsAndFades) {
    GameEngineAudioStream* ground = bike->sndUnderground();
    // Starting from 0 with a target of 0.3 and a rise rate of 0.2 gives 0.3 × 0.2 = 0.06. Pitch is
    // 0.8 + 0.55 × speed / 180.
    ground->setGain(0);
    bike->setAbsoluteSpeed(85);
    bike->updateUndergroundSound();
    // Both wheels touch (the bike without a model reports no air): target 0.3, rising at 0.2.
    EXPECT_NEAR(ground->gain(), 0.06f, 1e-5f);
    EXPECT_NEAR(ground->pitch(), 0.8f + 0.55f * 85 / 180, 1e-5f);
    EXPECT_TRUE(ground->isPlaying());
    ground->setGain(0.3f);
    // A crash sets the target to 0.03, a tenth of 0.3. From 0.3 the gain moves 0.125 of the way:
    // 0.3 × 0.875 + 0.03 × 0.125 ≈ 0.266.
    bike->setIsCrashed(true);
    bike->updateUndergroundSound();
    EXPECT_NEAR(ground->gain(), 0.03f * 0.125f + 0.3f * 0.875f, 1e-5f) << "falling at 0.125 toward a tenth";
    bike->setIsCrashed(false);
    GameHelper::Instance()->setDeathReason(GameHelper::kDeathGoal);
    // After the goal, 5 s brings the gain to 0.
    bike->setTimeAfterFinish(5);
    bike->updateUndergroundSound();
    EXPECT_EQ(ground->gain(), 0.0f);
    EXPECT_FALSE(ground->isPlaying()) << "below 0.025 the stream stops";
}

TEST_F(BikeSoundsTest, RocketLoadsFiresAndTurnsOff) {
    info->setIsRocket(true);
    giveFrame({100, 100});
    Ref<CCParticleSystem> flame = CCParticleSystemQuad::particleWithTotalParticles(10);
    bike->setParticleRocket(flame.get());
    Ref<SmokeEmitter> smoke = SmokeEmitter::emitter();
    smoke->setIsEmitting(true);
    bike->setSmokeEmitter(smoke.get());
    const double dt = 1 / 60.0;

    // Releasing during the load cancels it and gives the engine its gain back.
    bike->setControlState(Bike::kControlAccelerate);
    bike->updateRocket(dt);
    ASSERT_EQ(bike->rocketState(), 1);
    ASSERT_TRUE(bike->sndRocket());
    EXPECT_EQ(bike->sndRocket()->path(), "rocketLoad.wav");
    EXPECT_NEAR(bike->sndRocket()->gain(), 0.9f, 1e-5f);
    EXPECT_TRUE(bike->sndRocket()->isPlaying());
    // While loading, the engine gain drops from 0.8 to 0.6.
    EXPECT_NEAR(bike->sndEngine()->gain(), 0.6f, 1e-5f);
    for (int i = 0; i < 30; ++i) bike->updateRocket(dt);
    bike->setControlState(Bike::kControlIdle);
    // Releasing mid-load resets the state to 0, stops the load sound, restores the engine gain and
    // imposes a 1.25 s wait before the next load.
    bike->updateRocket(dt);
    EXPECT_EQ(bike->rocketState(), 0);
    EXPECT_FALSE(bike->sndRocket()->isPlaying());
    EXPECT_NEAR(bike->sndEngine()->gain(), 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(bike->timeBeforeAllowRocketLoad(), 1.25f);

    // Held long enough it fires with 700, rising by 50 per tick to 2900.
    bike->setControlState(Bike::kControlAccelerate);
    int ticks = 0;
    while (bike->rocketState() != 2 && ticks < 400) {
        bike->updateRocket(dt);
        ++ticks;
    }
    ASSERT_EQ(bike->rocketState(), 2);
    // At 1/60 s per tick, the 1.25 s wait is 75 ticks and 0.9 s of loading is 54 ticks. The bounds
    // allow a few ticks either way.
    EXPECT_GE(ticks, 75 + 54);  // the 1.25 s wait, then over 0.9 s of loading
    EXPECT_LE(ticks, 78 + 56);
    EXPECT_EQ(bike->rocketPower(), 700.0f);
    EXPECT_EQ(bike->sndRocket()->path(), "rocket.wav");
    EXPECT_TRUE(bike->sndRocket()->looping());
    EXPECT_TRUE(bike->sndRocket()->isPlaying());
    EXPECT_FALSE(smoke->isEmitting());
    // Firing lowers the engine gain to 0.48.
    EXPECT_NEAR(bike->sndEngine()->gain(), 0.48f, 1e-5f);
    // Firing puts the flame on the test layer.
    EXPECT_EQ(flame->parent(), layer.get());
    EXPECT_TRUE(flame->active());
    const b2Vec2 before = bike->poBikeFrame()->body()->GetLinearVelocity();
    std::vector<float> powers;
    for (int i = 0; i < 50; ++i) {
        bike->updateRocket(dt);
        // The world has to step for the rocket's force to change the frame's velocity.
        world->tick(GameEnginePhysicWorld::kFixedStep);
        powers.push_back(bike->rocketPower());
    }
    EXPECT_EQ(powers[0], 750.0f);
    EXPECT_EQ(powers[1], 800.0f);
    // The power starts at 700 and rises by 50 each tick, reaching 2900 after 44 ticks (700 + 50 ×
    // 44). The last of the 50 samples is still 2900.
    EXPECT_EQ(powers.back(), 2900.0f);
    EXPECT_GT(bike->poBikeFrame()->body()->GetLinearVelocity().x, before.x + 1) << "pushed along the frame";

    // Flame follows the frame on screen: 29 points behind at 170 degrees.
    GameHelper::Instance()->setCameraOverallScaleLastDynamic(0.5f);
    // 2.9670596 rad is 170 degrees. The flame sits 29 screen points from the frame centre at that
    // angle, turned to -90, at the camera's scale of 0.5.
    bike->setRocketAngleFromBikeR(2.9670596f);
    bike->poBikeFrame()->setPos(CGPoint{100, 100}, 0);
    bike->setRocketFlamePosition();
    const CGPoint centre = GameEngineCamera::Instance()->getScreenPos(bike->poBikeFrame()->getPosition());
    EXPECT_NEAR(flame->position().x, centre.x + 29 * std::cos(2.9670596), 1e-3);
    EXPECT_NEAR(flame->position().y, centre.y + 29 * std::sin(2.9670596), 1e-3);
    EXPECT_NEAR(flame->rotation(), -90, 1e-4);
    EXPECT_EQ(flame->scale(), 0.5f);

    // Released: off, stream stopped and let go, smoke back, flame gone 0.75 s later.
    Ref<GameEngineAudioStream> firing = bike->sndRocket();
    bike->setControlState(Bike::kControlIdle);
    bike->updateRocket(dt);
    EXPECT_EQ(bike->rocketState(), 0);
    EXPECT_FALSE(bike->sndRocket());
    EXPECT_FALSE(firing->isPlaying());
    EXPECT_TRUE(smoke->isEmitting());
    EXPECT_FALSE(flame->active());
    EXPECT_NEAR(bike->sndEngine()->gain(), 0.8f, 1e-5f);
    EXPECT_EQ(flame->parent(), layer.get());
    // 50 ticks is about 0.83 s, past the 0.75 s delay before the flame leaves the layer.
    for (int i = 0; i < 50; ++i) bike->updateRocket(dt);
    EXPECT_FALSE(flame->parent());
    EXPECT_FALSE(bike->isRocketParticleAdded());

    // The next load makes its loading sound again.
    bike->setControlState(Bike::kControlAccelerate);
    for (int i = 0; i < 100 && bike->rocketState() != 1; ++i) bike->updateRocket(dt);
    ASSERT_EQ(bike->rocketState(), 1);
    ASSERT_TRUE(bike->sndRocket());
    EXPECT_EQ(bike->sndRocket()->path(), "rocketLoad.wav");
    EXPECT_TRUE(bike->sndRocket()->isPlaying());

    // Other bikes, demo bikes and crashed bikes never fire.
    info->setIsRocket(false);
    bike->setRocketState(0);
    bike->setTimeBeforeAllowRocketLoad(0);
    bike->updateRocket(dt);
    EXPECT_EQ(bike->rocketState(), 0);
    // Letting the bike go unschedules its flame, although the flame is off its layer.
    bike = nullptr;
    // Once the bike is gone, only the test's own reference still holds the flame.
    EXPECT_EQ(flame->retainCount(), 1u);
}

TEST_F(BikeSoundsTest, ExhaustSitsOnTheFrame) {
    giveFrame({200, 120});
    Ref<SmokeEmitter> smoke = SmokeEmitter::emitter();
    smoke->setIsEmitting(true);
    bike->setSmokeEmitter(smoke.get());
    // The exhaust sits 20 points from the frame origin at 30 degrees, offset backwards, giving
    // (200 - 20cos30°, 120 - 20sin30°) ≈ (182.7, 110). The smoke leaves at 125 along the angle
    // plus the 0.5 offset, reversed.
    bike->setEmitterAngleDFromCenter(30);
    bike->setEmitterDistanceFromCenter(20);
    bike->setEmitterAngleOffsetR(0.5f);
    // A weight on the frame's nose moves its centre of mass off its origin;
    // the exhaust keeps to the origin.
    ASSERT_TRUE(bike->poBikeFrame()->addCircleAtPosition(CGPoint{40, 0}, 8, 20, 0.5f, 0, false));
    bike->poBikeFrame()->setPos(CGPoint{200, 120}, 0);
    ASSERT_GT(bike->poBikeFrame()->getPosition().x, 210);
    // The camera is moved so that the screen conversion is not the identity.
    GameEngineCamera::Instance()->setPosition({50, 20});
    bike->updateExhauster(1 / 60.0);
    const double a = 30 * M_PI / 180;
    const CGPoint expected =
        GameEngineCamera::Instance()->getScreenPos(CGPoint{200 - 20 * std::cos(a), 120 - 20 * std::sin(a)});
    EXPECT_NEAR(smoke->emitPos().x, expected.x, 1e-3);
    EXPECT_NEAR(smoke->emitPos().y, expected.y, 1e-3);
    EXPECT_NEAR(smoke->emitSpeed().x, -125 * std::cos(a + 0.5), 1e-3);
    EXPECT_NEAR(smoke->emitSpeed().y, -125 * std::sin(a + 0.5), 1e-3);
    bike->setIsCrashed(true);
    bike->updateExhauster(1 / 60.0);
    EXPECT_FALSE(smoke->isEmitting()) << "a crash stops the smoke";
}

}  // namespace
