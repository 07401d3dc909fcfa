/*
 * Checks how a GameEngineScene makes and manages its menu layers against the journal that
 * JournalLayer fills. A layer is made from the menu description the first time it is shown, hidden
 * or preloaded, and is added at its described z. Menu, pause and application messages reach every
 * created layer, whether or not it sits in the scene. Unknown names and malformed descriptions are
 * logged or fall back to empty defaults, and controller keys and connection changes reach the
 * running scene's layers. Each test builds a SceneFixture that registers the layer classes and
 * writes "menu.menudata", makes the scene, then reads the order of calls from the shared journal.
 */
#include <gtest/gtest.h>

#include "CCArray.h"
#include "CCDirector.h"
#include "GameEngineGameController.h"
#include "Singletons.h"
#include "GameEngineController.h"
#include "Log.h"
#include "SceneTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// A node with no children may have no child array at all, which counts as 0.
size_t childCount(CCNode* node) { return node->children() ? node->children()->count() : 0; }

// The first show runs initFromDict, then initLayer with the scene delegate already set, then show,
// and adds the layer at z 5 from the description.
TEST(Scene, LayerIsCreatedOnceInitialisedInOrderAndAddedAtItsZ) {
    SceneFixture f;
    f.writeDefaultMenu();
    Ref<GameEngineScene> scene = f.makeScene();

    GameEngineMenuLayer* layer = scene->showLayerWithName("LayerA");
    ASSERT_TRUE(layer);
    EXPECT_EQ(layerJournal(), (Lines{"LayerA.initFromDict(menu)", "LayerA.initLayer scene=set", "LayerA.show"}));
    EXPECT_EQ(layer->sceneDelegate(), scene.get());
    EXPECT_EQ(layer->parent(), scene.get());
    EXPECT_EQ(layer->zOrder(), 5);
    EXPECT_TRUE(layer->isAdded());
    EXPECT_TRUE(scene->isLayerShown("LayerA"));

    // A second show adds nothing but shows again.
    EXPECT_EQ(scene->showLayerWithName("LayerA"), layer);
    // Still one child: a second show does not add the layer again, though show is journalled
    // twice.
    EXPECT_EQ(childCount(scene.get()), 1u);
    EXPECT_EQ(journalOf("LayerA.show").size(), 2u);

    // Hiding takes the layer out of the scene but keeps it in the scene's registry.
    scene->hideLayerWithName("LayerA");
    EXPECT_FALSE(layer->isAdded());
    EXPECT_EQ(layer->parent(), nullptr);
    EXPECT_FALSE(scene->isLayerShown("LayerA"));
    EXPECT_EQ(scene->getLayerWithName("LayerA"), layer) << "a hidden layer stays registered";
}

// A hide of a layer not yet made creates it, initialised and hidden, without adding it to the
// scene; the create-if-missing variant with false makes nothing.
TEST(Scene, HidingALayerNeverShownCreatesItOutsideTheScene) {
    SceneFixture f;
    f.writeDefaultMenu();
    Ref<GameEngineScene> scene = f.makeScene();

    EXPECT_EQ(scene->getLayerWithName("LayerB"), nullptr);
    scene->hideLayerWithNameCreateIfNonExist("LayerB", false);
    EXPECT_EQ(scene->getLayerWithName("LayerB"), nullptr) << "without the flag nothing is made";

    scene->hideLayerWithName("LayerB");
    GameEngineMenuLayer* layer = scene->getLayerWithName("LayerB");
    ASSERT_TRUE(layer);
    EXPECT_EQ(layerJournal(), (Lines{"LayerB.initFromDict(menu)", "LayerB.initLayer scene=set", "LayerB.hide"}));
    EXPECT_EQ(childCount(scene.get()), 0u);

    scene->showLayerWithName("LayerB");
    EXPECT_EQ(layer->parent(), scene.get());
    // Once shown, the layer made by the hide gets its described z 7.
    EXPECT_EQ(layer->zOrder(), 7);
}

