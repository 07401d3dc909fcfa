/*
 * Tests the action classes one behaviour at a time. These cover interval timing, the composite
 * actions (sequence, spawn, repeat, repeat-forever, speed and reverse time) and follow. They also
 * cover the node property actions and their clamping, instant and call-back actions, the key-value
 * tween and the cardinal splines. Many tests use runFrames from the support header, which gives
 * one log per frame delta as written by ProbeAction (entries such as "a start", "a 0.5" and "a
 * stop") and ProbeInstant ("i!"), so a whole run reads as a list of frames. Other tests call
 * startWithTarget and update directly to feed a chosen fraction.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "ActionTestSupport.h"
#include "Assert.h"
#include "CCAction.h"
#include "CCActionCatmullRom.h"
#include "CCActionEase.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCActionTween.h"
#include "CCArray.h"
#include "CCNode.h"
#include "CCNodeRGBA.h"
#include "SceneTestSupport.h"
#include "Value.h"

namespace {

using Frames = std::vector<ActionLog>;

// Each test gets its own log and a bare Object target, which is enough for probe actions that need
// no node properties.
class ActionTest : public ::testing::Test {
protected:
    ActionLog log;
    Ref<Object> target = makeRef<Object>();
};

// --- interval timing -----------------------------------------------------------------

TEST_F(ActionTest, FirstStepAppliesZeroThenElapsedTimeDrivesTheFraction) {
    // The first step applies fraction 0 whatever its delta. Later deltas add up as elapsed time,
    // so after the first 0.25, four more reach 1 and the action is done.
    auto a = ProbeAction::make(1, &log, "a");
    Frames f = runFrames(a, target, {0.25, 0.25, 0.25, 0.25, 0.25}, log);
    EXPECT_EQ(f, (Frames{{"a 0"}, {"a 0.25"}, {"a 0.5"}, {"a 0.75"}, {"a 1"}}));
    EXPECT_TRUE(a->isDone());

    // Duration 0 is stored as FLT_EPSILON; a zero delta keeps it at 0.
    auto z = ProbeAction::make(0, &log, "z");
    EXPECT_EQ(z->duration(), double(FLT_EPSILON));
    // The first step gives 0 and a zero delta leaves the elapsed time at 0. Any positive delta
    // then overshoots the FLT_EPSILON duration and is clamped to 1.
    f = runFrames(z, target, {0.5, 0, 0.1}, log);
    EXPECT_EQ(f, (Frames{{"z 0"}, {"z 0"}, {"z 1"}}));
    EXPECT_TRUE(z->isDone());

    // Calling init on a plain interval action asserts.
    auto plain = makeRef<CCActionInterval>();
    EXPECT_THROW(plain->init(), AssertionError);
}

// --- sequence --------------------------------------------------------------------------

TEST_F(ActionTest, SequenceHandsEachActionItsShareAndFinishesItBeforeTheNext) {
    // a takes the first quarter of the 4 s. The delta of 9 is the ignored first step. Elapsed 0.5
    // is an overall fraction of 0.125, which a sees as 0.5. Elapsed 1 reaches the split, which
    // finishes a and starts b at 0. Elapsed 2 is 0.5 overall, giving b (0.5-0.25)/0.75 = 0.3333,
    // and elapsed 4 ends b.
    auto seq = CCSequence::actionOne(ProbeAction::make(1, &log, "a"), ProbeAction::make(3, &log, "b"));
    EXPECT_EQ(seq->duration(), 4);
    Frames f = runFrames(seq, target, {9, 0.5, 0.5, 1, 2}, log);
    EXPECT_EQ(f, (Frames{{"a start", "a 0"},
                         {"a 0.5"},
                         {"a 1", "a stop", "b start", "b 0"},
                         {"b 0.3333"},
                         {"b 1"}}));
    // Done now: the driver stops the running (second) action with the sequence.
    EXPECT_TRUE(seq->isDone());
    // Stopping the finished sequence stops only b, the action it is on; a was stopped already.
    seq->stop();
    EXPECT_EQ(log, (ActionLog{"b stop"}));
}

TEST_F(ActionTest, SequenceFrameJumpingPastEverythingStillFinishesEachAction) {
    // The 5 s jump ends a at 1 and stops it before the instant acts, all in one frame.
    auto seq = CCSequence::actionOne(ProbeAction::make(0.3, &log, "a"), ProbeInstant::make(&log, "i"));
    Frames f = runFrames(seq, target, {0.1, 5}, log);
    EXPECT_EQ(f, (Frames{{"a start", "a 0"}, {"a 1", "a stop", "i!"}}));

    // A step past the whole duration as its first real step: the first action
    // is finished and the second started and given 1 in the same frame.
    auto seq2 = CCSequence::actionOne(ProbeAction::make(1, &log, "a"), ProbeAction::make(1, &log, "b"));
    // The delta of 0 is the first step, and 3 s then overshoots the whole 2 s sequence.
    f = runFrames(seq2, target, {0, 3}, log);
    EXPECT_EQ(f[1], (ActionLog{"a 1", "a stop", "b start", "b 1"}));
}

TEST_F(ActionTest, SequenceUnderReverseTimeRunsBackwards) {
    // Reverse time feeds the sequence 1 - t. The first step gives it 1, so it runs a to its end
    // and b to 1. Elapsed 0.5 is a fraction of 0.25, so 0.75 overall, which is (0.75-0.5)/0.5 =
    // 0.5 for b. Elapsed 1.5 is 0.25 overall, back in a's half, so b gets 0 and stops and a is
    // started again at 0.5.
    auto seq = CCSequence::actionOne(ProbeAction::make(1, &log, "a"), ProbeAction::make(1, &log, "b"));
    auto rev = CCReverseTime::actionWithAction(seq);
    Frames f = runFrames(rev, target, {0, 0.5, 1}, log);
    EXPECT_EQ(f, (Frames{{"a start", "a 1", "a stop", "b start", "b 1"},
                         {"b 0.5"},
                         {"b 0", "b stop", "a start", "a 0.5"}}));
}

TEST_F(ActionTest, SequenceFactoriesFoldFromTheLeft) {
    auto a = ProbeAction::make(1, &log, "a");
    auto b = ProbeAction::make(2, &log, "b");
    auto c = ProbeAction::make(1, &log, "c");
    // A single action is returned as it is, and a null first entry yields null.
    EXPECT_EQ(CCSequence::actions({a}).get(), a.get());
    EXPECT_FALSE(CCSequence::actions({nullptr, a}));
    auto list = CCArray::array();
    list->addObject(a);
    list->addObject(b);
    list->addObject(c);
    // The array folds from the left into ((a, b), c). The result is 4 s long, and its outer split
    // is the 3 s of (a, b) over 4.
    auto folded = dynamic_ref_cast<CCSequence>(CCSequence::actionWithArray(list));
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->duration(), 4);
    folded->startWithTarget(target);
    EXPECT_DOUBLE_EQ(folded->split(), 3.0 / 4.0);
    // A null second action asserts. So does re-initialising folded with c and a, since a is
    // already part of folded.
    EXPECT_THROW(CCSequence::actionOne(a, nullptr), AssertionError);
    EXPECT_THROW(folded->initOne(c, a), AssertionError);  // re-init with one of its own actions
}

// --- spawn -------------------------------------------------------------------------------

TEST_F(ActionTest, SpawnLengthensTheShorterActionAndReversesWithTheDelayFirst) {
    // The spawn lasts as long as its longer action, while the 0.4 s action keeps its own time. At
    // 0.2 s f is at 0.5, and 0.5 s ends f, while m reaches 1 at 1 s.
    auto spawn = CCSpawn::actionOne(ProbeAction::make(1, &log, "m"), ProbeAction::make(0.4, &log, "f"));
    EXPECT_EQ(spawn->duration(), 1);
    Frames f = runFrames(spawn, target, {0, 0.2, 0.3, 0.5}, log);
    EXPECT_EQ(f, (Frames{{"m 0", "f start", "f 0"},
                         {"m 0.2", "f 0.5"},
                         {"m 0.5", "f 1", "f stop"},
                         {"m 1"}}));

    // Reversing puts a 0.6 s wait before the reversed shorter action. f' therefore starts at
    // elapsed 0.8 with (0.8-0.6)/0.4 = 0.5, and the two actions finish together.
    auto rev = ccReverseInterval(spawn);
    f = runFrames(rev, target, {0, 0.5, 0.3, 0.2}, log);
    EXPECT_EQ(f, (Frames{{"m' 0"}, {"m' 0.5"}, {"m' 0.8", "f' start", "f' 0.5"}, {"m' 1", "f' 1"}}));
}

// Instant actions act on each update they get, whatever the fraction. Two frames in a spawn make
// each act twice, and the same holds under reverse time.
TEST_F(ActionTest, InstantActionsActOnEveryUpdateTheyReceive) {
    auto spawn = CCSpawn::actionOne(ProbeInstant::make(&log, "x"), ProbeInstant::make(&log, "y"));
    Frames f = runFrames(spawn, target, {0.1, 0.1}, log);
    EXPECT_EQ(f, (Frames{{"x!", "y!"}, {"x!", "y!"}}));
    auto rev = CCReverseTime::actionWithAction(ProbeInstant::make(&log, "r"));
    f = runFrames(rev, target, {0.1, 0.1}, log);
    EXPECT_EQ(f, (Frames{{"r!"}, {"r!"}}));
}

// --- repeat ------------------------------------------------------------------------------

TEST_F(ActionTest, RepeatRestartsTheInnerActionAtEachRepetition) {
    // Three 1 s repetitions make 3 s. update(0.2) is 0.6 s, which is 0.6 of the first repetition.
    // update(0.4) is 1.2 s, which ends the first and restarts a at 0.2. update(1) is 3 s, which
    // ends the second and runs the third straight to 1.
    auto rep = CCRepeat::actionWithAction(ProbeAction::make(1, &log, "a"), 3);
    EXPECT_EQ(rep->duration(), 3);
    log.clear();
    rep->startWithTarget(target);
    log.clear();
    rep->update(0.2);
    EXPECT_EQ(log, (ActionLog{"a 0.6"}));
    log.clear();
    rep->update(0.3);
    rep->update(0.4);
    EXPECT_EQ(log, (ActionLog{"a 0.9", "a 1", "a stop", "a start", "a 0.2"}));
    log.clear();
    rep->update(0.5);
    EXPECT_EQ(log, (ActionLog{"a 0.5"}));
    log.clear();
    EXPECT_FALSE(rep->isDone());
    rep->update(1);
    EXPECT_EQ(log, (ActionLog{"a 1", "a stop", "a start", "a 1", "a stop"}));
    EXPECT_TRUE(rep->isDone());
}

// n repetitions of a 1 s move of 10 points end at 10 n, whatever the count
// and however the frames fall, including counts whose 1/n shares do not add
// up to exactly 1.
TEST_F(ActionTest, RepeatRunsExactlyTheGivenNumberOfRepetitions) {
    // Steps until the repeat is done, capped at 100000 frames. The final x must equal 10 n within
    // 1e-6.
    for (uint64_t n : {1u, 3u, 6u, 7u, 10u, 49u}) {
        for (double dt : {1.0 / 60, 0.25, 1.0, 100.0}) {
            SCOPED_TRACE("n " + std::to_string(n) + ", dt " + std::to_string(dt));
            auto node = CCNode::node();
            auto rep = CCRepeat::actionWithAction(CCMoveBy::actionWithDuration(1, CGPoint{10, 0}), n);
            rep->startWithTarget(node);
            for (int frame = 0; frame < 100000 && !rep->isDone(); ++frame) rep->step(dt);
            ASSERT_TRUE(rep->isDone());
            EXPECT_NEAR(node->position().x, 10.0 * double(n), 1e-6);
        }
    }
}

// The first frame logs nothing. The second makes the instant act n times and finishes the repeat.
TEST_F(ActionTest, RepeatOfAnInstantActionActsTheGivenNumberOfTimes) {
    for (uint64_t n : {1u, 3u}) {
        SCOPED_TRACE(n);
        auto rep = CCRepeat::actionWithAction(ProbeInstant::make(&log, "i"), n);
        EXPECT_EQ(rep->times(), n);
        Frames f = runFrames(rep, target, {0.1, 0.1}, log);
        EXPECT_TRUE(f[0].empty());
        EXPECT_EQ(f[1].size(), n);
        EXPECT_TRUE(rep->isDone());

        // A copy carries the same count and acts as often.
        auto copy = ccCopyAction<CCRepeat>(rep.get());
        EXPECT_EQ(copy->times(), n);
        // The copy keeps times and acts just as often.
        f = runFrames(copy, target, {0.1, 0.1}, log);
        EXPECT_EQ(f[1].size(), n);
        EXPECT_TRUE(copy->isDone());
    }
}

// The first 1.25 is the ignored first step. The next 1.25 s ends a at 1, restarts it at 0 and
// carries the spare 0.25 into the new cycle. The copy has the default tag of -1.
TEST_F(ActionTest, RepeatForeverCarriesTheOvershootIntoTheNextCycle) {
    auto forever = CCRepeatForever::actionWithAction(ProbeAction::make(1, &log, "a"));
    Frames f = runFrames(forever, target, {1.25, 1.25}, log);
    EXPECT_EQ(f, (Frames{{"a 0"}, {"a 1", "a start", "a 0", "a 0.25"}}));
    EXPECT_FALSE(forever->isDone());
    EXPECT_EQ(forever->copy()->tag(), -1);
}

// Speed 2 doubles each delta after the first step: 0.25 s gives a 0.5, and the next 0.25 s ends
// it.
TEST_F(ActionTest, SpeedScalesTheInnerTime) {
    auto inner = ProbeAction::make(1, &log, "a");
    auto speed = CCSpeed::actionWithAction(inner, 2);
    Frames f = runFrames(speed, target, {0.1, 0.25, 0.25}, log);
    EXPECT_EQ(f, (Frames{{"a 0"}, {"a 0.5"}, {"a 1"}}));
    EXPECT_TRUE(speed->isDone());

    // Speed 0 holds b at 0 on every frame, and the reversed action keeps that speed.
    auto frozen = CCSpeed::actionWithAction(ProbeAction::make(1, &log, "b"), 1);
    frozen->setSpeed(0);
    f = runFrames(frozen, target, {0.5, 0.5, 0.5}, log);
    EXPECT_EQ(f, (Frames{{"b 0"}, {"b 0"}, {"b 0"}}));
    EXPECT_EQ(dynamic_ref_cast<CCSpeed>(frozen->reverse())->speed(), 0);
}

// The follow actions read the window size: a 480 x 320 view.
using FollowTest = ViewTest<480, 320>;

// The follow action keeps the followed node in the middle of the window,
// limited to the world rectangle when one is given.
TEST_F(FollowTest, KeepsTheNodeInTheMiddleWithinTheWorld) {
    // The node sits at (1000, 50) in a 480 by 320 window whose centre is (240, 160).
    auto followed = makeRef<CCNode>();
    followed->setPosition(CGPoint{1000, 50});
    struct Case {
        const char* name;
        Ref<CCFollow> follow;
        CGPoint expected;
    } cases[] = {
        {"no world", CCFollow::actionWithTarget(followed), {-760, 110}},
        // x may run from -1520 to 0 and y is held at 0.
        {"wide world", CCFollow::actionWithTarget(followed, CGRectMake(0, 0, 2000, 320)), {-760, 0}},
        // A world smaller than the window never moves the layer.
        {"small world", CCFollow::actionWithTarget(followed, CGRectMake(0, 0, 200, 100)), {7, 9}},
    };
    // With no world the layer moves to centre minus node: (240-1000, 160-50) = (-760, 110). The
    // 2000-wide world lets x run from 480-2000 = -1520 up to 0, so -760 fits. The world's height
    // equals the window's, so y is held at 0.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = makeRef<CCNode>();
        layer->setPosition(CGPoint{7, 9});
        c.follow->startWithTarget(layer);
        c.follow->step(0.1);
        EXPECT_EQ(layer->position(), c.expected);
        // The copy carries the same world and the tag.
        c.follow->setTag(4);
        auto copy = ccCopyAction<CCFollow>(c.follow.get());
        EXPECT_EQ(copy->tag(), 4);
        layer->setPosition(CGPoint{7, 9});
        copy->startWithTarget(layer);
        copy->step(0.1);
        EXPECT_EQ(layer->position(), c.expected);
    }
    auto wide = CCFollow::actionWithTarget(followed, CGRectMake(0, 0, 2000, 320));
    // These are the x limits of the layer position for the 2000-wide world.
    EXPECT_FLOAT_EQ(wide->leftBoundary(), -1520);
    EXPECT_FLOAT_EQ(wide->rightBoundary(), 0);
    EXPECT_TRUE(CCFollow::actionWithTarget(followed, CGRectMake(0, 0, 200, 100))->boundaryFullyCovered());
}

// enter and leave put the followed node on the stage and take it off. While it is on, two frames
// keep the follow running.
TEST_F(FollowTest, EndsOnTheFirstFrameAfterTheFollowedNodeLeaves) {
    auto manager = makeRef<CCActionManager>();
    auto followed = makeRef<CCNode>();
    auto layer = makeRef<CCNode>();
    enter(followed.get());
    manager->addAction(CCFollow::actionWithTarget(followed).get(), layer.get(), false);
    manager->update(1.0 / 60);
    manager->update(1.0 / 60);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(layer.get()), 1u);
    leave(followed.get());
    manager->update(1.0 / 60);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(layer.get()), 0u);
}

// Following no node leaves the layer where it is, with or without a world,
// and ends on the first frame.
TEST_F(FollowTest, FollowingNothingChangesNothingAndEndsOnTheFirstFrame) {
    // Each follow and a copy of it are added, four actions in all. One frame removes all four, and
    // the layer stays at (7, 9).
    auto manager = makeRef<CCActionManager>();
    auto layer = makeRef<CCNode>();
    enter(layer.get());
    layer->setPosition(CGPoint{7, 9});
    Ref<CCFollow> follows[] = {CCFollow::actionWithTarget(nullptr),
                               CCFollow::actionWithTarget(nullptr, CGRectMake(0, 0, 2000, 320))};
    for (auto& follow : follows) {
        manager->addAction(follow.get(), layer.get(), false);
        manager->addAction(ccCopyAction<CCFollow>(follow.get()).get(), layer.get(), false);
    }
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(layer.get()), 4u);
    manager->update(1.0 / 60);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(layer.get()), 0u);
    EXPECT_EQ(layer->position(), (CGPoint{7, 9}));
    leave(layer.get());
}

// None of these interval actions defines a reverse, so each asserts with the interval action
// message.
TEST_F(ActionTest, ReverseAssertsWhereNoneIsDefined) {
    Ref<CCActionInterval> noReverse[] = {
        CCActionInterval::actionWithDuration(1),
        CCRotateTo::actionWithDuration(1, 10),
        CCScaleTo::actionWithDuration(1, 2),
        CCSkewTo::actionWithDuration(1, 10, 10),
        CCFadeTo::actionWithDuration(1, 10),
        CCTintTo::actionWithDuration(1, 1, 2, 3),
        CCMoveTo::actionWithDuration(1, CGPoint{1, 1}),
        CCJumpTo::actionWithDuration(1, CGPoint{1, 1}, 10, 2),
        CCBezierTo::actionWithDuration(1, ccBezierConfig{{1, 1}, {0, 1}, {1, 0}}),
    };
    for (auto& a : noReverse) {
        SCOPED_TRACE(a->className());
        try {
            a->reverse();
            ADD_FAILURE() << "no assertion";
        } catch (const AssertionError& e) {
            EXPECT_EQ(e.message(), "CCIntervalAction: reverse not implemented.");
        }
    }
}

// A base action's copy keeps tag 7, but a move's copy starts with the default -1. A plain
// finite-time action copies into a new object with its duration and tag.
TEST_F(ActionTest, CopiesAreFreshAndCarryOnlyTheirArguments) {
    auto base = CCAction::action();
    base->setTag(7);
    EXPECT_EQ(base->copy()->tag(), 7);
    auto move = CCMoveBy::actionWithDuration(1, CGPoint{1, 2});
    move->setTag(7);
    EXPECT_EQ(move->copy()->tag(), -1);
    // A plain finite-time action copies as one, with its duration and tag.
    auto finite = makeRef<CCFiniteTimeAction>();
    finite->init();
    finite->setDuration(2.5);
    finite->setTag(3);
    Ref<CCFiniteTimeAction> copy = ccCopyAction<CCFiniteTimeAction>(finite.get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, finite);
    EXPECT_DOUBLE_EQ(copy->duration(), 2.5);
    EXPECT_EQ(copy->tag(), 3);
}

// --- node changes -------------------------------------------------------------------------

class NodeActionTest : public ActionTest {
protected:
    // run starts the action on the node and feeds one fraction straight to update, with no frame
    // timing.
    Ref<CCNodeRGBA> node = CCNodeRGBA::node();
    void run(CCActionInterval* a, double t) {
        a->startWithTarget(node);
        a->update(t);
    }
};

// Rotation takes at most half a turn. From 350 to 10 it goes +20 and ends at 370. -10 and 350 are
// the same angle, so it stays at -10. 720 is taken as 0 and turns 90. Both rotation axes end
// alike.
TEST_F(NodeActionTest, RotateToTakesTheShorterWay) {
    struct Case {
        float from, to, endsAt;
    } cases[] = {{350, 10, 370}, {-10, 350, -10}, {720, 90, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        node->setRotation(c.from);
        run(CCRotateTo::actionWithDuration(1, c.to), 1);
        EXPECT_FLOAT_EQ(node->rotationX(), c.endsAt);
        EXPECT_FLOAT_EQ(node->rotationY(), c.endsAt);
    }
}

TEST_F(NodeActionTest, SkewToReducesXByAHalfTurnAndYByAWholeTurn) {
    node->setSkewX(200);
    node->setSkewY(-400);
    auto skew = CCSkewTo::actionWithDuration(1, 0, 0);
    run(skew, 0);
    // 200 has the same tangent as 20, so x starts there; -400 is -40.
    EXPECT_FLOAT_EQ(node->skewX(), 20);
    EXPECT_FLOAT_EQ(node->skewY(), -40);
    // Halfway, each axis is half the way from its reduced start to 0: 10 and -20.
    skew->update(0.5);
    EXPECT_FLOAT_EQ(node->skewX(), 10);
    EXPECT_FLOAT_EQ(node->skewY(), -20);
    skew->update(1);
    EXPECT_FLOAT_EQ(node->skewX(), 0);
    EXPECT_FLOAT_EQ(node->skewY(), 0);

    // Below zero x is reduced by -180; the delta still takes the shorter way.
    node->setSkewX(-190);
    // For y, going from 190 to 0 is -190, which is past a half turn, so a whole turn is added. The
    // delta becomes 170, and y ends at 360.
    node->setSkewY(190);
    run(CCSkewTo::actionWithDuration(1, 170, 0), 0);
    EXPECT_FLOAT_EQ(node->skewX(), -10);
    EXPECT_FLOAT_EQ(node->skewY(), 190);
    run(CCSkewTo::actionWithDuration(1, 170, 0), 1);
    EXPECT_FLOAT_EQ(node->skewX(), 170);  // a delta of exactly 180 is kept
    EXPECT_FLOAT_EQ(node->skewY(), 360);
}

// Copies made after a run use the arguments they were given, not state from the run. The skew copy
// adds 10 and 20 from 0. The jump copy ends at 100 from 0 instead of repeating the 50 that the
// first run moved.
TEST_F(NodeActionTest, CopiesMadeAfterStartCarryTheGivenArguments) {
    node->setSkewX(30);
    auto skewBy = CCSkewBy::actionWithDuration(1, 10, 20);
    run(skewBy, 1);
    node->setSkewX(0);
    node->setSkewY(0);
    run(ccCopyAction<CCSkewBy>(skewBy.get()), 1);
    EXPECT_FLOAT_EQ(node->skewX(), 10);
    EXPECT_FLOAT_EQ(node->skewY(), 20);

    node->setPosition(CGPoint{50, 0});
    auto jumpTo = CCJumpTo::actionWithDuration(1, CGPoint{100, 0}, 10, 1);
    run(jumpTo, 1);
    node->setPosition(CGPoint{0, 0});
    run(ccCopyAction<CCJumpTo>(jumpTo.get()), 1);
    EXPECT_DOUBLE_EQ(node->position().x, 100);
}

// A move-by adds to the position it finds. The 10 set from outside between updates stays, and two
// moves on the same node add up to (100, 50).
TEST_F(NodeActionTest, PositionActionsStackWithOutsideMovement) {
    auto move = CCMoveBy::actionWithDuration(1, CGPoint{100, 0});
    run(move, 0);
    move->update(0.5);
    node->setPosition(CGPoint{node->position().x, node->position().y + 10});
    move->update(1);
    EXPECT_DOUBLE_EQ(node->position().x, 100);
    EXPECT_DOUBLE_EQ(node->position().y, 10);

    // Two moves at once add up.
    node->setPosition(CGPointZero);
    auto right = CCMoveBy::actionWithDuration(1, CGPoint{100, 0});
    auto up = CCMoveBy::actionWithDuration(1, CGPoint{0, 50});
    right->startWithTarget(node);
    up->startWithTarget(node);
    for (double t : {0.5, 1.0}) {
        right->update(t);
        up->update(t);
    }
    EXPECT_DOUBLE_EQ(node->position().x, 100);
    EXPECT_DOUBLE_EQ(node->position().y, 50);

    // The reverse negates the delta.
    auto reversed = dynamic_ref_cast<CCMoveBy>(right->reverse());
    EXPECT_DOUBLE_EQ(reversed->positionDelta().x, -100);
}

TEST_F(NodeActionTest, JumpBezierScaleAndBlinkFollowTheirCurves) {
    node->setPosition(CGPointZero);
    // At 0.25, the first of two jumps is at its peak of 40, plus a quarter of the 20 rise. At 0.5
    // the first jump has landed, leaving half the rise, 10.
    auto jump = CCJumpBy::actionWithDuration(1, CGPoint{0, 20}, 40, 2);
    run(jump, 0.25);
    EXPECT_NEAR(node->position().y, 40 + 20 * 0.25, 1e-5);
    jump->update(0.5);
    EXPECT_NEAR(node->position().y, 10, 1e-5);

    auto bezier = CCBezierBy::actionWithDuration(1, ccBezierConfig{{100, 0}, {0, 50}, {100, 50}});
    // The reverse ends at minus the old end. Its control points are the old ones swapped and
    // shifted by minus the end: (0,50) = (100,50) - (100,0) and (-100,50) = (0,50) - (100,0).
    auto rb = dynamic_ref_cast<CCBezierBy>(bezier->reverse());
    EXPECT_EQ(rb->config().endPosition, (CGPoint{-100, 0}));
    EXPECT_EQ(rb->config().controlPoint_1, (CGPoint{0, 50}));
    EXPECT_EQ(rb->config().controlPoint_2, (CGPoint{-100, 50}));
    node->setPosition(CGPointZero);
    // At 0.5 the cubic weights are 1/8, 3/8, 3/8 and 1/8, so x = 3/8·100 + 1/8·100 = 50 and y =
    // 3/8·50 + 3/8·50 = 37.5.
    run(bezier, 0.5);
    EXPECT_NEAR(node->position().x, 50, 1e-4);
    EXPECT_NEAR(node->position().y, 37.5, 1e-4);

    node->setScale(0.5f);
    // Scaling by 2 from 0.5 ends at 1. The reverse, run from there, brings the scale back to 0.5.
    auto scale = CCScaleBy::actionWithDuration(1, 2);
    run(scale, 1);
    EXPECT_FLOAT_EQ(node->scaleX(), 1);
    run(ccReverseInterval(scale), 1);
    EXPECT_FLOAT_EQ(node->scaleX(), 0.5f);

    node->setVisible(true);
    // Three blinks in 1 s: at 0.1 the node is hidden and at 0.25 it is shown. Stop restores the
    // visibility the node had at start, even though the last update hid it.
    auto blink = CCBlink::actionWithDuration(1, 3);
    run(blink, 0.1);
    EXPECT_FALSE(node->visible());
    blink->update(0.25);
    EXPECT_TRUE(node->visible());
    blink->update(0.1);
    blink->stop();
    EXPECT_TRUE(node->visible());
}

TEST_F(NodeActionTest, OpacityAndColourStayInRangeUnderOvershoot) {
    // Half of 255 becomes 127 for both fades.
    run(CCFadeIn::actionWithDuration(1), 0.5);
    EXPECT_EQ(node->opacity(), 127);
    run(CCFadeOut::actionWithDuration(1), 0.5);
    EXPECT_EQ(node->opacity(), 127);

    // A back ease takes the fraction below 0 and then above 1.
    node->setOpacity(0);
    auto fade = CCEaseBackIn::actionWithAction(CCFadeIn::actionWithDuration(1));
    // A fraction below 0 gives opacity 0, and below at 0.8 one above 1 gives 255; both stay within
    // 0 to 255.
    run(fade, 0.2);
    EXPECT_EQ(node->opacity(), 0);
    auto fadeTo = CCEaseBackOut::actionWithAction(CCFadeTo::actionWithDuration(1, 255));
    node->setOpacity(0);
    run(fadeTo, 0.8);
    EXPECT_EQ(node->opacity(), 255);

    node->setColor(ccColor3B{10, 250, 100});
    // A tint by -20 and +20 from (10, 250, 100) clamps red at 0 and green at 255 and leaves blue
    // alone.
    run(CCTintBy::actionWithDuration(1, -20, 20, 0), 1);
    EXPECT_EQ(node->color().r, 0);
    EXPECT_EQ(node->color().g, 255);
    EXPECT_EQ(node->color().b, 100);

    node->setColor(ccColor3B{0, 0, 0});
    // The eased overshoot drives red to its end of 255 and green past 128.
    auto tint = CCEaseBackOut::actionWithAction(CCTintTo::actionWithDuration(1, 255, 128, 0));
    run(tint, 0.8);
    EXPECT_EQ(node->color().r, 255);
    EXPECT_GT(node->color().g, 128);
}

// A rotate needs a target with rotation, so a bare Object asserts. Fades need colour, so a plain
// CCNode asserts.
TEST_F(NodeActionTest, NodeActionsRejectTargetsWithoutTheProperties) {
    EXPECT_THROW(CCRotateBy::actionWithDuration(1, 10)->startWithTarget(target), AssertionError);
    auto plainNode = CCNode::node();
    EXPECT_THROW(CCFadeIn::actionWithDuration(1)->startWithTarget(plainNode), AssertionError);
}

// A target that is not a node, such as a camera.
class Dolly : public Object, public CCPositionTarget, public CCScaleTarget {
public:
    CGPoint p;
    float sx = 1, sy = 1;
    // Only the position and scale accessors are provided, which is all that the move and scale
    // actions use.
    CGPoint actionPosition() const override { return p; }
    void setActionPosition(const CGPoint& v) override { p = v; }
    float actionScaleX() const override { return sx; }
    float actionScaleY() const override { return sy; }
    void setActionScaleX(float v) override { sx = v; }
    void setActionScaleY(float v) override { sy = v; }
};

// Three updates of 0.5 give the first step 0, then 0.5, then 1. Both actions finish and are
// removed.
TEST_F(ActionTest, MoveAndScaleRunOnTargetsThatAreNotNodes) {
    auto dolly = makeRef<Dolly>();
    CCActionManager manager;
    manager.addAction(CCMoveTo::actionWithDuration(1, CGPoint{40, 20}), dolly, false);
    manager.addAction(CCScaleTo::actionWithDuration(1, 3), dolly, false);
    for (int i = 0; i < 3; ++i) manager.update(0.5);
    EXPECT_EQ(dolly->p, (CGPoint{40, 20}));
    EXPECT_FLOAT_EQ(dolly->sx, 3);
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(dolly), 0u);
}

// --- instant actions -------------------------------------------------------------------

class Receiver : public Object {
public:
    // Each call appends what it received, in call order.
    ActionLog calls;
    void plain() { calls.push_back("plain"); }
    void withNode(Object* n) { calls.push_back(n ? "node" : "null"); }
    void withData(Object*, void* d) { calls.push_back(static_cast<const char*>(d)); }
};

// Hide acts on step(0). The reverse of its copy is a show action, a flip has a reverse, and the
// reverse of a place puts the node at the same point.
TEST_F(NodeActionTest, InstantActionsAndTheirReverses) {
    node->setVisible(true);
    auto hide = CCHide::action();
    hide->startWithTarget(node);
    hide->step(0);
    EXPECT_FALSE(node->visible());
    auto show = ccCopyAction<CCFiniteTimeAction>(hide.get())->reverse();
    EXPECT_TRUE(dynamic_cast<CCShow*>(show.get()));
    auto flip = dynamic_ref_cast<CCFlipX>(CCFlipX::actionWithFlipX(true)->reverse());
    ASSERT_TRUE(flip);
    auto place = CCPlace::actionWithPosition(CGPoint{3, 4});
    auto placeBack = place->reverse();
    placeBack->startWithTarget(node);
    placeBack->step(0);
    EXPECT_EQ(node->position(), (CGPoint{3, 4}));
}

// The move fills the first 0.5 s. The third frame ends it at 10, and all three call-backs fire in
// that frame in sequence order. The node call-back gets the node and logs "node", and the data
// call-back logs the text its data points to.
TEST_F(NodeActionTest, CallbacksRunWhenTheirTurnComes) {
    auto receiver = makeRef<Receiver>();
    CCActionManager manager;
    // Static so that its address stays valid for as long as the action holds it as data.
    static char data[] = "data";
    auto seq = CCSequence::actions({CCMoveBy::actionWithDuration(0.5, CGPoint{10, 0}),
                                    CCCallFunc::actionWithTarget(receiver, callfunc_selector(Receiver::plain)),
                                    CCCallFuncN::actionWithTarget(receiver, callfuncN_selector(Receiver::withNode)),
                                    ccCopyAction<CCCallFuncND>(CCCallFuncND::actionWithTarget(
                                        receiver, callfuncND_selector(Receiver::withData), data).get())});
    manager.addAction(seq, node, false);
    manager.update(0.25);
    manager.update(0.25);
    EXPECT_TRUE(receiver->calls.empty());
    EXPECT_DOUBLE_EQ(node->position().x, 5);
    manager.update(0.25);
    EXPECT_DOUBLE_EQ(node->position().x, 10);
    EXPECT_EQ(receiver->calls, (ActionLog{"plain", "node", "data"}));

    Object* passed = nullptr;
    auto obj = makeRef<Object>();
    // The block's copy still passes obj.
    auto block = ccCopyAction<CCCallBlockO>(CCCallBlockO::actionWithBlock([&](Object* o) { passed = o; }, obj).get());
    block->startWithTarget(node);
    block->step(0);
    EXPECT_EQ(passed, obj.get());
}

// Toggling acts on every update it gets: twice under a reverse-time action
// (fractions 0 and 1), so the node ends as it began. The object and block call-backs and
// their copies pass what they were made with.
TEST_F(NodeActionTest, ToggleAndObjectAndNodeCallbacks) {
    CCActionManager manager;
    node->setVisible(true);
    manager.addAction(CCReverseTime::actionWithAction(CCToggleVisibility::action()), node, false);
    manager.update(0);
    EXPECT_FALSE(node->visible());
    manager.update(0.1);
    EXPECT_TRUE(node->visible());
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(node), 0u);

    auto receiver = makeRef<Receiver>();
    auto argument = CCNode::node();
    // The object call-back passes argument rather than the node, so both it and its copy log
    // "node", and both block actions receive the node.
    auto callO = CCCallFuncO::actionWithTarget(receiver, callfuncO_selector(Receiver::withNode), argument);
    CCNode* blockGot = nullptr;
    auto blockN = CCCallBlockN::actionWithBlock([&](CCNode* n) { blockGot = n; });
    for (Ref<CCAction> a : {Ref<CCAction>(callO), ccCopyAction<CCAction>(callO.get()), Ref<CCAction>(blockN),
                            ccCopyAction<CCAction>(blockN.get())}) {
        a->startWithTarget(node);
        a->step(0);
    }
    EXPECT_EQ(receiver->calls, (ActionLog{"node", "node"}));
    EXPECT_EQ(blockGot, node.get());
    // The argument object lives as long as the action.
    EXPECT_GT(argument->retainCount(), 1u);
}

// A repeat or a targeted action made without an action to run does
// nothing: it is done on its second frame, leaves the target alone and is
// removed like any other action; its copy and reverse do the same.
TEST_F(NodeActionTest, RepeatAndTargetedActionWithoutAnActionDoNothing) {
    // With no action to run, the repeat, its copy, its reverse and the targeted action all have
    // duration FLT_EPSILON. The targeted action with no target keeps its move's 1 s.
    auto rep = CCRepeat::actionWithAction(nullptr, 3);
    Ref<CCAction> actions[] = {rep,
                               ccCopyAction<CCRepeat>(rep.get()),
                               rep->reverse(),
                               CCTargetedAction::actionWithTarget(node, nullptr),
                               CCTargetedAction::actionWithTarget(nullptr, CCMoveBy::actionWithDuration(1, {10, 0}))};
    CCActionManager manager;
    for (const auto& a : actions) {
        ASSERT_TRUE(a);
        EXPECT_DOUBLE_EQ(static_cast<CCFiniteTimeAction*>(a.get())->duration(),
                         a == actions[4] ? 1.0 : double(FLT_EPSILON));
        manager.addAction(a, node, false);
    }
    // All five run on the first frame. The second frame ends the four FLT_EPSILON actions, and the
    // third ends the 1 s one.
    manager.update(0.5);
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(node), 5u);
    manager.update(0.5);
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(node), 1u);  // the 1 s one
    manager.update(0.5);
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(node), 0u);
    EXPECT_EQ(node->position(), CGPointZero);
}

// A repeat-forever or a speed action without an action to run keeps
// running and changes nothing, as do their copies and reverses, and stops
// cleanly.
TEST_F(NodeActionTest, ForeverAndSpeedWithoutAnActionRunAndChangeNothing) {
    auto forever = CCRepeatForever::actionWithAction(nullptr);
    auto speed = CCSpeed::actionWithAction(nullptr, 2);
    Ref<CCAction> actions[] = {forever, forever->copy(), forever->reverse(), speed, speed->copy(), speed->reverse()};
    CCActionManager manager;
    for (const auto& a : actions) {
        ASSERT_TRUE(a);
        manager.addAction(a, node, false);
    }
    // Three frames leave all six running, with no effect on the node.
    for (int i = 0; i < 3; ++i) manager.update(0.5);
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(node), 6u);
    EXPECT_EQ(node->position(), CGPointZero);
    manager.removeAllActionsFromTarget(node);
    // Stopping speed again after its removal raises nothing.
    speed->stop();
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(node), 0u);
}

// A targeted action run on a layer moves another node, and is stopped and
// removed through the layer's record when done.
TEST_F(NodeActionTest, TargetedActionMovesItsForcedTarget) {
    // The move acts on node, not on layer; the record that runs the action and removes it is
    // layer's.
    CCActionManager manager;
    auto layer = CCNode::node();
    auto targeted = CCTargetedAction::actionWithTarget(node, CCMoveBy::actionWithDuration(1, CGPoint{10, 0}));
    manager.addAction(targeted, layer, false);
    for (int i = 0; i < 3; ++i) manager.update(0.5);
    EXPECT_DOUBLE_EQ(node->position().x, 10);
    EXPECT_EQ(layer->position(), CGPointZero);
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(layer), 0u);
    EXPECT_EQ(manager.numberOfRunningActionsInTarget(node), 0u);
    auto copy = ccCopyAction<CCTargetedAction>(targeted.get());
    // The copy keeps its forced target and the duration of the inner move.
    EXPECT_EQ(copy->forcedTarget(), node.get());
    EXPECT_DOUBLE_EQ(copy->duration(), 1);
}

// --- tween and splines --------------------------------------------------------------------

class Dial : public Object {
public:
    // Starts at -1 so that a missing write is visible. Other keys go to Object's handling.
    float angle = -1;
    bool setValueForKey(const std::string& key, const Value& v) override {
        if (key != "angle") return Object::setValueForKey(key, v);
        angle = v.floatValue();
        return true;
    }
};

// Over 0 to 10, update(1) sets exactly 10 and update(0) sets 0.
TEST_F(ActionTest, TweenSetsTheKeyedValueAndItsCopyCarriesKeyAndEnds) {
    auto dial = makeRef<Dial>();
    auto tween = CCActionTween::actionWithDuration(2, "angle", 0, 10);
    tween->startWithTarget(dial);
    tween->update(0);
    EXPECT_FLOAT_EQ(dial->angle, 0);
    tween->update(1);
    EXPECT_EQ(dial->angle, 10);

    // The copy keeps the 2 s duration and the key, so 0.5 sets 5.
    auto copy = ccCopyAction<CCActionTween>(tween.get());
    EXPECT_EQ(copy->duration(), 2);
    copy->startWithTarget(dial);
    copy->update(0.5);
    EXPECT_FLOAT_EQ(dial->angle, 5);

    // The reverse keeps the key and swaps from and to.
    auto rev = dynamic_ref_cast<CCActionTween>(tween->reverse());
    EXPECT_EQ(rev->key(), "angle");
    EXPECT_EQ(rev->from(), 10);
    EXPECT_EQ(rev->to(), 0);

    auto unknown = CCActionTween::actionWithDuration(1, "nope", 0, 1);
    unknown->startWithTarget(dial);
    // A key the target does not handle asserts on the first update that writes it.
    EXPECT_THROW(unknown->update(0), AssertionError);
}

TEST_F(NodeActionTest, CatmullRomPassesThroughItsPointsAndFollowsOutsideMoves) {
    auto points = CCPointArray::arrayWithCapacity(3);
    points->addControlPoint(CGPoint{0, 0});
    points->addControlPoint(CGPoint{100, 0});
    points->addControlPoint(CGPoint{100, 100});
    // Indexes below 0 clamp to the first point, and indexes past the end clamp to the last.
    EXPECT_EQ(points->getControlPointAtIndex(-1), (CGPoint{0, 0}));
    EXPECT_EQ(points->getControlPointAtIndex(8), (CGPoint{100, 100}));

    auto spline = CCCatmullRomTo::actionWithDuration(2, points);
    // Three points make two segments, so 0.5 lands exactly on the middle point (100, 0).
    run(spline, 0.5);
    EXPECT_NEAR(node->position().x, 100, 1e-9);
    EXPECT_NEAR(node->position().y, 0, 1e-9);
    node->setPosition(CGPoint{node->position().x + 5, node->position().y});  // an outside jump
    // The outside move is added on the next update only. A second update at the same fraction puts
    // the node back on the curve, 5 to the left.
    spline->update(0.75);
    CGPoint shifted = node->position();
    spline->update(0.75);  // no new move: back on the curve
    EXPECT_NEAR(shifted.x - node->position().x, 5, 1e-9);
    // At 1 the node ends exactly on the last point.
    spline->update(1);
    EXPECT_EQ(node->position(), (CGPoint{100, 100}));

    // The copy shares the points; the reverse runs them backwards.
    auto copy = ccCopyAction<CCCardinalSplineTo>(spline.get());
    // The copy holds the same point array object.
    EXPECT_EQ(copy->points(), points.get());
    auto rev = dynamic_ref_cast<CCCardinalSplineTo>(spline->reverse());
    EXPECT_EQ(rev->points()->getControlPointAtIndex(0), (CGPoint{100, 100}));
    // Catmull-Rom uses tension 0.5.
    EXPECT_EQ(rev->tension(), 0.5);
}

// With a single point, the absolute spline holds the node on it at every fraction. The relative
// spline adds the point to the start, (1,1)+(7,9) = (8,10), and an empty point array asserts.
TEST_F(NodeActionTest, SplineWithOnePointHoldsTheNodeOnIt) {
    auto points = CCPointArray::arrayWithCapacity(1);
    points->addControlPoint(CGPoint{7, 9});
    auto spline = CCCardinalSplineTo::actionWithDuration(1, points, 0.2);
    node->setPosition(CGPointZero);
    for (double t : {0.0, 0.4, 1.0}) {
        run(spline, t);
        EXPECT_EQ(node->position(), (CGPoint{7, 9}));
    }
    auto by = CCCatmullRomBy::actionWithDuration(1, points);
    node->setPosition(CGPoint{1, 1});
    run(by, 0.3);
    EXPECT_EQ(node->position(), (CGPoint{8, 10}));
    EXPECT_THROW(CCCatmullRomTo::actionWithDuration(1, CCPointArray::arrayWithCapacity(1)), AssertionError);
}

// The points (0,0), (10,0) and (10,10) are offsets from the start. The reverse starts from the end
// and goes back through the same corners: (0,0), (10,0)-(10,10) = (0,-10) and (0,0)-(10,10) =
// (-10,-10).
TEST_F(NodeActionTest, RelativeSplineReverseLeadsBackThroughTheSameCorners) {
    auto points = CCPointArray::arrayWithCapacity(3);
    points->addControlPoint(CGPoint{0, 0});
    points->addControlPoint(CGPoint{10, 0});
    points->addControlPoint(CGPoint{10, 10});
    auto rev = dynamic_ref_cast<CCCardinalSplineBy>(CCCardinalSplineBy::actionWithDuration(1, points, 0)->reverse());
    ASSERT_TRUE(rev);
    EXPECT_EQ(rev->points()->controlPoints(), (std::vector<CGPoint>{{0, 0}, {0, -10}, {-10, -10}}));
}

}  // namespace
