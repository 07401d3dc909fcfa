// The race layer's touches and keys in a running game scene: what starts the
// run, what holds a control, the pause corner, and keys after the run.
#include <gtest/gtest.h>

#include "AppPaths.h"
#include "Bike.h"
#include "CCDirector.h"
#include "CCGLView.h"
#include "CCTouch.h"
#include "GameClasses.h"
#include "GameEngineDevice.h"
#include "GameEngineGameController.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "LrGame.h"
#include "ScGame.h"
#include "TestSupport.h"

namespace {

class RaceControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = CCGLView::viewWithFrame(CGRect{{0, 0}, {64, 48}});
        ASSERT_TRUE(view) << "no GLES 2.0 context";
        AppPaths::setDocumentsDirectory(docs.path());
        GameRegisterClasses();
        scene = makeRef<ScGame>();
        scene->initFromDict("menu", "ScGame");
        CCDirector::sharedDirector()->pushScene(scene.get());
        CCDirector::sharedDirector()->setNextScene();
        game = dynamic_cast<LrGame*>(scene->getLayerWithName("LrGame"));
        ASSERT_TRUE(game);
        // Out of menu mode with a bare bike, as if a race had been built.
        scene->setIsMenuActive(false);
        game->reset();
        bike = Bike::bike();
        game->setBike(bike.get());
        height = GameEngineDevice::Instance()->logicalScreenSize().height;
        width = GameEngineDevice::Instance()->logicalScreenSize().width;
    }
    void TearDown() override {
        if (game) game->setBike(nullptr);
        CCDirector::sharedDirector()->end();
    }

    // A touch at a logical point; without a window the device passes touch
    // points through unchanged.
    Ref<CCTouch> touchAt(double x, double y) { return makeRef<CCTouch>(++touchId, CGPoint{x, y}); }

    Ref<CCGLView> view;
    TempDir docs;
    Ref<ScGame> scene;
    LrGame* game = nullptr;
    Ref<Bike> bike;
    double width = 0, height = 0;
    intptr_t touchId = 0;
};

TEST_F(RaceControlsTest, TheFirstActionStartsTheRunOnlyOnceTheBikeIsReady) {
    ASSERT_EQ(game->gameState(), LrGame::kStateReady);
    // Still placing: the touch is taken and holds nothing.
    bike->setState(0);
    Ref<CCTouch> early = touchAt(width - 10, 10);
    EXPECT_TRUE(game->ccTouchBegan(early.get(), nullptr));
    EXPECT_EQ(game->gameState(), LrGame::kStateReady);
    EXPECT_EQ(game->touchAccel(), nullptr);

    // Ready: the same touch starts the run and holds the throttle (tilt mode:
    // the right half).
    bike->setState(1);
    Ref<CCTouch> start = touchAt(width - 10, 10);
    EXPECT_TRUE(game->ccTouchBegan(start.get(), nullptr));
    EXPECT_EQ(game->gameState(), LrGame::kStateRacing);
    EXPECT_EQ(game->touchAccel(), start.get());
    game->updateBikeControlState();
    EXPECT_EQ(bike->controlState(), LrGame::kControlAccelerate);

    // The brake key wins over the held throttle touch.
    GameEngineGameController::Instance()->notifyKeyEvent(2, true);
    game->updateBikeControlState();
    EXPECT_EQ(bike->controlState(), LrGame::kControlBrake);
    GameEngineGameController::Instance()->notifyKeyEvent(2, false);
    game->ccTouchEnded(start.get(), nullptr);
    game->updateBikeControlState();
    EXPECT_EQ(bike->controlState(), LrGame::kControlIdle);
}

// Throttle and brake keys are polled each tick: one held while the bike
// settles gives no control until the run starts, and starts the run as soon
// as the bike is ready. Lean keys and held touches start nothing.
TEST_F(RaceControlsTest, ARideKeyHeldWhileTheBikeSettlesStartsTheRunOnceItIsReady) {
    GameEngineGameController* keys = GameEngineGameController::Instance();
    struct Case {
        int key;
        bool starts;
        int32_t control;  // once racing
    };
    for (const Case& c : {Case{1, true, LrGame::kControlAccelerate}, Case{6, true, LrGame::kControlAccelerate},
                          Case{2, true, LrGame::kControlBrake}, Case{8, true, LrGame::kControlBrake},
                          Case{11, false, LrGame::kControlIdle}, Case{14, false, LrGame::kControlIdle}}) {
        SCOPED_TRACE(c.key);
        game->setGameState(LrGame::kStateReady);
        bike->setState(0);
        keys->notifyKeyEvent(c.key, true);
        game->tick(1.0 / 60);
        EXPECT_EQ(game->gameState(), LrGame::kStateReady);
        EXPECT_EQ(bike->controlState(), LrGame::kControlIdle) << "no throttle or brake at the start";
        bike->setState(1);
        game->tick(1.0 / 60);
        EXPECT_EQ(game->gameState(), c.starts ? LrGame::kStateRacing : LrGame::kStateReady);
        game->tick(1.0 / 60);
        EXPECT_EQ(bike->controlState(), c.control);
        keys->notifyKeyEvent(c.key, false);
    }

    game->setGameState(LrGame::kStateReady);
    bike->setState(0);
    Ref<CCTouch> early = touchAt(width - 10, 10);
    EXPECT_TRUE(game->ccTouchBegan(early.get(), nullptr));
    bike->setState(1);
    game->tick(1.0 / 60);
    game->tick(1.0 / 60);
    EXPECT_EQ(game->gameState(), LrGame::kStateReady) << "a touch held early starts nothing";
    EXPECT_EQ(bike->controlState(), LrGame::kControlIdle);
    game->ccTouchEnded(early.get(), nullptr);
}