TEST(Scene, ShowWithHideListHidesInOrderThenShows) {
    SceneFixture f;
    f.writeDefaultMenu();
    Ref<GameEngineScene> scene = f.makeScene();
    scene->showLayerWithName("LayerA");
    layerJournal().clear();

    // With an empty list LayerA is not touched at all.
    scene->showLayerWithNameHideLayersWithName("LayerC", {});
    EXPECT_EQ(journalOf("LayerA"), Lines{}) << "an empty list only shows";

    layerJournal().clear();
    // The list is worked in its own order: LayerB, not yet made, is created and hidden, then
    // LayerA is hidden, and only then is LayerC shown.
    scene->showLayerWithNameHideLayersWithName("LayerC", {"LayerB", "LayerA"});
    EXPECT_EQ(layerJournal(), (Lines{"LayerB.initFromDict(menu)", "LayerB.initLayer scene=set", "LayerB.hide",
                                     "LayerA.hide", "LayerC.show"}));
    EXPECT_FALSE(scene->isLayerShown("LayerA"));
    EXPECT_TRUE(scene->isLayerShown("LayerC"));
    // LayerC has no entry in the description: an empty layer at z 0.
    EXPECT_EQ(scene->getLayerWithName("LayerC")->zOrder(), 0);
}

// LayerA is created but not in the scene, yet it hears every broadcast. The "flag=" part of each
// line shows that the scene's state was already changed when the layer was told.
TEST(Scene, FlagsChangeBeforeEveryCreatedLayerHearsTheBroadcast) {
    SceneFixture f;
    f.writeDefaultMenu();
    Ref<GameEngineScene> scene = f.makeScene();
    scene->hideLayerWithName("LayerA");  // created, not in the scene
    layerJournal().clear();

    scene->showMenu("LayerB");
    EXPECT_TRUE(scene->isMenuActive());
    EXPECT_EQ(journalOf("LayerA"), (Lines{"LayerA.onMenuShow YES flag=YES"}));
    // LayerB is made only after the broadcast, so it never hears onMenuShow.
    EXPECT_EQ(journalOf("LayerB"), (Lines{"LayerB.initFromDict(menu)", "LayerB.initLayer scene=set", "LayerB.show"}))
        << "the named layer is made after the broadcast";

    layerJournal().clear();
    // Each of these calls reaches LayerA in turn: menu off, pause on, pause off, suspend, resume.
    scene->hideMenu();
    scene->pauseGame("LayerC");
    scene->resumeGame();
    scene->onApplicationSuspend();
    scene->onApplicationResume();
    EXPECT_EQ(journalOf("LayerA"), (Lines{"LayerA.onMenuShow NO flag=NO", "LayerA.onPause YES flag=YES",
                                          "LayerA.onPause NO flag=NO", "LayerA.suspend", "LayerA.resume"}));
    EXPECT_FALSE(scene->isMenuActive());
    EXPECT_FALSE(scene->isPause());
    // Resuming clears the pause flag but leaves the pause layer shown.
    EXPECT_TRUE(scene->isLayerShown("LayerC")) << "resuming does not hide the pause layer";
}

TEST(Scene, ALayerMayCreateAnotherInsideABroadcast) {
    SceneFixture f;
    f.writeDefaultMenu();
    Ref<GameEngineScene> scene = f.makeScene();
    scene->preLoadLayerWithName("LayerA");
    scene->preLoadLayerWithName("LayerB");
    // The hook runs inside every layer's onMenuShow: LayerA's call makes and hides LayerC, and
    // LayerB's call finds LayerC already there.
    JournalLayer::onMenuShowHook = [](JournalLayer* layer) {
        layer->sceneDelegate()->preLoadLayerWithName("LayerC");
        layer->sceneDelegate()->hideLayerWithName("LayerC");
    };
    layerJournal().clear();

    scene->hideMenu();
    EXPECT_EQ(journalOf("LayerA.onMenuShow").size(), 1u);
    EXPECT_EQ(journalOf("LayerB.onMenuShow").size(), 1u);
    // LayerC was made during the walk, so it is not told in that walk; it joins only later
    // broadcasts.
    EXPECT_EQ(journalOf("LayerC.onMenuShow").size(), 0u) << "a layer made during the walk joins the next one";
    EXPECT_TRUE(scene->getLayerWithName("LayerC"));
    EXPECT_EQ(scene->layers().size(), 3u);
}

