// Leaning with the keyboard in both control modes: the game scene rides the
// stunt test track from the test bundle, the lean keys go through the game
// controller as the keyboard sends them, and the bike's frame turns nose up
// and nose down in the air, with "Lean" YES (touch areas) and NO (tilt, the
// accelerometer stand-in reading the same keys).
#include <gtest/gtest.h>

#include <cmath>

#include "../../GameEngine/Graphics/GraphicsTestSupport.h"
#include "AppPaths.h"
#include "Bike.h"
#include "CCFileUtils.h"
#include "GameClasses.h"
#include "GameEngineAccelerometer.h"
#include "GameEngineGameController.h"
#include "GameEngineStorage.h"
#include "GameTestDriver.h"
#include "LrGame.h"
#include "ScGame.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

constexpr int kThrottle = 6, kLeanBack = 11, kLeanFore = 14;
constexpr double kStep = 1.0 / 60;

class RaceLeanTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        GraphicsGLTest::SetUp();
        restartOnBuiltBundle(VM_TEST_BUNDLE, docs.path());
        GameRegisterClasses();
    }
    void TearDown() override {
        for (int key : {kThrottle, kLeanBack, kLeanFore}) keys()->notifyKeyEvent(key, false);
        if (game) game->setBike(nullptr);
        game = nullptr;
        CCDirector::sharedDirector()->end();
        scene = nullptr;
        GameTestDriver::clear();
        GraphicsGLTest::TearDown();
    }

    static GameEngineGameController* keys() { return GameEngineGameController::Instance(); }

    // The race on the stunt track in the given mode, run by the throttle key
    // until the kicker throws the bike into the air.
    void rideIntoTheAir(bool lean) {
        GameEngineStorage::Instance()->setValueForKeyBoolValue("Lean", lean);
        scene = makeRef<ScGame>();
        scene->initFromDict("menu", "ScGame");
        CCDirector::sharedDirector()->pushScene(scene.get());
        CCDirector::sharedDirector()->setNextScene();
        game = dynamic_cast<LrGame*>(scene->getLayerWithName("LrGame"));
        ASSERT_TRUE(game);
        GameTestDriver::selectTrackForLevel("raceStunt");
        scene->hideLayerWithNameCreateIfNonExist("LrMenu", false);
        scene->hideMenu();
        ASSERT_TRUE(game->bike());
        ASSERT_EQ(game->controlLean(), lean);
        for (int i = 0; i < 300 && game->bike()->state() == Bike::kStatePlacing; ++i) game->tick(kStep);
        ASSERT_EQ(game->bike()->state(), Bike::kStateReady);
        keys()->notifyKeyEvent(kThrottle, true);
        ASSERT_EQ(game->gameState(), LrGame::kStateRacing);
        // Up the kicker and off its lip.
        for (int i = 0; i < 900 && !(game->bike()->isInAir() && game->bike()->airTime() > 0.2f); ++i) game->tick(kStep);
        ASSERT_GT(game->bike()->airTime(), 0.2f) << "the kicker did not throw the bike";
        ASSERT_FALSE(game->bike()->isCrashed());
    }

    float frameAngle() const { return game->bike()->poBikeFrame()->body()->GetAngle(); }

    // Holds a lean key for a fifth of a second; the turn of the frame in
    // radians (counter-clockwise, nose up, positive).
    float leanWith(int key) {
        const float before = frameAngle();
        keys()->notifyKeyEvent(key, true);
        for (int i = 0; i < 12; ++i) game->tick(kStep);
        leanWhileHeld = GameEngineAccelerometer::Instance()->getDataY();
        keys()->notifyKeyEvent(key, false);
        return frameAngle() - before;
    }

    TempDir docs;
    Ref<ScGame> scene;
    LrGame* game = nullptr;
    float leanWhileHeld = 0;

    // Back, then forward, in one flight; then no key holds the angle.
    void leanBothWays(bool lean) {
        rideIntoTheAir(lean);
        if (HasFatalFailure()) return;
        EXPECT_EQ(game->bike()->useAccel(), !lean);
        const float back = leanWith(kLeanBack);
        // The tilt stand-in reads the held key as a full tilt, in tilt mode
        // only (it is stopped in touch-area mode).
        EXPECT_FLOAT_EQ(leanWhileHeld, lean ? 0.0f : 0.55f);
        const float fore = leanWith(kLeanFore);
        EXPECT_FLOAT_EQ(leanWhileHeld, lean ? 0.0f : -0.55f);
        EXPECT_GT(back, 0.25f) << "nose up";
        EXPECT_LT(fore, -0.25f) << "nose down";
        // Once the lean has died away (a few ticks) the frame nearly keeps its
        // angle: far less turn than a lean gives.
        for (int i = 0; i < 8; ++i) game->tick(kStep);
        ASSERT_TRUE(game->bike()->isInAir());
        const float still = frameAngle();
        for (int i = 0; i < 8; ++i) game->tick(kStep);
        EXPECT_NEAR(frameAngle(), still, 0.08f);
        EXPECT_FALSE(game->bike()->isCrashed());
    }
};

TEST_F(RaceLeanTest, TouchAreaModeLeansBothWaysWithTheKeys) { leanBothWays(true); }

TEST_F(RaceLeanTest, TiltModeLeansBothWaysWithTheKeys) { leanBothWays(false); }

}  // namespace
