/*
 * Tests layers together with the shared touch dispatcher, accelerometer, scheduler and director.
 * It covers touch registration that follows the running state, touch mode and priority, the
 * accelerometer delegate, CCLayerMultiplex switching, the corner colours and drawing of colour and
 * gradient layers, layer sizes on a tablet profile, and a transition scene handing over to its
 * incoming scene. The tests move nodes into and out of the running state with enter and leave and
 * inspect registrations through dispatcher(). Because all this state lives in singletons, each
 * test leaves what it entered.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCAccelerometer.h"
#include "CCDirector.h"
#include "CCGLView.h"
#include "CCLayer.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "CCTouchDispatcher.h"
#include "CCTransition.h"
#include "DeviceProfile.h"
#include "SceneTestSupport.h"

namespace {

// A one-touch layer that runs a callback when a touch begins.
class TappableLayer : public CCLayer {
public:
    // init runs after construction, and the Ref takes ownership of the new object.
    static Ref<TappableLayer> create() {
        Ref<TappableLayer> layer(new TappableLayer());
        layer->init();
        return layer;
    }
    // Returning true claims the touch; onBegan is optional and is called only when set.
    bool ccTouchBegan(CCTouch*, CCEvent*) override {
        if (onBegan) onBegan();
        return true;
    }
    std::function<void()> onBegan;
};

// No setup of its own: the state these tests touch lives in the shared singletons.
class LayerTest : public ::testing::Test {};

TEST_F(LayerTest, TouchRegistrationFollowsTheRunningState) {
    Ref<CCLayer> layer = CCLayer::node();
    layer->setTouchEnabled(true);
    // Before the layer runs, enabling touches only records the flag; nothing is registered.
    EXPECT_EQ(dispatcher()->findHandler(layer), nullptr) << "not running: only the flag is stored";

    enter(layer);
    CCTouchHandler* handler = dispatcher()->findHandler(layer);
    ASSERT_NE(handler, nullptr);
    // Touch mode 0 gives a standard handler, which receives all touches at once.
    EXPECT_NE(dynamic_cast<CCStandardTouchHandler*>(handler), nullptr) << "touch mode 0: all at once";

    layer->setTouchPriority(0);
    // 0 is the current priority, so the existing handler object must stay; -4 then replaces the
    // registration.
    EXPECT_EQ(dispatcher()->findHandler(layer), handler) << "an unchanged priority does nothing";
    layer->setTouchPriority(-4);
    handler = dispatcher()->findHandler(layer);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->priority(), -4);

    layer->setTouchMode(5);
    // Mode 5 is stored as 1, and the layer gets a targeted handler that swallows touches and keeps
    // priority -4.
    EXPECT_EQ(layer->touchMode(), 1);
    auto* targeted = dynamic_cast<CCTargetedTouchHandler*>(dispatcher()->findHandler(layer));
    ASSERT_NE(targeted, nullptr);
    EXPECT_TRUE(targeted->swallowsTouches());
    EXPECT_EQ(targeted->priority(), -4);
    layer->setTouchMode(1);
    // Setting 1 now matches the stored mode, so the same handler stays.
    EXPECT_EQ(dispatcher()->findHandler(layer), targeted) << "5 was stored as 1";

    leave(layer);
    EXPECT_EQ(dispatcher()->findHandler(layer), nullptr);
    // Leaving removes the handler but keeps the enabled flag.
    EXPECT_TRUE(layer->isTouchEnabled());
}

// CCLayer itself does not override ccTouchBegan, so a one-touch layer that uses it trips an
// assertion during dispatch.
TEST_F(LayerTest, OneTouchLayerMustAnswerTouchBegan) {
    Ref<CCLayer> layer = CCLayer::node();
    layer->setTouchMode(1);
    layer->setTouchEnabled(true);
    enter(layer);
    Ref<CCTouch> touch = makeRef<CCTouch>(1, CGPointMake(1, 1));
    Ref<CCEvent> event = makeRef<CCEvent>();
    EXPECT_THROW(dispatcher()->touchesBegan({touch.get()}, event), AssertionError);
    // The assertion escapes touchesBegan, yet the dispatcher must not stay locked.
    EXPECT_FALSE(dispatcher()->isLocked()) << "the dispatcher still works after a failing delegate";
    leave(layer);
}

TEST_F(LayerTest, PriorityChangedInsideATouchCallbackKeepsTheOldRegistration) {
    Ref<TappableLayer> layer = TappableLayer::create();
    layer->setTouchMode(1);
    layer->setTouchEnabled(true);
    enter(layer);
    CCTouchHandler* before = dispatcher()->findHandler(layer);
    // The removal waits for the dispatch's end and the new addition only
    // cancels it.
    layer->onBegan = [&] { layer->setTouchPriority(-7); };
    Ref<CCTouch> touch = makeRef<CCTouch>(1, CGPointMake(1, 1));
    dispatcher()->touchesBegan({touch.get()}, makeRef<CCEvent>());
    CCTouchHandler* handler = dispatcher()->findHandler(layer);
    // After the dispatch the old handler object remains with priority 0, while the layer reports
    // -7; only one targeted handler exists, so there is no duplicate.
    EXPECT_EQ(handler, before);
    EXPECT_EQ(handler->priority(), 0);
    EXPECT_EQ(layer->touchPriority(), -7);
    EXPECT_EQ(dispatcher()->targetedHandlers().size(), 1u);
    leave(layer);
}

TEST_F(LayerTest, LeavingLayerGivesUpTheAccelerometerOnlyWhenItHoldsIt) {
    CCAccelerometer* accelerometer = CCAccelerometer::sharedAccelerometer();
    Ref<CCLayer> first = CCLayer::node(), second = CCLayer::node();
    first->setAccelerometerEnabled(true);
    second->setAccelerometerEnabled(true);
    // Enabling the accelerometer before the layer runs does not make it the delegate.
    EXPECT_EQ(accelerometer->delegate(), nullptr) << "taken only once the layer runs";

    first->onEnter();
    EXPECT_EQ(accelerometer->delegate(), nullptr) << "and its transition has finished";
    // Only the end of the enter transition makes the layer the delegate; onEnter alone does not.
    first->onEnterTransitionDidFinish();
    EXPECT_EQ(accelerometer->delegate(), first.get());
    enter(second);
    // A later layer takes the delegate over from the earlier one.
    EXPECT_EQ(accelerometer->delegate(), second.get());

    leave(first);
    // Leaving first does not clear the delegate, because first no longer holds it.
    EXPECT_EQ(accelerometer->delegate(), second.get()) << "the later layer keeps it";
    // The interval still goes to the shared accelerometer even though first is not its delegate.
    first->setAccelerometerInterval(0.25f);
    EXPECT_DOUBLE_EQ(accelerometer->updateInterval(), 0.25);
    leave(second);
    EXPECT_EQ(accelerometer->delegate(), nullptr);
}

// A tick target for the multiplex's layers.
class TickingLayer : public CCLayer {
public:
    static Ref<TickingLayer> create() {
        Ref<TickingLayer> layer(new TickingLayer());
        layer->init();
        return layer;
    }
    // The interval is ignored; only the number of calls is counted.
    void tick(double) { ++ticks; }
    int ticks = 0;
};

TEST_F(LayerTest, MultiplexShowsOneLayerAndRefusesReleasedOnes) {
    Ref<TickingLayer> a = TickingLayer::create(), b = TickingLayer::create(), c = TickingLayer::create();
    Ref<CCLayerMultiplex> multiplex = CCLayerMultiplex::layerWithLayers({a, b, c});
    enter(multiplex);
    // The first layer in the list is the one shown on entry.
    EXPECT_EQ(a->parent(), multiplex.get());
    a->schedule(schedule_selector(TickingLayer::tick));

    // Switching to the shown layer removes it with cleanup and adds it again.
    multiplex->switchTo(0);
    EXPECT_EQ(a->parent(), multiplex.get());
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    scheduler->update(0);
    scheduler->update(0.1);
    // a stays the child, but the cleanup of its removal unscheduled tick, so two scheduler updates
    // leave the count at 0.
    EXPECT_EQ(a->ticks, 0) << "its timers are gone";

    multiplex->switchTo(1);
    EXPECT_EQ(a->parent(), nullptr);
    // Switching away removes a without releasing it, which is why switchTo(0) works again later.
    EXPECT_EQ(b->parent(), multiplex.get());

    unsigned bRetains = b->retainCount();
    multiplex->switchToAndReleaseMe(2);
    // b loses two retains: one as a child and one held by the multiplex.
    EXPECT_EQ(b->retainCount(), bRetains - 2) << "neither a child nor kept by the multiplex";
    // Index 1 now refers to a released layer, and 3 is past the three layers 0 to 2; both assert.
    EXPECT_THROW(multiplex->switchTo(1), AssertionError);
    EXPECT_THROW(multiplex->switchTo(3), AssertionError);
    EXPECT_THROW(multiplex->switchToAndReleaseMe(2), AssertionError) << "releasing the shown layer leaves nothing";
    EXPECT_EQ(c->parent(), multiplex.get());
    // a was only switched away from, never released, so the multiplex can still show it.
    multiplex->switchTo(0);
    EXPECT_EQ(a->parent(), multiplex.get());
    leave(multiplex);
}

// Cases that need a GL context: the colour layers take their shader program
// when they are made.
using ColorLayerTest = ViewTest<64, 48>;

// The tolerance covers float colours that come from byte values divided by 255.
void expectCorner(const ccColor4F& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, 1e-4);
    EXPECT_NEAR(c.g, g, 1e-4);
    EXPECT_NEAR(c.b, b, 1e-4);
    EXPECT_NEAR(c.a, a, 1e-4);
}

TEST_F(ColorLayerTest, ColourLayerCornersFollowColourAndOpacity) {
    Ref<CCLayerColor> layer = CCLayerColor::layerWithColor(ccc4(255, 0, 0, 128));
    EXPECT_EQ(layer->color(), ccc3(255, 0, 0));
    EXPECT_EQ(layer->opacity(), 128);
    // Each corner is the colour over 255 with alpha 128 / 255, about 0.502.
    for (int i = 0; i < 4; ++i) expectCorner(layer->squareColors()[i], 1, 0, 0, 128 / 255.0f);
    // With no size given, the layer takes the view's 64 x 48.
    EXPECT_EQ(layer->contentSize(), CGSizeMake(64, 48));
    // The vertex order is bottom-left, bottom-right, top-left, top-right: index 3 is (64, 48);
    // after changeWidth(10), index 1 has x 10 and index 2 keeps y 48.
    EXPECT_EQ(layer->squareVertices()[3].x, 64);
    EXPECT_EQ(layer->squareVertices()[3].y, 48);
    layer->changeWidth(10);
    EXPECT_EQ(layer->squareVertices()[1].x, 10);
    EXPECT_EQ(layer->squareVertices()[2].y, 48);

    layer->setOpacity(255);
    layer->setColor(ccc3(0, 51, 0));
    // 51 / 255 = 0.2 for green; alpha is 1 now that opacity is 255.
    expectCorner(layer->squareColors()[2], 0, 0.2f, 0, 1);
    // Source-alpha and one-minus-source-alpha is the blend this layer reports.
    EXPECT_EQ(layer->blendFunc(), (ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
}

struct GradientCase {
    const char* name;
    ccColor4B start, end;
    CGPoint vector;
    bool compressed;
    float t[4];  // per corner: 1 is the start colour, 0 the end colour
};

TEST_F(ColorLayerTest, GradientCornersInterpolateAlongTheVector) {
    // c is 2 * sqrt(2) and r2 is sqrt(2): for the horizontal case the left corners get (1.414 + 1)
    // / 2.828, about 0.854, and the right corners get about 0.146.
    const float c = 2.828427f, r2 = 1.4142135f;
    const std::vector<GradientCase> cases = {
        {"default vector with compression: start on top", ccc4(255, 255, 255, 255), ccc4(0, 0, 0, 255), {0, -1},
         true, {0, 0, 1, 1}},
        {"horizontal without compression", ccc4(255, 255, 255, 255), ccc4(0, 0, 0, 255), {1, 0}, false,
         {(r2 + 1) / c, (r2 - 1) / c, (r2 + 1) / c, (r2 - 1) / c}},
    };
    // With a white start and a black end, every colour channel of a corner equals its t.
    for (const GradientCase& g : cases) {
        SCOPED_TRACE(g.name);
        Ref<CCLayerGradient> layer = CCLayerGradient::layerWithColor(g.start, g.end, g.vector);
        // Compression is set after construction, so the corner colours must be recomputed by this
        // setter.
        layer->setCompressedInterpolation(g.compressed);
        for (int i = 0; i < 4; ++i) expectCorner(layer->squareColors()[i], g.t[i], g.t[i], g.t[i], 1);
    }

    // A zero vector leaves the start colour at the layer's displayed opacity,
    // whatever the start and end opacities.
    Ref<CCLayerGradient> flat =
        CCLayerGradient::layerWithColor(ccc4(255, 0, 0, 10), ccc4(0, 0, 255, 20), CGPointZero);
    // The layer's own opacity stays 255 while the start opacity is 10, and with a zero vector all
    // four corners are pure red at alpha 1.
    EXPECT_EQ(flat->opacity(), 255);
    EXPECT_EQ(flat->startOpacity(), 10);
    for (int i = 0; i < 4; ++i) expectCorner(flat->squareColors()[i], 1, 0, 0, 1);
}

TEST_F(ColorLayerTest, ColourLayerDrawsItsQuad) {
    CCDirector* director = CCDirector::sharedDirector();
    director->set2DProjection();
    // A green quad 32 points wide and 48 high, on the left of the 64 x 48 view, drawn over a blue
    // clear.
    Ref<CCLayerColor> layer = CCLayerColor::layerWithColor(ccc4(0, 255, 0, 255), 32, 48);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const unsigned before = ccDrawCallCount;
    layer->visit();
    // The whole quad goes out in one draw call.
    EXPECT_EQ(ccDrawCallCount, before + 1);
    uint8_t left[4] = {}, right[4] = {};
    // x 8 lies inside the 32-wide quad and x 56 lies outside it, both at mid-height.
    glReadPixels(8, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
    glReadPixels(56, 24, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
    EXPECT_EQ(left[1], 255);
    EXPECT_EQ(left[2], 0);
    EXPECT_EQ(right[1], 0) << "the quad covers only its width";
    EXPECT_EQ(right[2], 255);

    layer->setShaderProgram(nullptr);
    // Drawing with no shader program asserts.
    EXPECT_THROW(layer->visit(), AssertionError);
}

// A plain layer on the tablet profile is half the window, 512 x 384, with its anchor at its centre
// and the anchor ignored for position; a scene and a colour layer still fill the whole 1024 x 768.
TEST(TabletLayerTest, OnATabletAPlainLayerIsHalfTheWindow) {
    ASSERT_TRUE(DeviceProfile::setCurrent("ipad"));
    Ref<CCGLView> view = CCGLView::viewWithFrame(CGRectMake(0, 0, 1024, 768));
    ASSERT_TRUE(view) << "no GLES 2.0 context";
    CCDirector::sharedDirector()->setView(view);
    Ref<CCLayer> layer = CCLayer::node();
    EXPECT_EQ(layer->contentSize(), CGSizeMake(512, 384));
    EXPECT_EQ(layer->anchorPointInPoints(), CGPointMake(256, 192));
    EXPECT_TRUE(layer->ignoreAnchorPointForPosition());
    EXPECT_EQ(CCScene::node()->contentSize(), CGSizeMake(1024, 768));
    EXPECT_EQ(CCLayerColor::node()->contentSize(), CGSizeMake(1024, 768));
}

// Shared record of calls, which RecordingScene writes as "name.method" entries.
Journal journal;

TEST(TransitionSceneTest, TransitionDrivesItsScenesAndHandsOverWhenFinished) {
    CCDirector* director = CCDirector::sharedDirector();
    Ref<RecordingScene> out = RecordingScene::named("out", journal), in = RecordingScene::named("in", journal);
    director->runWithScene(out);
    // A transition whose incoming scene is the running scene asserts.
    EXPECT_THROW(CCTransitionScene::transitionWithDuration(1, out), AssertionError);

    Ref<CCTransitionScene> transition = CCTransitionScene::transitionWithDuration(1, in);
    EXPECT_EQ(transition->outScene(), out.get());
    director->replaceScene(transition);
    // Cleared so that only the calls made by onEnter are compared.
    journal.clear();
    transition->onEnter();
    // Touch dispatch is off while the transition runs.
    EXPECT_FALSE(dispatcher()->dispatchEvents()) << "no touches while the transition runs";
    EXPECT_EQ(journal, (std::vector<std::string>{"out.onExitTransitionDidStart", "in.onEnter"}));

    // Finishing replaces the transition by the incoming scene one frame later.
    transition->finish();
    // Two scheduler updates: the first at 0 and the second one frame on, after which the incoming
    // scene is at the top of the stack.
    director->scheduler()->update(0);
    director->scheduler()->update(0.016);
    EXPECT_EQ(director->scenesStack().back().get(), in.get());

    journal.clear();
    // Ending the transition turns dispatch back on and calls, in this order, the outgoing scene's
    // onExit, the incoming scene's end of transition and the outgoing scene's cleanup.
    transition->onExit();
    transition->cleanup();
    EXPECT_TRUE(dispatcher()->dispatchEvents());
    EXPECT_EQ(journal, (std::vector<std::string>{"out.onExit", "in.onEnterTransitionDidFinish", "out.cleanup"}));
}

}  // namespace