// Names are looked up as registered classes of the right kind. TestScene and
// GameEngineSceneDefault are scene classes, not layers, so they fail just as an unknown name does,
// and each failure logs one line.
TEST(Scene, NamesWithoutASceneOrLayerClassAreNotFound) {
    SceneFixture f;
    f.writeDefaultMenu();
    Ref<GameEngineScene> scene = f.makeScene();
    LogCapture log;

    // Unknown names, and registered classes of the wrong kind.
    for (const char* name : {"NoSuchLayer", "TestScene", "GameEngineSceneDefault"}) {
        EXPECT_EQ(scene->showLayerWithName(name), nullptr) << name;
        scene->hideLayerWithName(name);
        EXPECT_EQ(log.count(std::string("showLayer: layer '") + name + "' not found"), 1u) << name;
        EXPECT_EQ(log.count(std::string("hideLayer: layer '") + name + "' not found"), 1u) << name;
    }
    EXPECT_TRUE(scene->layers().empty());
    EXPECT_EQ(childCount(scene.get()), 0u);

    GameEngineController* controller = GameEngineController::Instance();
    // The same holds for scenes: LayerA and GameEngineMenuLayer are layer classes, so no scene is
    // made or run.
    for (const char* name : {"NoSuchScene", "LayerA", "GameEngineMenuLayer"}) {
        controller->showScene(name, false);
        EXPECT_EQ(log.count(std::string("showScene: scene '") + name + "' not found"), 1u) << name;
    }
    EXPECT_TRUE(controller->scenes().empty());
    EXPECT_EQ(CCDirector::sharedDirector()->runningScene(), nullptr);
}

// With true only scenes already shown are searched, and none has been shown here.
TEST(Scene, SceneLooksUpOnlyShownScenes) {
    SceneFixture f;
    f.writeDefaultMenu();
    EXPECT_EQ(GameEngineController::Instance()->getSceneWithName("TestScene", true), nullptr);
}

