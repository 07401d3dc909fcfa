// Test scene "gameservice": drives the local game service from the command
// line. With --level record it unlocks three achievements and submits three
// scores once the player is signed in; with --level leaderboard or
// --level achievements it opens that screen; keys and touches then reach the
// screen as in the game.

#include "CCLayer.h"
#include "CCScene.h"
#include "GameEngineDevice.h"
#include "GameEngineGameCenter.h"
#include "Log.h"
#include "TestScene.h"

namespace {

const char* const kPrefix = "com.vlq.Velmoratrix.";

class GameServiceLayer : public CCLayerColor {
public:
    bool init() override {
        const CGSize s = GameEngineDevice::Instance()->logicalScreenSize();
        if (!initWithColor(ccColor4B{40, 90, 60, 255}, float(s.width), float(s.height))) return false;
        scheduleUpdate();
        return true;
    }
    void update(double) override {
        GameEngineGameCenter* gc = GameEngineGameCenter::Instance();
        if (_done || !gc->enabled()) return;
        _done = true;
        const std::string& mode = testSceneLevel();
        if (mode == "record") {
            for (const char* a : {"UnlockJump50", "UnlockFront360", "UnlockWheelie50"})
                gc->unlockAchievement(std::string(kPrefix) + a);
            gc->submitScore(37, std::string(kPrefix) + "totalStars");
            gc->submitScore(12, std::string(kPrefix) + "uniqueStars");
            gc->submitScore(6150, std::string(kPrefix) + "dirtBikeCup1");
            VMLog("gameservice: recorded");
        } else if (mode == "achievements") {
            gc->showAchievements();
        } else {
            gc->showLeaderboards();
        }
    }

private:
    bool _done = false;
};

Ref<CCScene> makeGameServiceScene() {
    Ref<CCScene> scene = CCScene::node();
    auto layer = makeRef<GameServiceLayer>();
    layer->init();
    scene->addChild(layer);
    return scene;
}

const TestSceneRegistrar reg("gameservice", makeGameServiceScene);

}  // namespace
