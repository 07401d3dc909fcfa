/*
 * Tests the shared display-link director: its scene stack, frame deltas, pausing, view callbacks
 * and how work is handed to the main thread. The scene tests log lifecycle calls into one shared
 * journal and compare it with the exact expected order after each step. Push, replace and pop only
 * take effect on the next drawScene, so these tests draw a frame between a request and its check.
 * The timing tests put the clock under manual control, advance it and fire the active display link
 * by hand, while a scheduled recorder collects each delta the scheduler passes on.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CCDirectorDisplayLink.h"
#include "CCDisplayLink.h"
#include "CCScene.h"
#include "Assert.h"
#include "CCProfiling.h"
#include "CCScheduler.h"
#include "CCTouchDispatcher.h"
#include "Clock.h"
#include "Singletons.h"
#include "TaskQueue.h"
#include "SceneTestSupport.h"

namespace {
// Every RecordingScene in these tests writes to this journal; SetUp empties it so each test starts
// from an empty log.
Journal journal;

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    // TheSharedDirectorIsOfTheDefaultClass checks that the shared director's dynamic type is
    // CCDirectorDisplayLink, which is what keeps this static_cast valid.
    CCDirectorDisplayLink* director() {
        return static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    }
};

TEST_F(DirectorTest, RunPushPopAndReplaceSendEnterAndExitInOrder) {
    Ref<RecordingScene> a = RecordingScene::named("a", journal), b = RecordingScene::named("b", journal),
                        c = RecordingScene::named("c", journal);
    director()->runWithScene(a);  // draws the first frame at once
    EXPECT_EQ(director()->runningScene(), a.get());
    // Because runWithScene draws at once, a enters here without a separate drawScene call.
    EXPECT_EQ(journal, (Journal{"a.onEnter", "a.onEnterTransitionDidFinish"}));

    journal.clear();
    director()->pushScene(b);
    EXPECT_EQ(director()->runningScene(), a.get()) << "the switch waits for the next frame";
    // This frame applies the pending push: a gets its exit calls but no cleanup, because it stays
    // on the stack beneath b.
    director()->drawScene();
    EXPECT_EQ(journal, (Journal{"a.onExitTransitionDidStart", "a.onExit", "b.onEnter", "b.onEnterTransitionDidFinish"}));

    journal.clear();
    // Unlike push, replace also sends b.cleanup on the next frame, because b leaves the stack.
    director()->replaceScene(c);
    director()->drawScene();
    EXPECT_EQ(journal, (Journal{"b.onExitTransitionDidStart", "b.onExit", "b.cleanup", "c.onEnter",
                                "c.onEnterTransitionDidFinish"}));

    journal.clear();
    director()->popScene();
    director()->drawScene();
    EXPECT_EQ(director()->runningScene(), a.get());
    // The scene kept beneath the push receives onEnter again when it is uncovered.
    EXPECT_EQ(journal, (Journal{"c.onExitTransitionDidStart", "c.onExit", "c.cleanup", "a.onEnter",
                                "a.onEnterTransitionDidFinish"}));

    // Popping the only scene ends the director.
    journal.clear();
    director()->popScene();
    // No drawScene is needed here: the exit and cleanup happen inside popScene itself.
    EXPECT_EQ(director()->runningScene(), nullptr);
    EXPECT_TRUE(director()->scenesStack().empty());
    EXPECT_EQ(journal, (Journal{"a.onExitTransitionDidStart", "a.onExit", "a.cleanup"}));
}

TEST_F(DirectorTest, SecondReplaceBeforeTheFrameSwitchesOnlyToTheLast) {
    Ref<RecordingScene> a = RecordingScene::named("a", journal), b = RecordingScene::named("b", journal),
                        c = RecordingScene::named("c", journal);
    director()->runWithScene(a);
    journal.clear();
    director()->replaceScene(b);
    director()->replaceScene(c);
    // A count of 1 means that only the local Ref still holds b, so the second replace released
    // what the first one stored.
    EXPECT_EQ(b->retainCount(), 1u) << "the stack let go of the first replacement";
    director()->drawScene();
    // b never appears in the journal: it neither entered nor was cleaned up.
    EXPECT_EQ(journal, (Journal{"a.onExitTransitionDidStart", "a.onExit", "a.cleanup", "c.onEnter",
                                "c.onEnterTransitionDidFinish"}));
}

TEST_F(DirectorTest, PopToRootExitsTheSceneAboveAndKeepsTheRoot) {
    Ref<RecordingScene> a = RecordingScene::named("a", journal), b = RecordingScene::named("b", journal),
                        c = RecordingScene::named("c", journal);
    director()->runWithScene(a);
    director()->pushScene(b);
    director()->drawScene();
    director()->pushScene(c);
    director()->drawScene();
    journal.clear();
    director()->popToRootScene();
    // This happens without a frame: c, the running scene, is exited and cleaned up, while b, which
    // sits under it, gets only cleanup.
    EXPECT_EQ(journal, (Journal{"c.onExitTransitionDidStart", "c.onExit", "c.cleanup", "b.cleanup"}));
    // popToRootScene leaves the cleanup flag false, so the frame below switches to a with the flag
    // unset.
    EXPECT_FALSE(director()->sendCleanupToScene());
    director()->drawScene();
    EXPECT_EQ(director()->runningScene(), a.get());
    EXPECT_EQ(director()->scenesStack().size(), 1u);
}

TEST_F(DirectorTest, TheSharedDirectorIsOfTheDefaultClass) {
    // defaultDirector returns a type_info, which is compared here with the dynamic type of the
    // live shared instance.
    EXPECT_EQ(CCDirector::defaultDirector(), typeid(CCDirectorDisplayLink));
    CCDirector* shared = CCDirector::sharedDirector();
    EXPECT_EQ(typeid(*shared), CCDirector::defaultDirector());
}

TEST_F(DirectorTest, MisuseFailsItsAssertions) {
    Ref<RecordingScene> a = RecordingScene::named("a", journal);
    // With no scene running, replace, pop, popToRoot and running a null scene all fail their
    // assertions.
    EXPECT_THROW(director()->replaceScene(a), AssertionError);
    EXPECT_THROW(director()->popScene(), AssertionError);
    EXPECT_THROW(director()->popToRootScene(), AssertionError);
    EXPECT_THROW(director()->runWithScene(nullptr), AssertionError);
    director()->runWithScene(a);
    // Once a scene runs, a second runWithScene fails, and so does pushing null.
    EXPECT_THROW(director()->runWithScene(RecordingScene::named("b", journal)), AssertionError);
    EXPECT_THROW(director()->pushScene(nullptr), AssertionError);
}

// Records the delta of every scheduler pass.
class DeltaRecorder : public Object, public CCUpdatable {
public:
    // Deltas are appended in call order, so the tests index frames by position.
    void update(double dt) override { deltas.push_back(dt); }
    std::vector<double> deltas;
};

TEST_F(DirectorTest, FrameDeltasFollowTheDisplayLinkClock) {
    // The clock is set manually to 500, so frames see only the advances the test makes.
    Clock::setManual(500.0);
    Ref<DeltaRecorder> recorder = makeRef<DeltaRecorder>();
    director()->scheduler()->scheduleUpdateForTarget(recorder, 0, false);
    director()->startAnimation();
    CCDisplayLink* link = CCDisplayLink::active();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->frameInterval(), 1);
    // Each call advances the manual clock and fires the link at the new time, so the delta equals
    // the advance unless the director zeroes it.
    auto frameAt = [&](double advance) {
        Clock::advance(advance);
        CCDisplayLink::active()->fire(Clock::now());
    };
    frameAt(0.5);    // first frame after start: zero, and the scheduler still runs
    frameAt(0.016);
    frameAt(3.0);    // a stall is passed on whole
    director()->setNextDeltaTimeZero(true);
    frameAt(0.016);  // zero on request
    // A timestamp lower than the previous one gives zero, not a negative delta.
    CCDisplayLink::active()->fire(Clock::now() - 1.0);
    // The reversed timestamp still ran the scheduler, which is why there are five deltas from five
    // fires.
    ASSERT_EQ(recorder->deltas.size(), 5u);
    EXPECT_EQ(recorder->deltas[0], 0.0);
    EXPECT_NEAR(recorder->deltas[1], 0.016, 1e-9);
    EXPECT_NEAR(recorder->deltas[2], 3.0, 1e-9);
    EXPECT_EQ(recorder->deltas[3], 0.0);
    EXPECT_EQ(recorder->deltas[4], 0.0);
}

TEST_F(DirectorTest, PauseSlowsFramesSkipsTheSchedulerAndResumeRestoresTheInterval) {
    Clock::setManual(500.0);
    Ref<DeltaRecorder> recorder = makeRef<DeltaRecorder>();
    director()->scheduler()->scheduleUpdateForTarget(recorder, 0, false);
    // At 1/30 s the link interval is 2, as checked after resume; read against a 60 Hz base, as the
    // paused value of 15 for four frames a second implies.
    director()->setAnimationInterval(1.0 / 30);
    director()->startAnimation();
    CCDisplayLink::active()->fire(Clock::now());
    director()->pause();
    // Pausing twice is harmless: the single resume below clears the paused state.
    director()->pause();
    EXPECT_TRUE(director()->isPaused());
    EXPECT_EQ(CCDisplayLink::active()->frameInterval(), 15) << "four frames a second";
    uint64_t frames = director()->totalFrames();
    Clock::advance(0.25);
    // Advances 0.25 s, the length of one paused frame.
    CCDisplayLink::active()->fire(Clock::now());
    EXPECT_EQ(director()->totalFrames(), frames + 1) << "frames are still drawn";
    EXPECT_EQ(recorder->deltas.size(), 1u) << "the scheduler does not run while paused";

    director()->resume();
    EXPECT_FALSE(director()->isPaused());
    // Resume brings back the interval set before the pause, not the slow paused one.
    EXPECT_DOUBLE_EQ(director()->animationInterval(), 1.0 / 30);
    EXPECT_EQ(CCDisplayLink::active()->frameInterval(), 2);
    // A whole second passes, yet this frame's delta is expected to be zero.
    Clock::advance(1.0);
    CCDisplayLink::active()->fire(Clock::now());
    ASSERT_EQ(recorder->deltas.size(), 2u);
    EXPECT_EQ(recorder->deltas[1], 0.0) << "the first frame after resume has no delta";
}

TEST_F(DirectorTest, StartingTwiceKeepsOneLinkButZeroesTheNextDelta) {
    Clock::setManual(500.0);
    Ref<DeltaRecorder> recorder = makeRef<DeltaRecorder>();
    director()->scheduler()->scheduleUpdateForTarget(recorder, 0, false);
    director()->startAnimation();
    CCDisplayLink* link = CCDisplayLink::active();
    Clock::advance(0.1);
    link->fire(Clock::now());
    // A second start while running keeps the same link, but the next delta is still zeroed despite
    // the 0.1 s advance.
    director()->startAnimation();
    EXPECT_EQ(CCDisplayLink::active(), link);
    Clock::advance(0.1);
    link->fire(Clock::now());
    EXPECT_EQ(recorder->deltas.back(), 0.0);
    director()->stopAnimation();
    EXPECT_EQ(CCDisplayLink::active(), nullptr);
    EXPECT_FALSE(director()->isAnimating());
}
// Edges of the frame loop: what a director without its touch dispatcher or
// scheduler, or without a view, does, and the delta after end.
TEST_F(DirectorTest, EdgesOfTheFrameLoop) {
    // Named cases let SCOPED_TRACE report which one failed.
    const struct {
        const char* name;
        std::function<void(CCDirectorDisplayLink*)> run;
    } cases[] = {
        {"end with no touch dispatcher",
         [](CCDirectorDisplayLink* d) {
             // With the dispatcher gone, end must still clear the running scene without throwing.
             d->setTouchDispatcher(nullptr);
             d->runWithScene(CCScene::node());
             EXPECT_NO_THROW(d->end());
             EXPECT_EQ(d->runningScene(), nullptr);
         }},
        {"a view given with no touch dispatcher",
         [](CCDirectorDisplayLink* d) {
             Ref<CCGLView> view = CCGLView::viewWithFrame(CGRectMake(0, 0, 64, 48));
             ASSERT_TRUE(view);
             d->setTouchDispatcher(nullptr);
             d->setView(view);
             // Without a dispatcher the view is given no touch delegate, yet winSize still follows
             // the 64 x 48 frame.
             EXPECT_EQ(view->touchDelegate(), nullptr);
             EXPECT_EQ(d->winSize(), CGSizeMake(64, 48));
             d->end();
         }},
        {"a frame with no scheduler",
         [](CCDirectorDisplayLink* d) {
             d->setScheduler(nullptr);
             d->runWithScene(CCScene::node());
             // The immediate draw in runWithScene counts as a frame even without a scheduler.
             EXPECT_EQ(d->totalFrames(), 1u);
         }},
        {"the delta after end",
         [](CCDirectorDisplayLink* d) {
             Clock::setManual(500.0);
             Ref<DeltaRecorder> recorder = makeRef<DeltaRecorder>();
             d->runWithScene(CCScene::node());
             d->scheduler()->scheduleUpdateForTarget(recorder, 0, false);
             d->startAnimation();
             // Two fires 0.5 s apart: the first after start gives zero and the second gives 0.5,
             // which dt() then reports.
             for (int frame = 0; frame < 2; ++frame) {
                 Clock::advance(0.5);
                 CCDisplayLink::active()->fire(Clock::now());
             }
             ASSERT_EQ(d->dt(), 0.5);
             d->end();
             EXPECT_EQ(d->dt(), 0.0);
             // A new run, minutes later: its first frame, drawn at once, and
             // the first of the display link both have no delta.
             Clock::advance(300);
             // Scheduling the recorder before runWithScene lets it see the immediate first frame
             // as well as the link's first fire.
             d->scheduler()->scheduleUpdateForTarget(recorder, 0, false);
             recorder->deltas.clear();
             d->runWithScene(CCScene::node());
             d->startAnimation();
             Clock::advance(0.5);
             CCDisplayLink::active()->fire(Clock::now());
             // Two zeros: one from the immediate draw and one from the link's first fire, even
             // though 0.5 s passed before it.
             EXPECT_EQ(recorder->deltas, (std::vector<double>{0.0, 0.0}));
         }},
        {"the retina switch with no view",
         [](CCDirectorDisplayLink* d) {
             // Without a view, turning retina on fails and the scale factor stays at 1.
             EXPECT_FALSE(d->enableRetinaDisplay(true));
             EXPECT_EQ(d->contentScaleFactor(), 1.0);
             EXPECT_TRUE(d->enableRetinaDisplay(false)) << "already at 1";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.run(director());
        // Resetting singletons and the clock after each case gives the next case a fresh director
        // and real time.
        Singletons::resetAll();
        Clock::reset();
    }
}

class AutorotationDelegate : public Object, public CCDirectorDelegate, public CCDirectorAutorotation {
public:
    // Only orientation 3 is accepted, so the tests can tell the delegate's answer from the default
    // yes.
    bool shouldAutorotateToInterfaceOrientation(int orientation) override { return orientation == 3; }
};

TEST_F(DirectorTest, ViewCallbacksStartAndStopTheFramesAndAskTheDelegate) {
    EXPECT_TRUE(director()->shouldAutorotateToInterfaceOrientation(1)) << "yes without a delegate";
    Ref<AutorotationDelegate> delegate = makeRef<AutorotationDelegate>();
    director()->setDelegate(delegate.get());
    EXPECT_FALSE(director()->shouldAutorotateToInterfaceOrientation(1));
    EXPECT_TRUE(director()->shouldAutorotateToInterfaceOrientation(3));
    EXPECT_TRUE(director()->prefersStatusBarHidden());
    // viewWillAppear starts the animation and creates a link; viewDidDisappear below stops it and
    // removes the link.
    director()->viewWillAppear(false);
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_NE(CCDisplayLink::active(), nullptr);
    director()->viewDidDisappear(false);
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_EQ(CCDisplayLink::active(), nullptr);
    director()->setDelegate(nullptr);
}

// While the animation is stopped (a minimised window) no frame drains the
// main-thread queue; the run loop's idle turn does, woken by the work itself.
TEST_F(DirectorTest, WorkHandedToTheMainThreadRunsWhileTheAnimationIsStopped) {
    Ref<CCGLView> view = CCGLView::viewWithFrame(CGRectMake(0, 0, 64, 48));
    ASSERT_TRUE(view);
    director()->setView(view);
    director()->startAnimation();
    director()->stopAnimation();
    ASSERT_EQ(CCDisplayLink::active(), nullptr);

    // Nothing else is pending that could wake the run loop.
    CCDisplayLink::waitWhileStopped(0);
    // Stale SDL events could end the wait early and hide whether the posted work itself wakes the
    // loop, so they are pumped and flushed.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    const std::thread::id mainThread = director()->runningThread();
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        // With the final true the worker stays blocked in performBlock until the block has run;
        // that is why the fallback drain below is needed before join.
        performBlock(
            mainThread,
            [&] {
                ranOn = std::this_thread::get_id();
                ran = true;
            },
            true);
        returned = true;
    });
    // Each turn sleeps up to 10 s unless something wakes it.
    const auto start = std::chrono::steady_clock::now();
    // The 30 s limit allows at most three full 10 s timeouts if no wake ever arrives.
    while (!ran && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        CCDisplayLink::waitWhileStopped(10000);
    const auto waited = std::chrono::steady_clock::now() - start;
    if (!ran) MainThreadQueue::shared().drain();  // let the worker go before failing
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(returned);
    EXPECT_EQ(ranOn, mainThread);
    // Under 5 s, half of one 10 s timeout, the turn can only have ended because the posted work
    // woke it.
    EXPECT_LT(waited, std::chrono::seconds(5)) << "woken by the work, not by the timeout";
    director()->end();
}
}  // namespace