TEST(Scene, BadDescriptionsLeaveWorkingEmptyScenesAndLayers) {
    struct Case {
        const char* what;
        std::optional<std::string> fileText;  // nothing: no file
        bool invalidFile;                     // the "invalid menudata" lines are logged
        int64_t zOfLayerA;
    };
    auto xml = [&](const Value& v) { return PropertyList::toXML(v); };
    const Value goodLayer = SceneFixture::layerEntry("LayerA", 5);
    Value zAsDict = goodLayer;
    zAsDict.set("z", Value::dictionary({{"z", 9}}));
    Value zAsText = goodLayer;
    zAsText.set("z", "12");
    Value nameAsNumber = goodLayer;
    nameAsNumber.set("Name", 5);
    // Only a missing file, unparsable text or an array root log the "invalid menudata" lines.
    // Wrong inner types give z 0 silently, except a z given as text, which is read as the number
    // 12.
    const Case cases[] = {
        {"no file", std::nullopt, true, 0},
        {"not a plist", std::string("garbage <<<"), true, 0},
        {"array root", xml(Value::array({1, 2})), true, 0},
        {"children not a dictionary",
         xml(Value::dictionary({{"children", Value::array({SceneFixture::sceneEntry("TestScene", Value::array())})}})),
         false, 0},
        {"scenes not an array",
         xml(Value::dictionary({{"children", Value::dictionary({{"children", "TestScene"}})}})), false, 0},
        {"layers not an array",
         xml(SceneFixture::menuWithScenes(Value::array({SceneFixture::sceneEntry("TestScene", Value(7))}))), false, 0},
        {"z of the wrong type",
         xml(SceneFixture::menuWithScenes(Value::array({SceneFixture::sceneEntry("TestScene", Value::array({zAsDict}))}))),
         false, 0},
        {"z as text", xml(SceneFixture::menuWithScenes(Value::array({SceneFixture::sceneEntry("TestScene", Value::array({zAsText}))}))),
         false, 12},
        {"name of the wrong type",
         xml(SceneFixture::menuWithScenes(Value::array({SceneFixture::sceneEntry("TestScene", Value::array({nameAsNumber}))}))),
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Singletons are reset so that the description cached by the previous case doesn't carry
        // into this one.
        Singletons::resetAll();
        SceneFixture f;
        // The "no file" case writes nothing, leaving the bundle without a menu description.
        if (c.fileText) writeText(f.bundle.file("menu.menudata"), *c.fileText);
        LogCapture log;
        Ref<GameEngineScene> scene = f.makeScene();
        GameEngineMenuLayer* layer = scene->showLayerWithName("LayerA");
        ASSERT_TRUE(layer);
        EXPECT_EQ(log.count("parseFile: invalid menudata file TestScene"), c.invalidFile ? 1u : 0u);
        EXPECT_EQ(log.count("initLayerFrom: invalid menudata file LayerA"), c.invalidFile ? 1u : 0u);
        EXPECT_EQ(layer->zOrder(), c.zOfLayerA);
        EXPECT_EQ(scene->backgroundImage(), nullptr);
        EXPECT_TRUE(scene->isLayerShown("LayerA"));
        scene->hideLayerWithName("LayerA");
    }
}

TEST(Scene, ControllerKeysAndConnectionsReachTheRunningScenesLayers) {
    SceneFixture f;
    f.writeDefaultMenu();
    Ref<GameEngineScene> scene = f.makeScene();
    scene->hideLayerWithName("LayerA");  // made, hidden
    scene->showLayerWithName("LayerB");
    scene->showLayerWithName("LayerC");
    // Only LayerB and LayerC take keys; LayerA is hidden and keeps takesKeys false.
    static_cast<JournalLayer*>(scene->getLayerWithName("LayerB"))->takesKeys = true;
    static_cast<JournalLayer*>(scene->getLayerWithName("LayerC"))->takesKeys = true;
    // The scene is pushed and made current, so the controller finds it as the running scene.
    CCDirector::sharedDirector()->pushScene(scene.get());
    CCDirector::sharedDirector()->setNextScene();
    GameEngineGameController* controller = GameEngineGameController::Instance();
    layerJournal().clear();

    // The layers are asked in the registry's order until one takes the key;
    // the hidden one is asked and declines.
    controller->notifyKeyEvent(1, true);
    EXPECT_EQ(layerJournal(), (Lines{"LayerA.key 1", "LayerB.key 1"}));

    // Visible layers hear of a change of the connected state, and only then.
    layerJournal().clear();
    // The first controller changes the state from none to connected, so the visible LayerB and
    // LayerC are told and the hidden LayerA isn't.
    controller->gameControllerDidConnect(7);
    EXPECT_EQ(layerJournal(), (Lines{"LayerB.connection", "LayerC.connection"}));
    layerJournal().clear();
    // A second controller doesn't change the connected state, so nobody is told.
    controller->gameControllerDidConnect(8);
    EXPECT_EQ(layerJournal(), Lines{});
    controller->gameControllerDidDisconnect(8);
    EXPECT_EQ(layerJournal(), Lines{}) << "the first is still connected";
    // Removing the last controller changes the state back, so the visible layers are told again.
    controller->gameControllerDidDisconnect(7);
    EXPECT_EQ(layerJournal(), (Lines{"LayerB.connection", "LayerC.connection"}));
}

TEST(MenuLayer, TheFirstEntryOfTheNameInAnySceneWinsAndTheFileIsReadOnce) {
    SceneFixture f;
    f.writeMenu(SceneFixture::menuWithScenes(Value::array({
        SceneFixture::sceneEntry("Other", Value::array({SceneFixture::layerEntry("LayerB", 3)})),
        SceneFixture::sceneEntry("TestScene", Value::array({SceneFixture::layerEntry("LayerB", 9)})),
    })));
    Ref<GameEngineScene> scene = f.makeScene();
    // LayerB's first entry, in scene "Other" with z 3, wins over TestScene's own entry with z 9.
    EXPECT_EQ(scene->showLayerWithName("LayerB")->initialZOrder(), 3);
    // The description stays cached: removing the file changes nothing.
    std::remove(f.bundle.file("menu.menudata").c_str());
    // A new layer reads the cached description, so it gets z 3 although the file is gone.
    Ref<JournalLayer> again = makeRef<JournalLayer>();
    again->initFromDict("menu", "LayerB");
    EXPECT_EQ(again->initialZOrder(), 3);
    // One cache entry for the one file read.
    EXPECT_EQ(GameEngineMenuLayer::menuDescriptionCache().size(), 1u);
}

}  // namespace