// A live race's start synchronisation and countdown are waits at the start
// like the ready state: a throttle or brake held through them gives the bike
// no control until the run's clock starts.
TEST_F(RaceControlsTest, NoThrottleOrBrakeBeforeALiveRacesClockStarts) {
    GameEngineGameController* keys = GameEngineGameController::Instance();
    for (int key : {6, 8}) {
        SCOPED_TRACE(key);
        keys->notifyKeyEvent(key, true);
        for (int32_t state : {LrGame::kStateStartSync, LrGame::kStateCountdown}) {
            game->setGameState(state);
            game->updateBikeControlState();
            EXPECT_EQ(bike->controlState(), LrGame::kControlIdle) << "state " << state;
        }
        game->setGameState(LrGame::kStateRacing);
        game->updateBikeControlState();
        EXPECT_EQ(bike->controlState(), key == 6 ? LrGame::kControlAccelerate : LrGame::kControlBrake);
        keys->notifyKeyEvent(key, false);
    }
    Ref<CCTouch> held = touchAt(width - 10, 10);
    game->setGameState(LrGame::kStateRacing);
    EXPECT_TRUE(game->ccTouchBegan(held.get(), nullptr));
    game->setGameState(LrGame::kStateCountdown);
    game->updateBikeControlState();
    EXPECT_EQ(bike->controlState(), LrGame::kControlIdle) << "a held touch";
    game->ccTouchEnded(held.get(), nullptr);
}

// A ghost bike set on the race layer goes through the race's reset with the
// player's bike, each time.
TEST_F(RaceControlsTest, AGhostBikeIsResetWithTheRace) {
    EXPECT_EQ(game->ghost(), nullptr) << "the game sets none";
    Ref<Bike> ghost = Bike::ghost();
    game->setGhost(ghost.get());
    EXPECT_EQ(game->ghost(), ghost.get());
    for (int run = 0; run < 2; ++run) {
        ghost->setState(2);
        game->reset();
        EXPECT_EQ(ghost->state(), 0);
    }
    game->setGhost(nullptr);
}

TEST_F(RaceControlsTest, ThePauseCornerIsTheTopLeftFiftyPoints) {
    bike->setState(1);
    game->setGameState(LrGame::kStateRacing);
    Ref<CCTouch> edge = touchAt(49, height - 50);
    game->ccTouchBegan(edge.get(), nullptr);
    EXPECT_FALSE(scene->isPause()) << "y exactly H - 50 is outside";
    Ref<CCTouch> corner = touchAt(49, height - 49);
    EXPECT_TRUE(game->ccTouchBegan(corner.get(), nullptr));
    EXPECT_TRUE(scene->isPause());
    // While paused touches and keys do nothing.
    Ref<CCTouch> more = touchAt(width - 10, 10);
    EXPECT_FALSE(game->ccTouchBegan(more.get(), nullptr));
    EXPECT_FALSE(game->onControllerKeyDown(1));
}

TEST_F(RaceControlsTest, AfterTheRunKeysActLikeTouchesAndNineDoesNotPause) {
    bike->setState(2);
    game->setGameState(LrGame::kStateRacing);
    // Lean keys work only while racing and are not taken.
    EXPECT_FALSE(game->onControllerKeyDown(11));
    EXPECT_TRUE(bike->leanBackDown());
    EXPECT_FALSE(game->onControllerKeyUp(11));
    EXPECT_FALSE(bike->leanBackDown());

    GameHelper::Instance()->setDeathReason(GameHelper::kDeathCrash);
    game->tick(1.0 / 60);
    ASSERT_EQ(game->gameState(), LrGame::kStateRunEnded);
    EXPECT_TRUE(game->onControllerKeyDown(9)) << "used up as an action";
    EXPECT_FALSE(scene->isPause());
    EXPECT_EQ(game->gameState(), LrGame::kStateRunEnded) << "too early for the summary";
    // From 0.3 s after the crash a key shows the summary.
    for (int i = 0; i < 18; ++i) game->tick(1.0 / 60);
    EXPECT_GE(game->timeSinceDead(), 0.3);
    EXPECT_TRUE(game->onControllerKeyDown(1));
    EXPECT_EQ(game->gameState(), LrGame::kStateSummary);
    EXPECT_FALSE(game->onControllerKeyDown(1)) << "nothing in the summary";
}

TEST_F(RaceControlsTest, TouchAreasInTouchAreaMode) {
    GameEngineStorage::Instance()->setValueForKeyBoolValue("Lean", true);
    game->reset();
    game->setBike(bike.get());
    bike->setState(2);
    game->setGameState(LrGame::kStateRacing);
    ASSERT_TRUE(game->controlLean());
    struct Case {
        double x, y;
        const char* control;
    };
    for (const Case& c : {Case{40, 70, "back"}, Case{120, 70, "fore"}, Case{width - 70, 40, "accel"},
                          Case{width - 70, 200, "brake"}, Case{300, 300, "none"}}) {
        Ref<CCTouch> t = touchAt(c.x, c.y);
        EXPECT_TRUE(game->ccTouchBegan(t.get(), nullptr)) << c.control;
        const std::string control = game->touchLeanBack() == t.get()    ? "back"
                                    : game->touchLeanFore() == t.get()  ? "fore"
                                    : game->touchAccel() == t.get()     ? "accel"
                                    : game->touchBrake() == t.get()     ? "brake"
                                                                        : "none";
        EXPECT_EQ(control, c.control) << c.x << "," << c.y;
        game->ccTouchCancelled(t.get(), nullptr);
    }
    EXPECT_FALSE(bike->leanBackDown());
    EXPECT_FALSE(bike->leanForeDown());
}

}  // namespace
