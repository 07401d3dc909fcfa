// A race built in a game scene and the scene's replacement: the race hands
// its level's shapes to the bike and the menu takes the level's dirt away;
// a game scene replaced by another one is freed with its race (the race
// layer, its level and its bike go with the scene once the director has
// switched), and the engine's shared objects follow the new scene's race.
#include <gtest/gtest.h>

#include "../../GameEngine/Graphics/GraphicsTestSupport.h"
#include "AppPaths.h"
#include "Bike.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCScheduler.h"
#include "DirtParticleManager.h"
#include "GameClasses.h"
#include "GameEngineGameController.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "GameTestDriver.h"
#include "Landscape.h"
#include "LrGame.h"
#include "Multiplayer.h"
#include "ScGame.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

constexpr int kThrottle = 6;
constexpr double kStep = 1.0 / 60;

class RaceSceneReplaceTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        GraphicsGLTest::SetUp();
        restartOnBuiltBundle(VM_TEST_BUNDLE, docs.path());
        GameRegisterClasses();
    }
    void TearDown() override {
        GameEngineGameController::Instance()->notifyKeyEvent(kThrottle, false);
        CCDirector::sharedDirector()->end();
        GameTestDriver::clear();
        GraphicsGLTest::TearDown();
    }

    static Ref<ScGame> gameScene() {
        Ref<ScGame> scene = makeRef<ScGame>();
        scene->initFromDict("menu", "ScGame");
        return scene;
    }
    static LrGame* raceLayer(ScGame* scene) { return dynamic_cast<LrGame*>(scene->getLayerWithName("LrGame")); }

    // Frames as the director runs them: every scheduled update and timer.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) CCDirector::sharedDirector()->scheduler()->update(kStep);
    }

    TempDir docs;
};

// The bike of a race gets the level's shape definitions; back in the menu,
// with no level, the dirt keeps none of the level's textures.
TEST_F(RaceSceneReplaceTest, TheBikeGetsTheLevelsShapesAndTheMenuDropsTheLevelsDirt) {
    CCDirector* director = CCDirector::sharedDirector();
    Ref<ScGame> scene = gameScene();
    director->pushScene(scene.get());
    director->setNextScene();
    LrGame* game = raceLayer(scene.get());
    ASSERT_TRUE(game);
    GameTestDriver::selectTrackForLevel("testTriggers");
    scene->hideLayerWithNameCreateIfNonExist("LrMenu", false);
    scene->hideMenu();
    ASSERT_TRUE(game->bike());
    ASSERT_TRUE(game->landscape());
    ASSERT_TRUE(game->landscape()->physicShapeDefinitionStorage());
    EXPECT_EQ(game->bike()->physicShapeDefintionStorage(), game->landscape()->physicShapeDefinitionStorage());
    EXPECT_FALSE(DirtParticleManager::Instance()->orginalTextureNames().empty());

    scene->showMenu("LrMenu");
    EXPECT_EQ(game->landscape(), nullptr);
    EXPECT_EQ(game->bike(), nullptr);
    EXPECT_TRUE(DirtParticleManager::Instance()->orginalTextureNames().empty());
}

TEST_F(RaceSceneReplaceTest, AReplacedGameSceneIsFreedWithItsRace) {
    CCDirector* director = CCDirector::sharedDirector();
    Ref<ScGame> first = gameScene();
    director->pushScene(first.get());
    director->setNextScene();
    LrGame* game = raceLayer(first.get());
    ASSERT_TRUE(game);

    // A race on the flat test level, ridden until the wheels throw dirt.
    GameTestDriver::selectTrackForLevel("raceFlat");
    first->hideLayerWithNameCreateIfNonExist("LrMenu", false);
    first->hideMenu();
    ASSERT_TRUE(game->bike());
    ASSERT_TRUE(game->landscape());
    for (int i = 0; i < 300 && game->bike()->state() == Bike::kStatePlacing; ++i) frames(1);
    ASSERT_EQ(game->bike()->state(), Bike::kStateReady);
    GameEngineGameController::Instance()->notifyKeyEvent(kThrottle, true);
    ASSERT_EQ(game->gameState(), LrGame::kStateRacing);
    for (int i = 0; i < 240 && DirtParticleManager::Instance()->activeCount() == 0; ++i) frames(1);
    EXPECT_GT(DirtParticleManager::Instance()->activeCount(), 0) << "the race threw no dirt";

    const WeakRef<ScGame> firstScene(first.get());
    const WeakRef<LrGame> firstGame(game);
    const WeakRef<Landscape> firstLevel(game->landscape());
    const WeakRef<Bike> firstBike(game->bike());

    // The second scene takes the first one's place, as a scene replacement
    // does, and the frames after the switch run.
    Ref<ScGame> second = gameScene();
    director->replaceScene(second.get());
    first = nullptr;
    game = nullptr;
    director->setNextScene();
    frames(2);

    EXPECT_FALSE(firstScene.get()) << "the replaced game scene is still held";
    EXPECT_FALSE(firstGame.get()) << "the replaced race layer is still held";
    EXPECT_FALSE(firstLevel.get()) << "the replaced race's level is still held";
    EXPECT_FALSE(firstBike.get()) << "the replaced race's bike is still held";

    // The shared objects now follow the second scene's race layer.
    LrGame* next = raceLayer(second.get());
    ASSERT_TRUE(next);
    EXPECT_EQ(director->runningScene(), second.get());
    EXPECT_EQ(LrGame::current(), next);
    EXPECT_EQ(GameHelper::Instance()->gameLayer(), next);
}

// The live race holds its listener by a plain pointer: a race layer that is
// freed while it listens leaves no pointer behind.
TEST_F(RaceSceneReplaceTest, AFreedRaceLayerStopsListeningToTheLiveRace) {
    Ref<LrGame> game = makeRef<LrGame>();
    Multiplayer::Instance()->setDelegate(game.get());
    game = nullptr;
    EXPECT_EQ(Multiplayer::Instance()->delegate(), nullptr);
}

}  // namespace
