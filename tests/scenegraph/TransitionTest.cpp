/*
 * Drives scene transitions through the real director on a small offscreen GL view with a manual
 * clock. Each test starts an outgoing scene, replaces or pushes it with a transition, fires
 * display-link frames of chosen lengths, and checks lifecycle journals, node state, touch dispatch
 * and read-back pixels. The first frame after replaceScene performs the switch, the next runs the
 * transition's actions at time 0, and later frames advance its elapsed time. Table-driven tests
 * rebuild the singletons for each transition class and check where scenes start, which one is
 * drawn on top, and which grid or progress node animates. They also check that both scenes come
 * back reset, with touch dispatch on and the transition released.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CCDirectorDisplayLink.h"
#include "CCDisplayLink.h"
#include "CCGrid.h"
#include "CCLayer.h"
#include "CCCamera.h"
#include "CCProgressTimer.h"
#include "CCSprite.h"
#include "CCTransition.h"
#include "CCTransitionPageTurn.h"
#include "CCTransitionProgress.h"
#include "Clock.h"
#include "SceneTestSupport.h"
#include "Singletons.h"
#include "TextureTestSupport.h"
#include "ccTypes.h"

namespace {

// Collects lifecycle entries from the recording scenes; it is cleared in SetUp and before each
// transition so that only the transition's callbacks are compared.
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
    // Static so that every scene appends to one list, which records draw order across scenes;
    // SetUp clears it.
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
        // Claims every touch, so the matching ended in touchReaches also goes to this layer.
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
        // A manual clock starting at 500 s makes each frame's time depend only on the dt passed to
        // frame.
        Clock::setManual(500.0);
        director()->setView(view);
        director()->set2DProjection();
    }
    CCDirector* director() { return CCDirector::sharedDirector(); }
    // A fresh director drawing into the view.
    void restart() {
        // The singletons are reset, so the director must be given the view and the 2D projection
        // again.
        Singletons::resetAll();
        Clock::setManual(500.0);
        director()->setView(view);
        director()->set2DProjection();
    }
    // The colour of one window pixel after drawing the transition alone.
    std::vector<uint8_t> pixelOf(CCNode* transition, int x, int y) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Visiting the transition directly draws its node tree without a director frame, so the
        // read-back shows only what the transition draws.
        transition->visit();
        std::vector<uint8_t> px(4);
        // glReadPixels counts y from the bottom of the framebuffer, so small y values read the
        // bottom of the scene.
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    // One display-link frame, dt seconds after the last one.
    void frame(double dt) {
        Clock::advance(dt);
        // Firing the active display link with the advanced time is what makes the director tick
        // its actions and draw.
        CCDisplayLink::active()->fire(Clock::now());
    }
    // Runs `out` as the director's scene and starts the frame loop.
    void start(CCScene* out) {
        director()->runWithScene(out);
        director()->startAnimation();
        // A zero-length frame lets the director take up its first scene before the assertion
        // checks it.
        frame(0);
        ASSERT_EQ(director()->runningScene(), out);
    }
    // Frames of dt until `scene` runs; how many it took, or -1 after `limit`.
    int framesUntilRunning(CCScene* scene, double dt, int limit = 40) {
        for (int i = 1; i <= limit; ++i) {
            frame(dt);
            // The count starts at 1, so 1 means the hand-over happened on the very next frame.
            if (director()->runningScene() == scene) return i;
        }
        return -1;
    }
    bool touchReaches(TouchLayer* layer) {
        int before = layer->touches;
        // A new id each time keeps earlier claims from affecting this touch.
        Ref<CCTouch> touch = makeRef<CCTouch>(touchId++, CGPointMake(10, 10));
        dispatcher()->touchesBegan({touch.get()}, event);
        dispatcher()->touchesEnded({touch.get()}, event);
        // The layer counts only began calls, so any increase means the touch reached it.
        return layer->touches > before;
    }

    Ref<CCEvent> event = makeRef<CCEvent>();
    intptr_t touchId = 1;
};

// Checks that the properties transitions change on a scene are back to their defaults: shown, at
// the origin, unscaled, unrotated, with a clean camera.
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
    // The checks compare the exact assertion message text, for a null incoming scene and for an
    // incoming scene that is already running.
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
    // The colour is stored with alpha 0; the fade layer's opacity is driven separately by its
    // actions.
    EXPECT_EQ(fade->color(), ccc4(255, 255, 255, 0));
    EXPECT_EQ(fade->outScene(), out.get());
    journal.clear();
    director()->replaceScene(fade);
    frame(0.125);  // the switch: the transition enters, its fade is added
    EXPECT_EQ(director()->runningScene(), fade.get());
    // The outgoing scene only hears that its exit transition started and the incoming scene is
    // entered; the outgoing scene's onExit waits for the hand-over.
    EXPECT_EQ(journal, (Journal{"out.onExitTransitionDidStart", "in.onEnter"}));
    auto* layer = dynamic_cast<CCLayerColor*>(fade->getChildByTag(kSceneFade));
    ASSERT_NE(layer, nullptr);
    // At z order 2 the colour layer covers both scenes.
    EXPECT_EQ(layer->zOrder(), 2);
    EXPECT_EQ(layer->color(), ccWHITE);

    // Opacity rises linearly to 255 at half the duration, where the scenes swap visibility, and
    // then falls back. For example, at 0.125 s the value is 255 * 0.125 / 0.5 = 63.75, which the
    // row expects as 63.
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
        // While the transition runs, touches reach neither scene's layer.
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
    // replaceScene leaves only the incoming scene on the stack.
    EXPECT_EQ(director()->scenesStack().size(), 1u);
    EXPECT_EQ(director()->scenesStack().back().get(), in.get());
    // The colour layer is removed from the transition at the end.
    EXPECT_EQ(fade->getChildByTag(kSceneFade), nullptr);
    EXPECT_EQ(fade->retainCount(), 1u) << "only the test holds the transition";
    expectReset(in, "in");
    expectReset(out, "out");
    // Touch dispatch is switched back on when the transition ends.
    EXPECT_TRUE(dispatcher()->dispatchEvents());
    EXPECT_TRUE(touchReaches(inLayer));
}

TEST_F(TransitionTest, PushedZeroDurationFadeTurnsTouchesOnAndKeepsTheOutgoingScene) {
    Ref<RecordingScene> out = RecordingScene::named("out", journal), in = RecordingScene::named("in", journal);
    start(out);
    // Switching dispatch off first shows that the transition ends by turning touches on, not by
    // restoring the previous setting.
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
    // pushScene keeps the outgoing scene under the incoming one on the stack.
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
    // Same steps as pixelOf at the window centre (32, 24), after one frame of dt.
    auto pixelAfter = [&](double dt) {
        frame(dt);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        fade->visit();
        std::vector<uint8_t> px(4);
        glReadPixels(32, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    // At an elapsed 0.25 s the white layer is at half opacity over red, so red stays 255 and green
    // and blue come out near 127.
    std::vector<uint8_t> quarter = pixelAfter(0.25);
    EXPECT_NEAR(quarter[0], 255, 2);
    // Half white over red; the view stores 5 or 6 bits per channel.
    EXPECT_NEAR(quarter[1], 127, 6);
    EXPECT_NEAR(quarter[2], 127, 6);
    std::vector<uint8_t> mid = pixelAfter(0.25);
    // At 0.5 s the layer is opaque white, so every colour channel is near 255.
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

// Adapts a class's two-argument transitionWithDuration to the signature shared by the table rows.
template <class T>
std::function<Ref<CCTransitionScene>(double, CCScene*)> factory() {
    return [](double d, CCScene* s) -> Ref<CCTransitionScene> { return T::transitionWithDuration(d, s); };
}

template <class T>
std::function<Ref<CCTransitionScene>(double, CCScene*)> oriented(int32_t orientation) {
    // The orientation is captured by value, so each row's factory keeps its own value.
    return [orientation](double d, CCScene* s) -> Ref<CCTransitionScene> {
        return T::transitionWithDuration(d, s, orientation);
    };
}

TEST_F(TransitionTest, FamilyPlacesItsScenesAnimatesAndHandsOverReset) {
    // Start positions are in points of the 64 x 48 window. MoveIn starts a full width or height
    // away, SlideIn starts half a point less (64 - 0.5 = 63.5), and the zoom transitions start
    // almost or half scaled down.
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
        // Each row gets fresh singletons and the view again, so no scene, action or touch state
        // carries over from the previous transition.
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
        // Touch dispatch stays off for as long as the transition runs.
        EXPECT_FALSE(dispatcher()->dispatchEvents());

        TracingScene::visits.clear();
        transition->draw();
        std::vector<std::string> drawn = {"out", "in"};
        // When the incoming scene goes under the outgoing one, it is drawn first.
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
            // Both sliding scenes move together, so the distance between them stays the start
            // offset.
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
        // Only the test's reference remains once the director has let go of the transition.
        EXPECT_EQ(transition->retainCount(), 1u);
    }
}

TEST_F(TransitionTest, OrientedTransitionKeepsItsOrientation) {
    Ref<CCScene> out = CCScene::node(), in = CCScene::node();
    start(out);
    // The base oriented transition keeps the given orientation and duration and puts the incoming
    // scene on top.
    Ref<CCTransitionSceneOriented> t = CCTransitionSceneOriented::transitionWithDuration(0.5, in, 1);
    EXPECT_EQ(t->orientation(), 1);
    EXPECT_EQ(t->duration(), 0.5);
    EXPECT_TRUE(t->inSceneOnTop());
}

// The tile, split, progress and page-turn transitions, run to their end by
// the director.
enum class GridOn { None, Out, In, Transition };

struct GridFamilyRow {
    const char* name;
    std::function<Ref<CCTransitionScene>(double, CCScene*)> make;
    bool inOnTop;
    GridOn gridOn;         // the node whose grid the transition animates
    CGSize gridSize;
    bool inVisibleAtStart;
    bool outVisibleMidway;
    bool progress;         // shows a snapshot through a progress node
};

std::function<Ref<CCTransitionScene>(double, CCScene*)> pageTurn(bool backwards) {
    return [backwards](double d, CCScene* s) -> Ref<CCTransitionScene> {
        return CCTransitionPageTurn::transitionWithDuration(d, s, backwards);
    };
}

TEST_F(TransitionTest, GridAndProgressTransitionsAnimateAndHandOverReset) {
    // The tile grid's 16 x 12 cells follow the window's 4:3 shape.
    const CGSize tiles = CGSizeMake(16, 12);  // 12 times the 4:3 aspect ratio
    const GridFamilyRow rows[] = {
        {"TurnOffTiles", factory<CCTransitionTurnOffTiles>(), false, GridOn::Out, tiles, true, true, false},
        {"SplitCols", factory<CCTransitionSplitCols>(), true, GridOn::Transition, CGSizeMake(3, 1), false, false,
         false},
        {"SplitRows", factory<CCTransitionSplitRows>(), true, GridOn::Transition, CGSizeMake(1, 3), false, false,
         false},
        {"FadeTR", factory<CCTransitionFadeTR>(), false, GridOn::Out, tiles, true, true, false},
        {"FadeBL", factory<CCTransitionFadeBL>(), false, GridOn::Out, tiles, true, true, false},
        {"FadeUp", factory<CCTransitionFadeUp>(), false, GridOn::Out, tiles, true, true, false},
        {"FadeDown", factory<CCTransitionFadeDown>(), false, GridOn::Out, tiles, true, true, false},
        {"ProgressRadialCCW", factory<CCTransitionProgressRadialCCW>(), false, GridOn::None, {}, true, false, true},
        {"ProgressRadialCW", factory<CCTransitionProgressRadialCW>(), false, GridOn::None, {}, true, false, true},
        {"ProgressHorizontal", factory<CCTransitionProgressHorizontal>(), false, GridOn::None, {}, true, false,
         true},
        {"ProgressVertical", factory<CCTransitionProgressVertical>(), false, GridOn::None, {}, true, false, true},
        {"ProgressInOut", factory<CCTransitionProgressInOut>(), false, GridOn::None, {}, true, true, true},
        {"ProgressOutIn", factory<CCTransitionProgressOutIn>(), false, GridOn::None, {}, true, false, true},
        {"PageTurn", pageTurn(false), false, GridOn::Out, CGSizeMake(16, 12), true, true, false},
        {"PageTurnBackwards", pageTurn(true), true, GridOn::In, CGSizeMake(16, 12), false, true, false},
    };
    for (const GridFamilyRow& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        Ref<TracingScene> out = TracingScene::named("out"), in = TracingScene::named("in");
        start(out);
        journal.clear();
        Ref<CCTransitionScene> transition = row.make(1.0, in);
        EXPECT_EQ(transition->inSceneOnTop(), row.inOnTop);
        director()->replaceScene(transition);
        frame(0.125);  // the switch
        EXPECT_EQ(in->visible(), row.inVisibleAtStart);
        EXPECT_FALSE(dispatcher()->dispatchEvents());
        TracingScene::visits.clear();
        transition->draw();
        const std::vector<std::string> drawn =
            row.inOnTop ? std::vector<std::string>{"out", "in"} : std::vector<std::string>{"in", "out"};
        EXPECT_EQ(TracingScene::visits, drawn);

        // The node expected to carry the animated grid; rows without a grid get null and skip the
        // grid checks.
        CCNode* gridNode = row.gridOn == GridOn::Out ? static_cast<CCNode*>(out.get())
                           : row.gridOn == GridOn::In ? static_cast<CCNode*>(in.get())
                           : row.gridOn == GridOn::Transition ? static_cast<CCNode*>(transition.get())
                                                              : nullptr;
        frame(0.125);  // time 0
        if (gridNode) {
            ASSERT_NE(gridNode->grid(), nullptr);
            EXPECT_TRUE(gridNode->grid()->active());
            EXPECT_EQ(gridNode->grid()->gridSize(), row.gridSize);
        }
        if (row.progress) {
            CCNode* node = transition->getChildByTag(kSceneProgress);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->zOrder(), 2);
        }
        if (row.gridOn == GridOn::In) {
            EXPECT_TRUE(in->visible()) << "shown on the first step";
        }
        frame(0.5);  // halfway
        EXPECT_TRUE(in->visible());
        // Halfway, only some transitions still show the outgoing scene, for example the tiles that
        // are not yet turned off.
        EXPECT_EQ(out->visible(), row.outVisibleMidway);
        EXPECT_EQ(director()->runningScene(), transition.get());

        int handOver = framesUntilRunning(in, 0.125, 8);
        EXPECT_TRUE(handOver == 5 || handOver == 6) << handOver;
        EXPECT_EQ(journal, (Journal{"out.onExitTransitionDidStart", "in.onEnter", "out.onExit",
                                    "in.onEnterTransitionDidFinish", "out.cleanup"}));
        expectReset(in, "in");
        expectReset(out, "out");
        if (gridNode) {
            EXPECT_FALSE(gridNode->grid()->active()) << "the grid is stopped at the end";
        }
        // Rows that never had a progress node also expect null here.
        EXPECT_EQ(transition->getChildByTag(kSceneProgress), nullptr);
        EXPECT_TRUE(dispatcher()->dispatchEvents());
        EXPECT_EQ(transition->retainCount(), 1u);
    }
}

// How each progress transition sets up the timer that shows its snapshot.
struct ProgressRow {
    const char* name;
    std::function<Ref<CCTransitionScene>(double, CCScene*)> make;
    CCProgressTimerType type;
    bool reverse;
    CGPoint midpoint;
    CGPoint barChangeRate;
    float from, to;
    bool snapshotsIn;
};

TEST_F(TransitionTest, ProgressTransitionsSetUpTheirTimers) {
    // The centre midpoint, and a change rate in both axes.
    const CGPoint centre = CGPointMake(0.5, 0.5), both = CGPointMake(1, 1);
    const ProgressRow rows[] = {
        {"RadialCCW", factory<CCTransitionProgressRadialCCW>(), kCCProgressTimerTypeRadial, false, centre, both, 100,
         0, false},
        {"RadialCW", factory<CCTransitionProgressRadialCW>(), kCCProgressTimerTypeRadial, true, centre, both, 100, 0,
         false},
        {"Horizontal", factory<CCTransitionProgressHorizontal>(), kCCProgressTimerTypeBar, false, CGPointMake(1, 0),
         CGPointMake(1, 0), 100, 0, false},
        {"Vertical", factory<CCTransitionProgressVertical>(), kCCProgressTimerTypeBar, false, CGPointMake(0, 0),
         CGPointMake(0, 1), 100, 0, false},
        {"InOut", factory<CCTransitionProgressInOut>(), kCCProgressTimerTypeBar, false, centre, both, 0, 100, true},
        {"OutIn", factory<CCTransitionProgressOutIn>(), kCCProgressTimerTypeBar, false, centre, both, 100, 0, false},
    };
    for (const ProgressRow& row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        Ref<CCScene> out = CCScene::node(), in = CCScene::node();
        start(out);
        Ref<CCTransitionScene> made = row.make(1.0, in);
        auto* transition = dynamic_cast<CCTransitionProgress*>(made.get());
        ASSERT_NE(transition, nullptr);
        director()->replaceScene(made);
        frame(0.125);  // the switch
        EXPECT_EQ(transition->from(), row.from);
        EXPECT_EQ(transition->to(), row.to);
        // Only InOut snapshots the incoming scene; the others snapshot the outgoing one, which is
        // then hidden behind its snapshot.
        EXPECT_EQ(transition->sceneToBeModified(), row.snapshotsIn ? in.get() : out.get());
        EXPECT_EQ(out->visible(), row.snapshotsIn) << "only the snapshot stands for a snapshotted outgoing scene";

        auto* timer = dynamic_cast<CCProgressTimer*>(transition->getChildByTag(kSceneProgress));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->type(), row.type);
        EXPECT_EQ(timer->reverseDirection(), row.reverse);
        EXPECT_EQ(timer->midpoint(), row.midpoint);
        EXPECT_EQ(timer->barChangeRate(), row.barChangeRate);
        EXPECT_EQ(timer->percentage(), row.from);
        // The timer sits at the centre of the 64 x 48 window.
        EXPECT_EQ(timer->position(), CGPointMake(32, 24));
        EXPECT_EQ(timer->anchorPoint(), CGPointMake(0.5, 0.5));
        // The vertical progress pixel test relies on this flip to see the snapshot the right way
        // up.
        EXPECT_TRUE(timer->sprite()->flipY());
        frame(0.125);  // time 0
        frame(0.25);
        // A quarter of the 1 s duration has elapsed, so the percentage has moved a quarter of the
        // way; for a row from 100 to 0 that is 100 + (0 - 100) / 4 = 75.
        EXPECT_FLOAT_EQ(timer->percentage(), row.from + (row.to - row.from) / 4);
        EXPECT_GE(framesUntilRunning(in, 0.25), 1);
    }
}

TEST_F(TransitionTest, ProgressBaseHasNoTimerOfItsOwn) {
    Ref<CCScene> out = CCScene::node(), in = CCScene::node();
    start(out);
    Ref<CCTransitionProgress> transition = CCTransitionProgress::transitionWithDuration(1, in);
    // The base class has no timer of its own, so calling the hook directly trips its assertion.
    EXPECT_EQ(assertionMessage([&] { transition->progressTimerNodeWithRenderTexture(nullptr); }),
              "override me - abstract class");
}

// The grid each tile transition and page turn lays over windows of other shapes.
TEST_F(TransitionTest, TileAndPageGridsFollowTheWindowShape) {
    struct Row {
        CGRect frame;
        CGSize tiles, page;
    };
    // Tiles keep 12 rows, and the columns follow the aspect ratio: 480 / 320 * 12 = 18 and 48 / 64
    // * 12 = 9. The page grid is 16 x 12 for a wider-than-tall window and 12 x 16 otherwise, the
    // square window included.
    const Row rows[] = {
        {CGRectMake(0, 0, 480, 320), CGSizeMake(18, 12), CGSizeMake(16, 12)},
        {CGRectMake(0, 0, 512, 384), CGSizeMake(16, 12), CGSizeMake(16, 12)},
        {CGRectMake(0, 0, 48, 64), CGSizeMake(9, 12), CGSizeMake(12, 16)},
        {CGRectMake(0, 0, 64, 64), CGSizeMake(12, 12), CGSizeMake(12, 16)},
    };
    for (const Row& row : rows) {
        // Width and height are packed into one trace value, e.g. 480320 for 480 x 320.
        SCOPED_TRACE(row.frame.size.width * 1000 + row.frame.size.height);
        // One view at a time.
        Singletons::resetAll();
        // The old view is released before the new one is made, so only one view exists at a time.
        view = nullptr;
        view = CCGLView::viewWithFrame(row.frame);
        ASSERT_TRUE(view);
        const std::pair<Ref<CCTransitionScene> (*)(CCScene*), CGSize> cases[] = {
            {[](CCScene* s) -> Ref<CCTransitionScene> { return CCTransitionTurnOffTiles::transitionWithDuration(1, s); },
             row.tiles},
            {[](CCScene* s) -> Ref<CCTransitionScene> { return CCTransitionFadeDown::transitionWithDuration(1, s); },
             row.tiles},
            {[](CCScene* s) -> Ref<CCTransitionScene> {
                 return CCTransitionPageTurn::transitionWithDuration(1, s, false);
             },
             row.page},
        };
        for (const auto& [make, size] : cases) {
            restart();
            Ref<CCScene> out = CCScene::node(), in = CCScene::node();
            start(out);
            // The grid is laid over the outgoing scene in each case, so its size is read from
            // there.
            director()->replaceScene(make(in));
            frame(0.25);  // the switch
            frame(0.25);  // time 0: the grid action starts
            ASSERT_NE(out->grid(), nullptr);
            EXPECT_EQ(out->grid()->gridSize(), size);
            EXPECT_GE(framesUntilRunning(in, 0.25), 1);
        }
    }
}

// Mid-way pixels: the outgoing scene is red below a green top half, the
// incoming scene blue.
class TransitionPixelTest : public TransitionTest {
protected:
    void SetUp() override {
        TransitionTest::SetUp();
        out = CCScene::node();
        in = CCScene::node();
        out->addChild(CCLayerColor::layerWithColor(ccc4(255, 0, 0, 255)));
        // A green layer 64 x 24 placed at y 24 covers the top half of the red background.
        Ref<CCLayerColor> top = CCLayerColor::layerWithColor(ccc4(0, 255, 0, 255), 64, 24);
        top->setPosition(CGPointMake(0, 24));
        out->addChild(top);
        in->addChild(CCLayerColor::layerWithColor(ccc4(0, 0, 255, 255)));
        start(out);
    }
    Ref<CCScene> out, in;
};

// Allows 8 levels per channel for the view's reduced colour depth.
bool isColour(const std::vector<uint8_t>& px, int r, int g, int b) {
    return std::abs(px[0] - r) <= 8 && std::abs(px[1] - g) <= 8 && std::abs(px[2] - b) <= 8;
}

TEST_F(TransitionPixelTest, FadeUpHasClearedTheLowerRowsHalfway) {
    Ref<CCTransitionFadeUp> transition = CCTransitionFadeUp::transitionWithDuration(1.0, in);
    director()->replaceScene(transition);
    frame(0.125);
    frame(0.125);  // time 0
    // y 40 lies in the green top half and y 2 in the red bottom row.
    EXPECT_TRUE(isColour(pixelOf(transition, 32, 40), 0, 255, 0));
    EXPECT_TRUE(isColour(pixelOf(transition, 32, 2), 255, 0, 0));
    frame(0.5);
    // Twelve rows of 4 points: the bottom rows are gone, the top half is whole.
    EXPECT_TRUE(isColour(pixelOf(transition, 32, 2), 0, 0, 255));
    EXPECT_TRUE(isColour(pixelOf(transition, 32, 40), 0, 255, 0));
    // The transition is run to its end so the director is not left mid-transition.
    EXPECT_GE(framesUntilRunning(in, 0.25), 1);
}

TEST_F(TransitionPixelTest, VerticalProgressShowsTheUprightLowerHalfOfTheSnapshotHalfway) {
    Ref<CCTransitionProgressVertical> transition = CCTransitionProgressVertical::transitionWithDuration(1.0, in);
    director()->replaceScene(transition);
    frame(0.125);
    frame(0.125);  // time 0
    EXPECT_TRUE(isColour(pixelOf(transition, 32, 40), 0, 255, 0));
    // Before the timer moves, the whole snapshot of the outgoing scene is shown.
    EXPECT_TRUE(isColour(pixelOf(transition, 32, 8), 255, 0, 0));
    frame(0.5);
    // The snapshot has shrunk to its lower half, the right way up, over the
    // live incoming scene.
    EXPECT_TRUE(isColour(pixelOf(transition, 32, 8), 255, 0, 0));
    EXPECT_TRUE(isColour(pixelOf(transition, 32, 40), 0, 0, 255));
    EXPECT_GE(framesUntilRunning(in, 0.25), 1);
}

TEST_F(TransitionPixelTest, CrossFadeSnapshotsFillTheWindowHalfway) {
    Ref<CCTransitionCrossFade> transition = CCTransitionCrossFade::transitionWithDuration(1.0, in);
    director()->replaceScene(transition);
    frame(0.125);
    frame(0.125);  // time 0
    frame(0.5);
    // Both snapshots are centred on the window: every quarter shows the
    // outgoing picture half faded over the incoming blue.
    const struct {
        int x, y;
        bool top;
    } quarters[] = {{16, 12, false}, {48, 12, false}, {16, 36, true}, {48, 36, true}};
    for (const auto& q : quarters) {
        std::vector<uint8_t> px = pixelOf(transition, q.x, q.y);
        SCOPED_TRACE(testing::Message() << "pixel " << q.x << "," << q.y);
        EXPECT_GT(px[2], 64) << "incoming snapshot";
        // Top quarters come from the green half and bottom quarters from the red half, so the
        // check reads the channel of that half and expects the other to stay low.
        EXPECT_GT(q.top ? px[1] : px[0], 32) << "outgoing snapshot";
        EXPECT_LT(q.top ? px[0] : px[1], 16);
    }
    EXPECT_GE(framesUntilRunning(in, 0.25), 1);
}

}  // namespace
