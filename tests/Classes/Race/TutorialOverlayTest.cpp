// The game scene's control tutorial: where the images go in each control
// mode, that a second showing changes nothing, and how it fades out.
#include <gtest/gtest.h>

#include "AppPaths.h"
#include "CCDirector.h"
#include "CCActionManager.h"
#include "CCFileUtils.h"
#include "CCGLView.h"
#include "CCImage.h"
#include "FileIO.h"
#include "GameEngineDevice.h"
#include "GameEngineGameController.h"
#include "GameEngineStorage.h"
#include "ScGame.h"
#include "TestSupport.h"

namespace {

// A real 64 by 48 GL view lets sprites be created. The bundle holds generated images of known
// sizes, so every expected position can be worked out, and the scene runs under the director so
// fades advance.
class TutorialOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = CCGLView::viewWithFrame(CGRect{{0, 0}, {64, 48}});
        ASSERT_TRUE(view) << "no GLES 2.0 context";
        AppPaths::setDocumentsDirectory(docs.path());
        AppPaths::setBundleDirectory(bundle.path());
        // Cached file lookups are cleared after the bundle directory changes, so the images are
        // looked up in this test's bundle.
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
        // Each image a plain block of its own size.
        struct Image {
            const char* name;
            uint32_t w, h;
        };
        // Every image has its own size, so each expected position can be traced to the dimensions
        // of one image.
        for (const Image& i : {Image{"tutorialTilt.png", 120, 40}, Image{"tutorialBrake.png", 60, 50},
                               Image{"tutorialAccel.png", 70, 54}, Image{"tutorialLeanBrake.png", 140, 160},
                               Image{"tutorialLeanAccel.png", 140, 80}, Image{"tutorialLeanFore.png", 120, 140},
                               Image{"tutorialLeanBack.png", 80, 140}}) {
            Ref<CCImage> image =
                CCImage::imageWithPixels(i.w, i.h, std::vector<uint8_t>(size_t(i.w) * i.h * 4, 255), true);
            writeBytes(bundle.file(i.name), *image->pngRepresentation());
        }
        scene = makeRef<ScGame>();
        scene->initFromDict("menu", "ScGame");
        // Running, so the overlay's fades advance.
        CCDirector::sharedDirector()->pushScene(scene.get());
        CCDirector::sharedDirector()->setNextScene();
        W = GameEngineDevice::Instance()->logicalScreenSize().width;
        H = GameEngineDevice::Instance()->logicalScreenSize().height;
    }

    void TearDown() override { CCDirector::sharedDirector()->end(); }

    // Advances only the action manager in 0.05-second steps until the given time has passed, which
    // is enough to drive the fades.
    void runActions(double seconds) {
        CCActionManager* actions = CCDirector::sharedDirector()->actionManager();
        for (double t = 0; t < seconds; t += 0.05) actions->update(0.05);
    }

    // A failed ASSERT here returns only from this helper; the calling test goes on.
    static void expectAt(const CCSprite* s, double x, double y, const char* what) {
        ASSERT_TRUE(s) << what;
        EXPECT_DOUBLE_EQ(s->position().x, x) << what;
        EXPECT_DOUBLE_EQ(s->position().y, y) << what;
    }

    Ref<CCGLView> view;
    TempDir docs, bundle;
    Ref<ScGame> scene;
    double W = 0, H = 0;
};

