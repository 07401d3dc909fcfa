#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <functional>
#include <string>
#include <vector>

#include "CCDirectorDisplayLink.h"
#include "CCDisplayLink.h"
#include "CCLayer.h"
#include "CCCamera.h"
#include "CCTransition.h"
#include "Clock.h"
#include "SceneTestSupport.h"
#include "Singletons.h"
#include "TextureTestSupport.h"
#include "ccTypes.h"

namespace {

Journal journal;

// A scene that also notes when it is drawn.
class TracingScene : public RecordingScene {
public:
    using RecordingScene::RecordingScene;
    static Ref<TracingScene> named(const std::string& name) {
        Ref<TracingScene> s(new TracingScene(name, &journal));
        s->init();
        return s;
    }
    void visit() override {
        visits.push_back(name);
        RecordingScene::visit();
    }
    static inline std::vector<std::string> visits;
};

// A one-touch-at-a-time layer that notes the touches that reach it.
class TouchLayer : public CCLayer {
public:
    static Ref<TouchLayer> make() {
        Ref<TouchLayer> layer(new TouchLayer());
        layer->init();
        layer->setTouchMode(1);
        layer->setTouchEnabled(true);
        return layer;
    }
    bool ccTouchBegan(CCTouch*, CCEvent*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

// The director with a 64 x 48 offscreen GL view and a hand-driven clock.
class TransitionTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        journal.clear();
        TracingScene::visits.clear();
        Clock::setManual(500.0);
        director()->setView(view);
        director()->set2DProjection();
    }
    CCDirector* director() { return CCDirector::sharedDirector(); }

    // One display-link frame, dt seconds after the last one.
    void frame(double dt) {
        Clock::advance(dt);
        CCDisplayLink::active()->fire(Clock::now());
    }
    // Runs `out` as the director's scene and starts the frame loop.
    void start(CCScene* out) {
        director()->runWithScene(out);
        director()->startAnimation();
        frame(0);
        ASSERT_EQ(director()->runningScene(), out);
    }
    // Frames of dt until `scene` runs; how many it took, or -1 after `limit`.
    int framesUntilRunning(CCScene* scene, double dt, int limit = 40) {
        for (int i = 1; i <= limit; ++i) {
            frame(dt);
            if (director()->runningScene() == scene) return i;
        }
        return -1;
    }
    bool touchReaches(TouchLayer* layer) {
        int before = layer->touches;
        Ref<CCTouch> touch = makeRef<CCTouch>(touchId++, CGPointMake(10, 10));
        dispatcher()->touchesBegan({touch.get()}, event);
        dispatcher()->touchesEnded({touch.get()}, event);
        return layer->touches > before;
    }

