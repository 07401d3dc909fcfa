/*
 * Sets up the game scene for screen tests. The helpers in namespace screens turn a name, a type
 * and a position into the dictionary nodes that a menu description is made of. menuFixture nests
 * those nodes as layers under an ScGame scene, and levelWithStarTimes packs and loads a landscape
 * that carries only size and star keys. ScreenTest::SetUp needs a fixed order: the GL view, the
 * paths and file cache, class registration, the fixture placed in the description cache, then the
 * scene built from it. After that, step advances timers and actions by hand, while raceOn and
 * endRun put the GameHelper and TrackManager singletons into the state that a finished race
 * leaves.
 */
#pragma once
// The game scene over a small menu description of the race's screens (the
// test bundle's images and fonts), in an offscreen GL view, with a fresh
// documents folder; and a level with star times of the test's choosing.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AppPaths.h"
#include "CCActionManager.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "CCFileUtils.h"
#include "CCGLView.h"
#include "GameClasses.h"
#include "GameEngineDataFile.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "Landscape.h"
#include "LrGame.h"
#include "ScGame.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "TrackManager.h"

namespace screens {

// A node at the same place on every device.
inline Value node(const std::string& name, const std::string& type, double x, double y, Value::Dictionary extra = {}) {
    // The same x and y go under all three device keys, so layout does not depend on the device,
    // and opacity starts at 255. The extra entries are applied afterwards, so they can override
    // any of these, for example {"opacity", 0}.
    Value n = Value::dictionary({{"Name", name},
                                 {"Type", type},
                                 {"positionIPad.x", x},
                                 {"positionIPad.y", y},
                                 {"positionIPhone5.x", x},
                                 {"positionIPhone5.y", y},
                                 {"positionIPhone.x", x},
                                 {"positionIPhone.y", y},
                                 {"opacity", 255}});
    for (auto& [key, value] : extra) n.set(key, value);
    return n;
}
// Only the imageIPhone key is set, and it defaults to menuButtonSmall.png; the other device image
// keys are left out.
inline Value sprite(const std::string& name, double x, double y, const char* image = "menuButtonSmall.png") {
    return node(name, "Sprite", x, y, {{"imageIPhone", image}});
}
// The caption defaults to empty, so value labels such as lbTimeVal start blank until a page fills
// them in.
inline Value label(const std::string& name, double x, double y, const char* caption = "") {
    return node(name, "Label", x, y, {{"font", "Arial20.fnt"}, {"caption", caption}, {"align.horizontal", 1},
                                      {"align.vertical", 1}, {"color", 0xFFFFFF}});
}
// A key of 0 means no controller mapping. Any other key adds controllerButton with a scale of 1.0,
// so button("btnPlay", 240, 200, 9) answers to controller key 9.
inline Value button(const std::string& name, double x, double y, int key = 0) {
    Value b = node(name, "Button", x, y, {{"image", "menuButtonSmall.png"}});
    if (key) {
        b.set("controllerButton", key);
        b.set("controllerScale", 1.0);
    }
    return b;
}
inline Value layer(const std::string& name, Value::Array children = {}) {
    return Value::dictionary({{"Name", name}, {"children", Value(std::move(children))}});
}

// Layer and child names must match the names that the scene and its layers look up, such as the
// LrGame layer that SetUp casts and the fields the summary tests read. A child name can repeat
// across layers (btnBack appears in LrPause, LrSummary and LrShop) because each layer looks its
// children up on its own.
inline Value menuFixture() {
    Value::Array layers{
        layer("LrGame"),
        layer("LrStats"),
        layer("LrLevelHint", {sprite("spBack", 240, 200, "menuButton.png"), label("lbTime1", 200, 200),
                              label("lbTime2", 240, 200), label("lbTime3", 280, 200)}),
        layer("LrPause", {button("btnPlay", 240, 200, 9), button("btnRestart", 240, 160, 3),
                          button("btnBack", 240, 120, 2), button("btnGarage", 240, 80, 4)}),
        layer("LrSummary", {button("btnRetry", 100, 30, 3), button("btnNext", 380, 30, 4), button("btnBack", 30, 30, 2),
                            button("btnStage", 200, 30), button("btnReplay", 300, 30)}),
        layer("LrSummaryTime",
              {sprite("spStarOn1", 200, 250), sprite("spStarOn2", 240, 250), sprite("spStarOn3", 280, 250),
               label("lbTime", 200, 200, "Time"), label("lbTimeVal", 280, 200), label("lbBest", 200, 170, "Best"),
               label("lbBestVal", 280, 170), label("lbRecord", 240, 140, "New Record!"),
               label("lbTimeFor", 200, 110, "Next"), label("lbTimeForVal", 280, 110), sprite("spGet1", 300, 110),
               sprite("spGet2", 320, 110), sprite("spGet3", 340, 110)}),
        layer("LrSummaryNewBike", {sprite("spBack", 240, 160, "menuButton.png"), sprite("spBikePreview", 240, 160)}),
        layer("LrSummaryNewPack", {sprite("spBack", 240, 160, "menuButton.png"), label("lbTrackName", 240, 160)}),
        layer("LrSummaryMultiplayer", {label("lbTimeVal", 200, 160), label("lbOtherVal", 280, 160),
                                       label("lbMessage", 240, 120)}),
        layer("LrSummaryLeaderboard", {sprite("spField", 240, 160, "menuButton.png"), label("lbMessage", 240, 120)}),
        layer("LrSummaryGarage", {sprite("spField", 240, 160, "menuButton.png")}),
        layer("LrSummaryMoreGames", {sprite("spField", 240, 160, "menuButton.png")}),
        layer("LrShop", {button("btnBack", 30, 30, 2), button("btnVideo", 450, 30), label("lbTitle", 240, 300, "Garage")}),
        layer("LrShopNode",
              {sprite("spPreviewLocked", 240, 160, "garageCardLocked.png"),
               sprite("spPreviewUnlocked", 240, 160, "garageCardUnlocked.png"),
               sprite("spBikePreview", 240, 200), sprite("spLocked", 240, 200), label("lbBikeName", 240, 250),
               label("lbInfo1", 240, 230), label("lbInfo2", 240, 215), label("lbUnlock1", 250, 140),
               label("lbUnlock2", 250, 120), label("lbUnlock3", 250, 100), sprite("spLock1", 180, 140, "gk-icon.png"),
               sprite("spLock2", 180, 120, "gk-icon.png"), sprite("spLock3", 180, 100, "gk-icon.png"),
               sprite("spUnlock1", 180, 140), sprite("spUnlock2", 180, 120), sprite("spUnlock3", 180, 100),
               button("btnSelect", 240, 70), button("btnActive", 240, 70)}),
        layer("LrShopNodeCustomize",
              {sprite("spPreviewLocked", 240, 160, "garageCardLocked.png"),
               sprite("spPreviewUnlocked", 240, 160, "garageCardUnlocked.png"),
               sprite("spBikePreview", 240, 200), sprite("spLocked", 240, 200), label("lbBikeName", 240, 250),
               sprite("lbInfo1", 240, 230), sprite("lbItem1", 150, 140), sprite("lbItem2", 150, 120),
               sprite("lbItem3", 150, 100), button("btnSelect", 240, 60), button("btnActive", 240, 60),
               button("arrowLeft1", 190, 140), button("arrowRight1", 330, 140), button("arrowLeft2", 190, 120),
               button("arrowRight2", 330, 120), button("arrowLeft3", 190, 100), button("arrowRight3", 330, 100),
               button("arrowLeft4", 160, 200), button("arrowRight4", 320, 200), sprite("bar1", 215, 140),
               sprite("bar2", 215, 120), sprite("bar3", 215, 100)}),
        layer("LrShopNodeFacebook", {sprite("spPreview", 240, 170, "menuButton.png"), sprite("spLikeIcon", 240, 120)}),
    };
    // The scene sits three dictionaries deep: root → children → a document whose children array
    // holds the scene.
    Value scene = Value::dictionary({{"Name", "ScGame"}, {"children", Value(std::move(layers))}});
    Value document = Value::dictionary({{"children", Value::array({scene})}});
    return Value::dictionary({{"children", document}});
}

// A level with the star times (the slowest first).
inline Ref<Landscape> levelWithStarTimes(double one, double two, double three) {
    // Slowest first: "one" is the time that a run must beat for one star, and "three" is the time
    // it must beat for all three.
    Value keys = Value::dictionary({{"seconds1Stars", one}, {"seconds2Stars", two}, {"seconds3Stars", three}});
    // The level is 2000 by 1000 with no nodes, and a single Keys entry holds the star times.
    Value root = Value::dictionary({{"levelSize.x", 0},
                                    {"levelSize.y", 0},
                                    {"levelSize.width", 2000},
                                    {"levelSize.height", 1000},
                                    {"nodes", Value::array()},
                                    {"Keys", Value::array({keys})}});
    Ref<Landscape> level = Landscape::landscape();
    level->setFilePath("starLevel");
    // If packing yields nothing, no data is set and load still runs on the empty level.
    if (std::optional<Bytes> bytes = GameEngineDataFile::pack(root, DataFileType::Landscape)) level->setData(*bytes);
    level->load();
    return level;
}

}  // namespace screens

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp skips the test body, so a test without a GLES 2.0 context
        // never reaches the scene code below.
        view = CCGLView::viewWithFrame(CGRect{{0, 0}, {64, 48}});
        ASSERT_TRUE(view) << "no GLES 2.0 context";
        // docs is a TempDir member, so each test writes its saves into its own fresh folder.
        AppPaths::setDocumentsDirectory(docs.path());
        AppPaths::setBundleDirectory(VM_TEST_BUNDLE);
        // Purging drops the resolved paths cached under the previous test's documents and bundle
        // folders.
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        GameRegisterClasses();
        // The fixture has to be in the cache before initFromDict, which reads the description
        // named "menu".
        GameEngineMenuLayer::menuDescriptionCache()["menu"] = std::make_shared<const Value>(screens::menuFixture());
        scene = makeRef<ScGame>();
        scene->initFromDict("menu", "ScGame");
        // No frame loop runs in these tests, so setNextScene is called directly to make the pushed
        // scene the running one.
        CCDirector::sharedDirector()->pushScene(scene.get());
        CCDirector::sharedDirector()->setNextScene();
        game = dynamic_cast<LrGame*>(scene->getLayerWithName("LrGame"));
        ASSERT_TRUE(game);
        // step() drives the actions itself, whatever the scheduler holds.
        CCDirector* director = CCDirector::sharedDirector();
        // The action manager is updated only by step; if the scheduler also updated it, each step
        // would advance every action twice.
        director->scheduler()->unscheduleUpdateForTarget(director->actionManager());
        gh = GameHelper::Instance();
        tracks = TrackManager::Instance();
    }
    // Ending the director and clearing the cache leaves nothing for the next test's SetUp to find.
    void TearDown() override {
        CCDirector::sharedDirector()->end();
        GameEngineMenuLayer::menuDescriptionCache().clear();
    }

    // Steps the director's timers and actions by dt, n times.
    static void step(double dt, int n = 1) {
        CCDirector* director = CCDirector::sharedDirector();
        for (int i = 0; i < n; ++i) {
            director->scheduler()->update(dt);
            director->actionManager()->update(dt);
        }
    }
    // Out of menu mode on the track, as a race would be, with a level.
    // The race layer's own tick is stopped, so only the screens move.
    void raceOn(Track* track, Ref<Landscape> level = nullptr) {
        // The pack is taken from the track itself, so the selected track and the selected pack
        // always agree.
        tracks->setSelectedTrack(track);
        tracks->setSelectedTrackPack(track->trackPack());
        scene->setIsMenuActive(false);
        // With the tick stopped, nothing overwrites the time and death reason that endRun writes
        // into GameHelper.
        game->unschedule(schedule_selector(LrGame::tick));
        // A null level keeps whatever landscape the game layer already holds.
        if (level) game->setLandscape(level.get());
    }
    // A finished (goal) or crashed run of that time.
    void endRun(bool goal, double time) {
        // The run is recorded both in GameHelper and, as a float, on the selected track; with no
        // track selected, only GameHelper changes.
        gh->setDeathReason(goal ? GameHelper::kDeathGoal : GameHelper::kDeathCrash);
        gh->setCurrentTime(time);
        if (Track* track = tracks->selectedTrack()) track->setTime(float(time));
    }

    // view and scene are held through Ref, while game points into the scene and gh and tracks are
    // process-wide singletons that the fixture does not own.
    Ref<CCGLView> view;
    TempDir docs;
    Ref<ScGame> scene;
    LrGame* game = nullptr;
    GameHelper* gh = nullptr;
    TrackManager* tracks = nullptr;
};