TEST_F(TutorialOverlayTest, TiltModeShowsThreeImagesOnceAndFadesAway) {
    scene->showTutorial();
    ASSERT_TRUE(scene->tutorialShowing());
    // These numbers are half of the 70 by 54 image plus a 10-point margin: 35 + 10 = 45 and 27 +
    // 10 = 37.
    expectAt(scene->spBrake(), 70 / 2 + 10, 54 / 2 + 10, "brake");
    expectAt(scene->spAccel(), W - 35 - 10, 27 + 10, "accel");
    // Centred across the screen; 20 is half the tilt image's 40-point height, and the image sits
    // 50 below the top edge.
    expectAt(scene->spTilt(), W / 2, H - 20 - 50, "tilt");
    for (CCSprite* s : {scene->spTilt(), scene->spBrake(), scene->spAccel()}) {
        EXPECT_EQ(s->parent(), scene.get());
        EXPECT_EQ(s->zOrder(), 100);
        EXPECT_TRUE(!s->children() || s->children()->count() == 0) << "no controller: no button hints";
    }
    // The touch-area images are not added in tilt mode.
    EXPECT_EQ(scene->spLeanAccel()->parent(), nullptr);
    const size_t children = scene->children()->count();
    // The tilt image is moved by hand first, so a second showing that placed it again, or added
    // more children, would show.
    scene->spTilt()->setPosition(CGPoint{1, 1});
    scene->showTutorial();
    EXPECT_EQ(scene->children()->count(), children);
    EXPECT_DOUBLE_EQ(scene->spTilt()->position().x, 1) << "a second showing changes nothing";

    scene->fadeOutTutorial();
    // Fading out leaves the tutorial showing until the fade has run; after 0.6 seconds the images
    // are removed.
    EXPECT_TRUE(scene->tutorialShowing());
    runActions(0.6);
    EXPECT_FALSE(scene->tutorialShowing());
    EXPECT_EQ(scene->spTilt()->parent(), nullptr);
    EXPECT_EQ(scene->spAccel()->parent(), nullptr);
}

TEST_F(TutorialOverlayTest, TouchAreaModeStaysFaintlyMarkedWithoutAController) {
    // The "Lean" value must be stored before showTutorial, which picks the touch-area layout from
    // it.
    GameEngineStorage::Instance()->setValueForKeyBoolValue("Lean", true);
    scene->showTutorial();
    ASSERT_EQ(scene->controlLean(), 1);
    expectAt(scene->spLeanAccel(), W - 70 - 10, 40 + 10, "accel");
    expectAt(scene->spLeanBrake(), W - 70 - 10, 80 + 80 + 20, "brake");
    expectAt(scene->spLeanBack(), 40 + 10, 70 + 10, "back");
    // 1.5 times the fore image's 120-point width, plus 20: 200.
    expectAt(scene->spLeanFore(), 1.5 * 120 + 20, 70 + 10, "fore");
    EXPECT_EQ(scene->spTilt()->parent(), nullptr);
    runActions(0.4);
    scene->fadeOutTutorial();
    runActions(0.6);
    // Without a controller the fade stops at opacity 100, and the tutorial counts as still
    // showing.
    EXPECT_TRUE(scene->tutorialShowing());
    for (CCSprite* s : {scene->spLeanAccel(), scene->spLeanBrake(), scene->spLeanBack(), scene->spLeanFore()})
        EXPECT_EQ(s->opacity(), 100);

    // Hidden on pause and back, then taken away.
    scene->tutorialVisability(false);
    EXPECT_FALSE(scene->spLeanFore()->visible());
    scene->tutorialVisability(true);
    scene->hideTutorial();
    EXPECT_FALSE(scene->tutorialShowing());
    EXPECT_EQ(scene->spLeanFore()->parent(), nullptr);
}

TEST_F(TutorialOverlayTest, WithAControllerTheTouchAreasFadeOutCompletely) {
    GameEngineStorage::Instance()->setValueForKeyBoolValue("Lean", true);
    // Controller 3 is disconnected at the end of the test, so the connection state of the shared
    // controller does not reach other tests.
    GameEngineGameController::Instance()->gameControllerDidConnect(3);
    scene->showTutorial();
    runActions(0.4);
    scene->fadeOutTutorial();
    runActions(0.6);
    for (CCSprite* s : {scene->spLeanAccel(), scene->spLeanBrake(), scene->spLeanBack(), scene->spLeanFore()})
        EXPECT_EQ(s->opacity(), 0);
    GameEngineGameController::Instance()->gameControllerDidDisconnect(3);
}

TEST_F(TutorialOverlayTest, NoBackgroundIsMadeWhileHidden) {
    // Passing false builds no background and leaves no previous background behind.
    scene->resetBackground(false);
    EXPECT_EQ(scene->background(), nullptr);
    EXPECT_TRUE(scene->prevBackground().empty());
}

}  // namespace