    Ref<CCEvent> event = makeRef<CCEvent>();
    intptr_t touchId = 1;
};

void expectReset(CCScene* scene, const char* which) {
    SCOPED_TRACE(which);
    EXPECT_TRUE(scene->visible());
    EXPECT_EQ(scene->position(), CGPointZero);
    EXPECT_EQ(scene->scale(), 1.0f);
    EXPECT_EQ(scene->rotation(), 0.0f);
    EXPECT_FALSE(scene->camera()->dirty());
}

TEST_F(TransitionTest, BadScenesFailTheirAssertions) {
    Ref<CCScene> running = CCScene::node();
    start(running);
    EXPECT_EQ(assertionMessage([] { CCTransitionFade::transitionWithDuration(1, nullptr, ccWHITE); }),
              "Argument scene must be non-nil");
    EXPECT_EQ(assertionMessage([&] { CCTransitionSlideInL::transitionWithDuration(1, running); }),
              "Incoming scene must be different from the outgoing scene");
}

// The fade through white over 1 s, stepped by 1/8 s. The first step of the
// fade's actions shows time 0, so the row's time is the fade's elapsed time.
struct FadeRow {
    double elapsed;
    int opacity;
    bool inVisible;
};

TEST_F(TransitionTest, FadeThroughWhiteRunsThroughTheColourAndHandsOver) {
    Ref<TracingScene> out = TracingScene::named("out"), in = TracingScene::named("in");
    Ref<TouchLayer> outLayer = TouchLayer::make(), inLayer = TouchLayer::make();
    out->addChild(outLayer);
    in->addChild(inLayer);
    start(out);
    ASSERT_TRUE(touchReaches(outLayer));

    Ref<CCTransitionFade> fade = CCTransitionFade::transitionWithDuration(1.0, in, ccWHITE);
    EXPECT_EQ(fade->color(), ccc4(255, 255, 255, 0));
    EXPECT_EQ(fade->outScene(), out.get());
    journal.clear();
    director()->replaceScene(fade);
    frame(0.125);  // the switch: the transition enters, its fade is added
    EXPECT_EQ(director()->runningScene(), fade.get());
    EXPECT_EQ(journal, (Journal{"out.onExitTransitionDidStart", "in.onEnter"}));
    auto* layer = dynamic_cast<CCLayerColor*>(fade->getChildByTag(kSceneFade));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->zOrder(), 2);
    EXPECT_EQ(layer->color(), ccWHITE);

    const FadeRow rows[] = {
        {0.0, 0, false},   {0.125, 63, false}, {0.25, 127, false}, {0.375, 191, false}, {0.5, 255, true},
        {0.625, 191, true}, {0.75, 127, true},  {0.875, 63, true},  {1.0, 0, true},
    };
    for (const FadeRow& row : rows) {
        SCOPED_TRACE(row.elapsed);
        frame(0.125);
        EXPECT_EQ(director()->runningScene(), fade.get());
        EXPECT_EQ(layer->opacity(), row.opacity);
        EXPECT_EQ(in->visible(), row.inVisible);
        EXPECT_EQ(out->visible(), !row.inVisible);
        EXPECT_FALSE(touchReaches(outLayer));
        EXPECT_FALSE(touchReaches(inLayer));
    }
    // The transition draws both scenes, the incoming one on top.
    TracingScene::visits.clear();
    fade->draw();
    EXPECT_EQ(TracingScene::visits, (std::vector<std::string>{"out", "in"}));

    int handOver = framesUntilRunning(in, 0.125, 3);
    EXPECT_TRUE(handOver == 1 || handOver == 2) << "the hand-over follows a frame or two later: " << handOver;
    EXPECT_EQ(journal, (Journal{"out.onExitTransitionDidStart", "in.onEnter", "out.onExit",
                                "in.onEnterTransitionDidFinish", "out.cleanup"}))
        << "the incoming scene is entered once; the replaced outgoing scene is cleaned up";
    EXPECT_EQ(director()->scenesStack().size(), 1u);
    EXPECT_EQ(director()->scenesStack().back().get(), in.get());
    EXPECT_EQ(fade->getChildByTag(kSceneFade), nullptr);
    EXPECT_EQ(fade->retainCount(), 1u) << "only the test holds the transition";
    expectReset(in, "in");
    expectReset(out, "out");
    EXPECT_TRUE(dispatcher()->dispatchEvents());
    EXPECT_TRUE(touchReaches(inLayer));
}

TEST_F(TransitionTest, PushedZeroDurationFadeTurnsTouchesOnAndKeepsTheOutgoingScene) {
    Ref<RecordingScene> out = RecordingScene::named("out", journal), in = RecordingScene::named("in", journal);
    start(out);
    dispatcher()->setDispatchEvents(false);
    journal.clear();
    director()->pushScene(CCTransitionFade::transitionWithDuration(0, in));
    frame(0.1);  // switch
    frame(0.1);  // first step: time 0
    EXPECT_FALSE(in->visible());
    frame(0.1);  // second step: the whole sequence and finish
    EXPECT_TRUE(in->visible());
    EXPECT_GE(framesUntilRunning(in, 0.1, 3), 1);
    EXPECT_EQ(journal, (Journal{"out.onExitTransitionDidStart", "in.onEnter", "out.onExit",
                                "in.onEnterTransitionDidFinish"}))
        << "a pushed transition leaves the outgoing scene uncleaned";
    EXPECT_TRUE(dispatcher()->dispatchEvents()) << "on after the transition even though it was off before";
    ASSERT_EQ(director()->scenesStack().size(), 2u);
    EXPECT_EQ(director()->scenesStack().front().get(), out.get());
}

