#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCDirectorDisplayLink.h"
#include "CCDisplayLink.h"
#include "CCScene.h"
#include "Assert.h"
#include "CCScheduler.h"
#include "Clock.h"
#include "SceneTestSupport.h"

namespace {
Journal journal;

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    CCDirectorDisplayLink* director() {
        return static_cast<CCDirectorDisplayLink*>(CCDirector::sharedDirector());
    }
};

TEST_F(DirectorTest, RunPushPopAndReplaceSendEnterAndExitInOrder) {
    Ref<RecordingScene> a = RecordingScene::named("a", journal), b = RecordingScene::named("b", journal),
                        c = RecordingScene::named("c", journal);
    director()->runWithScene(a);  // draws the first frame at once
    EXPECT_EQ(director()->runningScene(), a.get());
    EXPECT_EQ(journal, (Journal{"a.onEnter", "a.onEnterTransitionDidFinish"}));

    journal.clear();
    director()->pushScene(b);
    EXPECT_EQ(director()->runningScene(), a.get()) << "the switch waits for the next frame";
    director()->drawScene();
    EXPECT_EQ(journal, (Journal{"a.onExitTransitionDidStart", "a.onExit", "b.onEnter", "b.onEnterTransitionDidFinish"}));

    journal.clear();
    director()->replaceScene(c);
    director()->drawScene();
    EXPECT_EQ(journal, (Journal{"b.onExitTransitionDidStart", "b.onExit", "b.cleanup", "c.onEnter",
                                "c.onEnterTransitionDidFinish"}));

    journal.clear();
    director()->popScene();
    director()->drawScene();
    EXPECT_EQ(director()->runningScene(), a.get());
    EXPECT_EQ(journal, (Journal{"c.onExitTransitionDidStart", "c.onExit", "c.cleanup", "a.onEnter",
                                "a.onEnterTransitionDidFinish"}));

    // Popping the only scene ends the director.
    journal.clear();
    director()->popScene();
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
    EXPECT_EQ(b->retainCount(), 1u) << "the stack let go of the first replacement";
    director()->drawScene();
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
    EXPECT_EQ(journal, (Journal{"c.onExitTransitionDidStart", "c.onExit", "c.cleanup", "b.cleanup"}));
    EXPECT_FALSE(director()->sendCleanupToScene());
    director()->drawScene();
    EXPECT_EQ(director()->runningScene(), a.get());
    EXPECT_EQ(director()->scenesStack().size(), 1u);
}

TEST_F(DirectorTest, TheSharedDirectorIsOfTheDefaultClass) {
    EXPECT_EQ(CCDirector::defaultDirector(), typeid(CCDirectorDisplayLink));
    CCDirector* shared = CCDirector::sharedDirector();
    EXPECT_EQ(typeid(*shared), CCDirector::defaultDirector());
}

TEST_F(DirectorTest, MisuseFailsItsAssertions) {
    Ref<RecordingScene> a = RecordingScene::named("a", journal);
    EXPECT_THROW(director()->replaceScene(a), AssertionError);
    EXPECT_THROW(director()->popScene(), AssertionError);
    EXPECT_THROW(director()->popToRootScene(), AssertionError);
    EXPECT_THROW(director()->runWithScene(nullptr), AssertionError);
    director()->runWithScene(a);
    EXPECT_THROW(director()->runWithScene(RecordingScene::named("b", journal)), AssertionError);
    EXPECT_THROW(director()->pushScene(nullptr), AssertionError);
}

// Records the delta of every scheduler pass.
class DeltaRecorder : public Object, public CCUpdatable {
public:
    void update(double dt) override { deltas.push_back(dt); }
    std::vector<double> deltas;
};

TEST_F(DirectorTest, FrameDeltasFollowTheDisplayLinkClock) {
    Clock::setManual(500.0);
    Ref<DeltaRecorder> recorder = makeRef<DeltaRecorder>();
    director()->scheduler()->scheduleUpdateForTarget(recorder, 0, false);
    director()->startAnimation();
    CCDisplayLink* link = CCDisplayLink::active();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->frameInterval(), 1);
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
    director()->setAnimationInterval(1.0 / 30);
    director()->startAnimation();
    CCDisplayLink::active()->fire(Clock::now());
    director()->pause();
    director()->pause();
    EXPECT_TRUE(director()->isPaused());
    EXPECT_EQ(CCDisplayLink::active()->frameInterval(), 15) << "four frames a second";
    uint64_t frames = director()->totalFrames();
    Clock::advance(0.25);
    CCDisplayLink::active()->fire(Clock::now());
    EXPECT_EQ(director()->totalFrames(), frames + 1) << "frames are still drawn";
    EXPECT_EQ(recorder->deltas.size(), 1u) << "the scheduler does not run while paused";

    director()->resume();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_DOUBLE_EQ(director()->animationInterval(), 1.0 / 30);
    EXPECT_EQ(CCDisplayLink::active()->frameInterval(), 2);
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
    director()->startAnimation();
    EXPECT_EQ(CCDisplayLink::active(), link);
    Clock::advance(0.1);
    link->fire(Clock::now());
    EXPECT_EQ(recorder->deltas.back(), 0.0);
    director()->stopAnimation();
    EXPECT_EQ(CCDisplayLink::active(), nullptr);
    EXPECT_FALSE(director()->isAnimating());
}
}  // namespace
