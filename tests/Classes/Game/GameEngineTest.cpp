// The game's engine object: its first scene and its back key.
#include <gtest/gtest.h>

#include "../../scenegraph/TextureTestSupport.h"
#include "AppPaths.h"
#include "CCDirector.h"
#include "ClassRegistry.h"
#include "GameClasses.h"
#include "GameEngine.h"
#include "GameEngineController.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineSceneDefault.h"
#include "Log.h"
#include "ScGame.h"

namespace {

// A main menu that answers the back key as told.
class BackKeyMenu : public GameEngineMenuLayer {
public:
    // Reads the shared static flag on each call, so the test can change the menu's reply between
    // calls on the same instance.
    bool onBackKey() override { return answer; }
    static inline bool answer = true;
};

class GameEngineTest : public TextureGLTest {
protected:
    // Points the bundle at an empty temporary directory and hands the director the fixture's view
    // before the game's classes are registered.
    void SetUp() override {
        TextureGLTest::SetUp();
        AppPaths::setBundleDirectory(bundle.path());
        CCDirector::sharedDirector()->setView(view);
        GameRegisterClasses();
    }
    TempDir bundle;
};

TEST_F(GameEngineTest, RunGameShowsTheGameSceneThroughTheSplash) {
    LogCapture log;
    Ref<GameEngine> engine = makeRef<GameEngine>();
    engine->runGame();
    // runGame starts a splash scene, and the scene it leads to is the game scene.
    auto* splash = dynamic_cast<GameEngineSceneDefault*>(CCDirector::sharedDirector()->runningScene());
    ASSERT_TRUE(splash);
    EXPECT_TRUE(dynamic_cast<ScGame*>(splash->runScene()));
    EXPECT_EQ(log.count("Startup flicker code not implemented"), 1u);
    // Ending the director leaves no running scene behind for the next test.
    CCDirector::sharedDirector()->end();
}

TEST_F(GameEngineTest, BackKeyGoesToTheMainMenuWhenThereIsOne) {
    Ref<GameEngine> engine = makeRef<GameEngine>();
    // With no game scene shown, the back key is not handled.
    EXPECT_FALSE(engine->onBackKey()) << "no game scene";

    // The race layer shows the main menu as the scene starts.
    ClassRegistry::registerClass<BackKeyMenu>("LrMenu");
    BackKeyMenu::answer = false;
    GameEngineController::Instance()->showScene("ScGame", false);
    GameEngineScene* scene = GameEngineController::Instance()->getSceneWithName("ScGame", false);
    ASSERT_TRUE(scene);
    EXPECT_FALSE(engine->onBackKey()) << "the menu does not use the key";
    // Once the menu layer is loaded into the scene, the engine's result follows the menu's reply
    // in both directions.
    scene->preLoadLayerWithName("LrMenu");
    BackKeyMenu::answer = true;
    EXPECT_TRUE(engine->onBackKey());
    BackKeyMenu::answer = false;
    EXPECT_FALSE(engine->onBackKey());
    CCDirector::sharedDirector()->end();
}

}  // namespace