TEST_F(TransitionTest, MidFadeThroughWhiteIsWhiteOnScreen) {
    Ref<CCScene> out = CCScene::node(), in = CCScene::node();
    out->addChild(CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255)));
    in->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 255, 255)));
    start(out);
    Ref<CCTransitionFade> fade = CCTransitionFade::transitionWithDuration(1.0, in, ccWHITE);
    director()->replaceScene(fade);
    frame(0.125);
    frame(0.125);  // time 0
    auto pixelAfter = [&](double dt) {
        frame(dt);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        fade->visit();
        std::vector<uint8_t> px(4);
        glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    std::vector<uint8_t> quarter = pixelAfter(0.25);
    EXPECT_NEAR(quarter[0], 255, 2);
    // Half white over red; the view stores 5 or 6 bits per channel.
    EXPECT_NEAR(quarter[1], 127, 6);
    EXPECT_NEAR(quarter[2], 127, 6);
    std::vector<uint8_t> mid = pixelAfter(0.25);
    for (int c = 0; c < 3; ++c) EXPECT_GE(mid[c], 248) << "channel " << c;
    EXPECT_GE(framesUntilRunning(in, 0.25), 1);
}

// Every transition of the family, run to its end by the director.
struct FamilyRow {
    const char* name;
    std::function<Ref<CCTransitionScene>(double, CCScene*)> make;
    bool inOnTop;
    CGPoint inStart;
    float inStartScale;
    bool slides;  // both scenes move together, the incoming one a window less half a point behind
};

template <class T>
std::function<Ref<CCTransitionScene>(double, CCScene*)> factory() {
    return [](double d, CCScene* s) -> Ref<CCTransitionScene> { return T::transitionWithDuration(d, s); };
}

template <class T>
std::function<Ref<CCTransitionScene>(double, CCScene*)> oriented(int32_t orientation) {
    return [orientation](double d, CCScene* s) -> Ref<CCTransitionScene> {
        return T::transitionWithDuration(d, s, orientation);
    };
}

