// Backgrounds and sprite nodes of scenes and menu layers, with real textures.
#include <gtest/gtest.h>

#include "../Graphics/GraphicsTestSupport.h"
#include "CCSprite.h"
#include "CCTransition.h"
#include "Clock.h"
#include "GameEngineController.h"
#include "GameEngineSceneDefault.h"
#include "GameEngineDevice.h"
#include "GameEngineSprite.h"
#include "SceneTestSupport.h"

namespace {

// Every image has its own size (bg 16x8, pad 32x16, node 4x4), so a background's content width
// tells which file was loaded.
class MenuLayerGLTest : public GraphicsGLTest {
protected:
    void SetUp() override {
        GraphicsGLTest::SetUp();
        ASSERT_TRUE(writeSolidPNG(bundle.file("bg.png"), 16, 8, 0, 0, 255, 255));
        ASSERT_TRUE(writeSolidPNG(bundle.file("pad.png"), 32, 16, 0, 255, 0, 255));
        ASSERT_TRUE(writeSolidPNG(bundle.file("node.png"), 4, 4, 255, 0, 0, 255));
    }
    // The menu description cache is cleared along with the rewrite; otherwise a description
    // already cached would stand in place of the new file.
    void writeMenu(const Value& sceneEntry) {
        writePlist("menu.menudata", SceneFixture::menuWithScenes(Value::array({sceneEntry})));
        GameEngineMenuLayer::menuDescriptionCache().clear();
    }
};

// Only bg.png lies in the bundle, so the "art/bg-hd.png" case shows a background only because the
// folder and the "-hd" marker are dropped in the lookup. A missing key, an empty text, a number or
// a missing file give no background.
TEST_F(MenuLayerGLTest, SceneBackgroundDropsTheMarkerAndFolders) {
    struct Case {
        const char* what;
        Value image;  // null: no key
        bool shown;
    };
    const Case cases[] = {
        {"no key", Value(), false},
        {"empty", Value(""), false},
        {"not a text", Value(5), false},
        {"marker, folder and extension", Value("art/bg-hd.png"), true},
        {"missing image", Value("nothing.png"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new fixture, and that fixture points the bundle folder at its own
        // directory; the next line points it back at the folder holding the images.
        SceneFixture f;
        AppPaths::setBundleDirectory(bundle.path());
        Value entry = SceneFixture::sceneEntry("TestScene", Value::array());
        if (!c.image.isNull()) entry.set("backgroundImage", c.image);
        writeMenu(entry);
        Ref<GameEngineScene> scene = f.makeScene();
        // The ASSERT stops the loop at the first case whose presence is wrong, so the checks below
        // only see shown backgrounds.
        ASSERT_EQ(scene->backgroundImage() != nullptr, c.shown);
        if (!c.shown) continue;
        CCSprite* bg = scene->backgroundImage();
        EXPECT_EQ(bg->parent(), scene.get());
        EXPECT_EQ(bg->zOrder(), 0);
        // A scene's background sits at z 0, centred on the logical screen, and is scaled by the
        // device's background factor.
        EXPECT_EQ(bg->position().x, GameEngineDevice::Instance()->logicalScreenCenter().x);
        EXPECT_EQ(bg->position().y, GameEngineDevice::Instance()->logicalScreenCenter().y);
        EXPECT_FLOAT_EQ(bg->scale(), GameEngineDevice::Instance()->backgroundImageScaleFactor());
    }
}

// On the iPad the "IPad" key wins and its image keeps scale 1. Without it, the iPhone image is
// used with the device factor. On the iPhone 4 the iPad key is ignored. An editor-only layer gets
// no background, though its nodes are still made.
TEST_F(MenuLayerGLTest, LayerBackgroundFollowsTheDevice) {
    struct Case {
        const char* device;
        bool padKey;
        bool editorOnly;
        const char* expectImage;  // nullptr: none
        bool deviceScale;         // the background scale factor, else 1
    };
    const Case cases[] = {
        {"ipad", false, false, "bg", true},
        {"ipad", true, false, "pad", false},
        {"iphone4", true, false, "bg", true},
        {"ipad", true, true, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.padKey ? " with pad key" : "") + (c.editorOnly ? " editor only" : ""));
        // The device is restarted before the fixture is made, so the scene reads the device's own
        // scale factor and keys.
        restartOn(c.device);
        SceneFixture f;
        AppPaths::setBundleDirectory(bundle.path());
        Value layer = SceneFixture::layerEntry("LayerA", 2);
        // The iPhone key names "bg-hd.png", which resolves to the bundle's bg.png.
        layer.set("backgroundImageIPhone", "bg-hd.png");
        if (c.padKey) layer.set("backgroundImageIPad", "menus/pad.png");
        if (c.editorOnly) layer.set("editorOnly", 1);
        layer.set("children", Value::array({Value::dictionary({{"Name", "spNode"}, {"Type", "Sprite"},
                                                               {"imageIPhone", "node.png"}, {"opacity", 255}})}));
        writeMenu(SceneFixture::sceneEntry("TestScene", Value::array({layer})));
        Ref<GameEngineScene> scene = f.makeScene();
        GameEngineMenuLayer* made = scene->showLayerWithName("LayerA");
        ASSERT_TRUE(made);
        EXPECT_EQ(made->nodeSprites().size(), 1u) << "nodes are made in every case";
        CCSprite* bg = made->backgroundImage();
        if (!c.expectImage) {
            EXPECT_EQ(bg, nullptr);
            continue;
        }
        ASSERT_TRUE(bg);
        float scale = c.deviceScale ? GameEngineDevice::Instance()->backgroundImageScaleFactor() : 1.0f;
        EXPECT_FLOAT_EQ(bg->scale(), scale);
        // 32 is pad.png's width and 16 is bg.png's, so this tells which image the layer picked.
        EXPECT_EQ(bg->contentSize().width, std::string(c.expectImage) == "pad" ? 32 : 16);
        // The background is placed at half its content height, for example y 4 for the 16x8
        // bg.png.
        EXPECT_EQ(bg->position().y, bg->contentSize().height / 2);
    }
}

// Showing a layer puts its sprite nodes back at their described position and scale and makes them
// visible, whatever was done to them since.
TEST_F(MenuLayerGLTest, ShowPutsSpriteNodesBackAndShowsThem) {
    SceneFixture f;
    AppPaths::setBundleDirectory(bundle.path());
    Value layer = SceneFixture::layerEntry("LayerA", 0);
    // On the 4-inch phone only the 4-inch pair counts: this node sits at (0, 0).
    layer.set("children",
              Value::array({Value::dictionary({{"Name", "spA"}, {"Type", "Sprite"}, {"imageIPhone", "node.png"},
                                               {"positionIPhone5.x", 30}, {"positionIPhone5.y", 40}, {"scale", 2.0}}),
                            Value::dictionary({{"Name", "spB"}, {"Type", "Sprite"}, {"imageIPhone", "node.png"},
                                               {"positionIPhone.x", 30}, {"positionIPhone.y", 40}}),
                            Value::dictionary({{"Name", "spNone"}, {"Type", "Sprite"}}),
                            Value::dictionary({{"Name", "spOther"}, {"Type", "sprite"}, {"imageIPhone", "node.png"}})}));
    writeMenu(SceneFixture::sceneEntry("TestScene", Value::array({layer})));
    Ref<GameEngineScene> scene = f.makeScene();
    GameEngineMenuLayer* made = scene->preLoadLayerWithName("LayerA");
    // spNone has no image and spOther's type "sprite" is lower case, so neither makes a node,
    // leaving spA and spB.
    ASSERT_EQ(made->nodes().size(), 2u) << "no image or an unknown type makes no node";
    CCNode* a = made->getNodeWithName("spA");
    CCNode* b = made->getNodeWithName("spB");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(made->getNodeWithName("spNone"), nullptr);
    // A preloaded layer's nodes stay hidden until the layer is shown.
    EXPECT_FALSE(a->visible());

    // A's position and scale are changed here so that the show must visibly restore (30, 40) and
    // scale 2.
    a->setPosition(CGPoint{1, 1});
    a->setScale(5);
    scene->showLayerWithName("LayerA");
    EXPECT_TRUE(a->visible());
    EXPECT_EQ(a->position().x, 30);
    EXPECT_EQ(a->position().y, 40);
    EXPECT_FLOAT_EQ(a->scale(), 2.0f);
    // spB gives only the plain "IPhone" position, which the 4-inch phone ignores, so it keeps (0,
    // 0).
    EXPECT_EQ(b->position().x, 0);
    EXPECT_EQ(b->position().y, 0);

    scene->hideLayerWithName("LayerA");
    EXPECT_TRUE(a->visible()) << "hiding the layer leaves its nodes' own visibility";
}

TEST_F(MenuLayerGLTest, FirstSceneComesThroughTheSplashLaterOnesFadeForASecond) {
    SceneFixture f;
    AppPaths::setBundleDirectory(bundle.path());
    // A second scene class gives the controller a later scene to switch to.
    ClassRegistry::registerClass<GameEngineScene>("OtherScene");
    writeMenu(SceneFixture::sceneEntry("TestScene", Value::array()));
    // With a manual clock each frame below advances time by exactly 1/60 s.
    Clock::setManual();
    CCDirector* director = CCDirector::sharedDirector();
    GameEngineController* controller = GameEngineController::Instance();

    // The first showScene runs a GameEngineSceneDefault splash whose runScene is the named scene,
    // not the scene itself.
    controller->showScene("TestScene", true);  // the first frame is drawn at once
    auto* splash = dynamic_cast<GameEngineSceneDefault*>(director->runningScene());
    ASSERT_TRUE(splash) << "the first scene comes through the splash";
    GameEngineScene* scene = controller->getSceneWithName("TestScene", false);
    ASSERT_TRUE(scene);
    EXPECT_EQ(splash->runScene(), scene);
    // At most 40 frames of 1/60 s, about 0.67 s, which covers the 0.4 s fade (24 frames) with room
    // to spare.
    for (int frame = 0; frame < 40 && director->runningScene() != scene; ++frame) {
        Clock::advance(1.0 / 60);
        director->drawScene();
    }
    ASSERT_EQ(director->runningScene(), scene) << "after the 0.4 s fade";
    EXPECT_EQ(GameEngineScene::currentScene(), scene);

    // A later scene comes in through a CCTransitionFade of 1.0 s; one drawn frame is enough for
    // the fade to become the running scene.
    controller->showScene("OtherScene", true);
    Clock::advance(1.0 / 60);
    director->drawScene();
    auto* fade = dynamic_cast<CCTransitionFade*>(director->runningScene());
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->duration(), 1.0);
    // The controller now holds both the first and the second scene.
    EXPECT_EQ(controller->scenes().size(), 2u);
    // The director is ended so that no running scene outlasts this test.
    director->end();
}

}  // namespace