TEST_F(TransitionTest, FamilyPlacesItsScenesAnimatesAndHandsOverReset) {
    const FamilyRow rows[] = {
        {"RotoZoom", factory<CCTransitionRotoZoom>(), true, CGPointZero, 0.001f, false},
        {"JumpZoom", factory<CCTransitionJumpZoom>(), true, CGPointMake(64, 0), 0.5f, false},
        {"MoveInL", factory<CCTransitionMoveInL>(), true, CGPointMake(-64, 0), 1, false},
        {"MoveInR", factory<CCTransitionMoveInR>(), true, CGPointMake(64, 0), 1, false},
        {"MoveInT", factory<CCTransitionMoveInT>(), true, CGPointMake(0, 48), 1, false},
        {"MoveInB", factory<CCTransitionMoveInB>(), true, CGPointMake(0, -48), 1, false},
        {"SlideInL", factory<CCTransitionSlideInL>(), false, CGPointMake(-63.5, 0), 1, true},
        {"SlideInR", factory<CCTransitionSlideInR>(), true, CGPointMake(63.5, 0), 1, true},
        {"SlideInT", factory<CCTransitionSlideInT>(), false, CGPointMake(0, 47.5), 1, true},
        {"SlideInB", factory<CCTransitionSlideInB>(), true, CGPointMake(0, -47.5), 1, true},
        {"ShrinkGrow", factory<CCTransitionShrinkGrow>(), true, CGPointZero, 0.001f, false},
        {"CrossFade", factory<CCTransitionCrossFade>(), true, CGPointZero, 1, false},
        {"FlipX", oriented<CCTransitionFlipX>(1), true, CGPointZero, 1, false},
        {"FlipY", oriented<CCTransitionFlipY>(0), true, CGPointZero, 1, false},
        {"FlipAngular", oriented<CCTransitionFlipAngular>(1), true, CGPointZero, 1, false},
        {"ZoomFlipX", oriented<CCTransitionZoomFlipX>(0), true, CGPointZero, 0.5f, false},
        {"ZoomFlipY", oriented<CCTransitionZoomFlipY>(1), true, CGPointZero, 0.5f, false},
        {"ZoomFlipAngular", oriented<CCTransitionZoomFlipAngular>(0), true, CGPointZero, 0.5f, false},
    };
    for (const FamilyRow& row : rows) {
        SCOPED_TRACE(row.name);
        Singletons::resetAll();
        Clock::setManual(500.0);
        director()->setView(view);
        director()->set2DProjection();
        Ref<TracingScene> out = TracingScene::named("out"), in = TracingScene::named("in");
        start(out);
        journal.clear();
        Ref<CCTransitionScene> transition = row.make(1.0, in);
        EXPECT_EQ(transition->inSceneOnTop(), row.inOnTop);
        director()->replaceScene(transition);
        frame(0.125);
        EXPECT_EQ(in->position(), row.inStart);
        EXPECT_FLOAT_EQ(in->scale(), row.inStartScale);
        EXPECT_FALSE(dispatcher()->dispatchEvents());

        TracingScene::visits.clear();
        transition->draw();
        std::vector<std::string> drawn = {"out", "in"};
        if (!row.inOnTop) drawn = {"in", "out"};
        if (row.name == std::string("CrossFade")) drawn.clear();  // only the snapshots are shown
        // The flips hide the incoming scene until the outgoing one has turned away.
        if (std::string(row.name).find("Flip") != std::string::npos) {
            EXPECT_FALSE(in->visible());
        }
        EXPECT_EQ(TracingScene::visits, drawn);

        frame(0.125);  // time 0
        frame(0.5);    // halfway
        if (row.slides) {
            EXPECT_NE(out->position(), CGPointZero);
            EXPECT_NEAR(in->position().x - out->position().x, row.inStart.x, 1e-4);
            EXPECT_NEAR(in->position().y - out->position().y, row.inStart.y, 1e-4);
        }
        EXPECT_EQ(director()->runningScene(), transition.get());
        int handOver = framesUntilRunning(in, 0.125, 8);
        // finish runs at the fourth frame (1 s); the hand-over on a following tick.
        EXPECT_TRUE(handOver == 5 || handOver == 6) << handOver;
        EXPECT_EQ(journal, (Journal{"out.onExitTransitionDidStart", "in.onEnter", "out.onExit",
                                    "in.onEnterTransitionDidFinish", "out.cleanup"}));
        expectReset(in, "in");
        expectReset(out, "out");
        EXPECT_TRUE(dispatcher()->dispatchEvents());
        EXPECT_EQ(transition->retainCount(), 1u);
    }
}

TEST_F(TransitionTest, OrientedTransitionKeepsItsOrientation) {
    Ref<CCScene> out = CCScene::node(), in = CCScene::node();
    start(out);
    Ref<CCTransitionSceneOriented> t = CCTransitionSceneOriented::transitionWithDuration(0.5, in, 1);
    EXPECT_EQ(t->orientation(), 1);
    EXPECT_EQ(t->duration(), 0.5);
    EXPECT_TRUE(t->inSceneOnTop());
}

}  // namespace
