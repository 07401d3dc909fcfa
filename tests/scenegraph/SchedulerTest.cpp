/*
 * Tests the scheduler owned by the shared director: selector timers with an interval, repeat count
 * and delay, keyed block timers, per-frame updates ordered by priority, time scaling, pausing, and
 * removal during a pass. Each Target writes every callback it receives into the file-level journal
 * and keeps the delta it was given. A test schedules targets, drives passes through
 * SchedulerTest::frames, and compares the journal or the recorded deltas with expected values.
 * Retain counts are read before and after, to check that the scheduler holds a target only while
 * it has a timer or update for it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "SceneTestSupport.h"

namespace {

using Journal = std::vector<std::string>;
// Shared by every Target so one list shows the order of callbacks across targets; SetUp clears it
// per test, and tests clear it again to look at a single later pass.
Journal journal;

// A target that writes each callback to the journal with what it received.
class Target : public Object, public CCUpdatable {
public:
    explicit Target(std::string name) : name(std::move(name)) {}
    static Ref<Target> named(const std::string& name) { return Ref<Target>(new Target(name)); }

    // The journal entry comes before the hook, so a callback that unschedules things from inside
    // the pass is still recorded as having run.
    void update(double dt) override {
        journal.push_back(name + ".update");
        updates.push_back(dt);
        if (onUpdate) onUpdate();
    }
    // tick and tock are two distinct selectors, so one target can hold two timers at once, as the
    // self-removal test needs.
    void tick(double dt) {
        journal.push_back(name + ".tick");
        ticks.push_back(dt);
        if (onTick) onTick();
    }
    void tock(double dt) {
        journal.push_back(name + ".tock");
        tocks.push_back(dt);
        if (onTock) onTock();
    }

    std::string name;
    std::vector<double> updates, ticks, tocks;
    // Hooks are empty by default and the callbacks test them before calling, so a target without
    // hooks only records.
    std::function<void()> onUpdate, onTick, onTock;
};

// The same selector handles are used to schedule and to unschedule, so a call with kTock never
// touches the kTick timer.
const SEL_SCHEDULE kTick = schedule_selector(Target::tick);
const SEL_SCHEDULE kTock = schedule_selector(Target::tock);

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    // Timers cancel themselves through the director's scheduler, so the
    // tests use that one.
    CCScheduler* scheduler() { return CCDirector::sharedDirector()->scheduler(); }
    // Each delta is one scheduler pass, fed in order; a pass's first step for a new timer only
    // starts its count, which is why several tests begin with a 0 delta.
    void frames(const std::vector<double>& deltas) {
        for (double dt : deltas) scheduler()->update(dt);
    }
};

struct TimerCase {
    const char* name;
    double interval;
    uint32_t repeat;
    double delay;
    std::vector<double> deltas;
    // Trace of the repeat-2 case: interval 1, eight 0.5 passes; pass 1 starts the count, passes 3,
    // 5 and 7 reach 1.0 and run, and after the third run the timer is gone.
    std::vector<double> expectedRuns;  // the elapsed time each run receives
    // When true, the timer has ended on its own by the last delta, so the retain taken at
    // scheduling has already been given back.
    bool removedAtEnd;
};

TEST_F(SchedulerTest, TimersRunByIntervalRepeatAndDelay) {
    const std::vector<TimerCase> cases = {
        {"every frame from the second pass", 0, kCCRepeatEndless, 0, {0.1, 0.1, 0.1}, {0.1, 0.1}, false},
        {"repeat 2 runs three times then goes", 1, 2, 0, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5},
         {1.0, 1.0, 1.0}, true},
        {"delay first, excess counts toward the next run", 1, kCCRepeatEndless, 2, {0, 1.5, 0.7, 0.5, 0.4},
         {2.2, 1.1}, false},
        {"once after a delay", 0, 0, 0.5, {0.1, 0.3, 0.3, 0.3}, {0.6}, true},
        {"interval accumulates uneven frames", 0.25, kCCRepeatEndless, 0, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
         {0.3}, false},
    };
    // Trace of the delay case: passes of 0, 1.5 and 0.7 reach 2.2 against a delay of 2, which runs
    // with 2.2; the excess 0.2 plus 0.5 and 0.4 gives 1.1 for the next run at interval 1.
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Target> t = Target::named("t");
        unsigned retainsBefore = t->retainCount();
        scheduler()->scheduleSelector(kTick, t, c.interval, c.repeat, c.delay, false);
        EXPECT_EQ(t->retainCount(), retainsBefore + 1) << "the scheduler holds its targets";
        frames(c.deltas);
        ASSERT_EQ(t->ticks.size(), c.expectedRuns.size());
        for (size_t i = 0; i < c.expectedRuns.size(); ++i) EXPECT_NEAR(t->ticks[i], c.expectedRuns[i], 1e-9);
        EXPECT_EQ(t->retainCount(), c.removedAtEnd ? retainsBefore : retainsBefore + 1);
        // Called also for cases whose timer already ended, and the count must stay at the
        // baseline, so the scheduler does not release a target twice.
        scheduler()->unscheduleAllForTarget(t);
        EXPECT_EQ(t->retainCount(), retainsBefore);
    }
}

TEST_F(SchedulerTest, SchedulingTheSameSelectorAgainOnlyChangesTheInterval) {
    Ref<Target> t = Target::named("t");
    // Scheduling kTick again with interval 1 leaves a single timer: over passes {0, 1, 1} an
    // interval of 5 would never fire, and two timers would give four ticks.
    scheduler()->scheduleSelector(kTick, t, 5, false);
    scheduler()->scheduleSelector(kTick, t, 1, false);
    frames({0, 1, 1});
    EXPECT_EQ(t->ticks.size(), 2u) << "one timer, with the second interval";

    // Block timers are matched by key equality.
    int runsA = 0, runsB = 0;
    scheduler()->scheduleBlockForKey("k", t, 0, kCCRepeatEndless, 0, false, [&](double) { ++runsA; });
    // An equal string key finds the existing timer, so the second block is never installed and
    // runsB stays 0, while runsA counts the two passes after the starting one.
    scheduler()->scheduleBlockForKey(std::string("k"), t, 0, kCCRepeatEndless, 0, false,
                                     [&](double) { ++runsB; });
    frames({0, 0.1, 0.1});
    EXPECT_EQ(runsA, 2);
    EXPECT_EQ(runsB, 0);
    scheduler()->unscheduleBlockForKey("k", t);
    frames({0.1});
    EXPECT_EQ(runsA, 2);
    // Unscheduling with neither target nor key does nothing; either alone fails.
    EXPECT_NO_THROW(scheduler()->unscheduleBlockForKey("", nullptr));
    EXPECT_EQ(assertionMessage([&] { scheduler()->unscheduleBlockForKey("", t); }), "key MUST not be NULL");
    EXPECT_EQ(assertionMessage([&] { scheduler()->unscheduleBlockForKey("k", nullptr); }), "Target MUST not be nil");
}

TEST_F(SchedulerTest, TimersMayUnscheduleThemselvesAndOthersDuringThePass) {
    Ref<Target> a = Target::named("a"), b = Target::named("b");
    unsigned bRetains = b->retainCount();
    scheduler()->scheduleSelector(kTick, a, 0, false);
    scheduler()->scheduleSelector(kTock, a, 0, false);
    scheduler()->scheduleSelector(kTick, b, 0, false);
    // a.tick removes itself and b's whole entry; a.tock, which moves into
    // a.tick's slot, still runs in the same pass, b does not.
    a->onTick = [&] {
        scheduler()->unscheduleSelector(kTick, a);
        scheduler()->unscheduleAllForTarget(b);
    };
    // After this starting pass every timer has a count; the journal is cleared so only the next
    // pass is compared.
    frames({0});  // first steps only start the count
    journal.clear();
    frames({0.1});
    EXPECT_EQ(journal, (Journal{"a.tick", "a.tock"}));
    // b's entry was removed during the pass, so b is back to its retain count before scheduling.
    EXPECT_EQ(b->retainCount(), bRetains);

    // The last timer of the running target removes the entry after its step.
    unsigned aRetains = a->retainCount();
    a->onTock = [&] { scheduler()->unscheduleAllForTarget(a); };
    journal.clear();
    // Two passes but a single a.tock: a.tock removes a's last timer in the first pass, so nothing
    // remains for the second.
    frames({0.1, 0.1});
    EXPECT_EQ(journal, (Journal{"a.tock"}));
    // The entry is dropped after the running step finishes, giving back exactly one retain, and a
    // target with no entry reports not paused.
    EXPECT_EQ(a->retainCount(), aRetains - 1);
    EXPECT_FALSE(scheduler()->isTargetPaused(a));
}

TEST_F(SchedulerTest, UpdatesRunByPriorityBeforeTimers) {
    Ref<Target> p3 = Target::named("p3"), z1 = Target::named("z1"), m5 = Target::named("m5"),
                z2 = Target::named("z2"), timer = Target::named("timer");
    scheduler()->scheduleSelector(kTick, timer, 0, false);
    scheduler()->scheduleUpdateForTarget(p3, 3, false);
    scheduler()->scheduleUpdateForTarget(z1, 0, false);
    scheduler()->scheduleUpdateForTarget(m5, -5, false);
    scheduler()->scheduleUpdateForTarget(z2, 0, false);
    // Expected order: negative priority first, equal priorities in scheduling order (z1 before
    // z2), then positive; updates run even in the starting pass, while the timer only ticks in the
    // second pass, after all updates.
    frames({0, 0.1});
    EXPECT_EQ(journal, (Journal{"m5.update", "z1.update", "z2.update", "p3.update", "m5.update", "z1.update",
                                "z2.update", "p3.update", "timer.tick"}));
}

TEST_F(SchedulerTest, UpdateUnscheduledDuringThePassStopsAtOnceAndRescheduleKeepsIt) {
    Ref<Target> first = Target::named("first"), second = Target::named("second"), third = Target::named("third");
    scheduler()->scheduleUpdateForTarget(first, -1, false);
    scheduler()->scheduleUpdateForTarget(second, 1, false);
    scheduler()->scheduleUpdateForTarget(third, 2, false);
    unsigned secondRetains = second->retainCount();

    // second is skipped in this very pass, yet its retain is only given back once the pass ends.
    first->onUpdate = [&] { scheduler()->unscheduleUpdateForTarget(second); };
    frames({0.1});
    EXPECT_EQ(journal, (Journal{"first.update", "third.update"}));
    EXPECT_EQ(second->retainCount(), secondRetains - 1) << "removed at the end of the pass";

    // Unscheduled and scheduled again in the same pass: kept, old priority.
    scheduler()->scheduleUpdateForTarget(second, 1, false);
    // third is removed and scheduled again at -10 within one pass; it keeps its place at priority
    // 2, after second, in both following passes.
    first->onUpdate = [&] {
        scheduler()->unscheduleUpdateForTarget(third);
        scheduler()->scheduleUpdateForTarget(third, -10, false);
    };
    journal.clear();
    frames({0.1, 0.1});
    EXPECT_EQ(journal, (Journal{"first.update", "second.update", "third.update", "first.update", "second.update",
                                "third.update"}));
}

TEST_F(SchedulerTest, TimeScaleScalesUpdatesAndTimers) {
    Ref<Target> t = Target::named("t");
    scheduler()->setTimeScale(0.5);
    scheduler()->scheduleUpdateForTarget(t, 0, false);
    scheduler()->scheduleSelector(kTick, t, 0, false);
    // With scale 0.5 each 0.2 pass delivers 0.1 to the update; the timer's first pass only starts
    // its count, so it ticks once.
    frames({0.2, 0.2});
    EXPECT_EQ(t->updates, (std::vector<double>{0.1, 0.1}));
    EXPECT_EQ(t->ticks, (std::vector<double>{0.1}));
}

TEST_F(SchedulerTest, PausedTargetsKeepTheirElapsedTime) {
    Ref<Target> t = Target::named("t"), low = Target::named("low");
    scheduler()->scheduleSelector(kTick, t, 1, false);
    scheduler()->scheduleUpdateForTarget(t, 5, false);
    scheduler()->scheduleUpdateForTarget(low, -5, false);
    // Pass 1 starts the timer count, pass 2 brings it to 0.6, and t's update runs in both, giving
    // the two updates checked after the pause.
    frames({0, 0.6});
    scheduler()->pauseTarget(t);
    EXPECT_TRUE(scheduler()->isTargetPaused(t));
    // Ten seconds pass while paused and none of it counts: after resuming, 0.6 plus 0.5 gives a
    // single tick of 1.1.
    frames({5, 5});
    EXPECT_TRUE(t->ticks.empty());
    EXPECT_EQ(t->updates.size(), 2u);
    scheduler()->resumeTarget(t);
    frames({0.5});
    EXPECT_EQ(t->ticks, (std::vector<double>{1.1}));

    // Pausing by minimum priority takes every timer entry but only updates at
    // or above the minimum; resuming the returned set undoes it.
    std::vector<Ref<Object>> paused = scheduler()->pauseAllTargetsWithMinPriority(0);
    EXPECT_EQ(paused.size(), 1u) << "each target once";
    low->updates.clear();
    t->updates.clear();
    frames({0.1});
    EXPECT_EQ(low->updates.size(), 1u);
    EXPECT_TRUE(t->updates.empty());
    scheduler()->resumeTargets(paused);
    frames({0.1});
    EXPECT_EQ(t->updates.size(), 1u);
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityTakesEveryTimerAndHigherUpdates) {
    Ref<Target> low = Target::named("low"), zero = Target::named("zero"), high = Target::named("high"),
                timed = Target::named("timed");
    unsigned baseline = low->retainCount();
    scheduler()->scheduleUpdateForTarget(low, -3, false);
    scheduler()->scheduleUpdateForTarget(zero, 0, false);
    scheduler()->scheduleUpdateForTarget(high, 4, false);
    scheduler()->scheduleSelector(kTick, timed, 0, false);
    scheduler()->scheduleUpdateForTarget(timed, -7, false);

    // high (priority 4) is removed by the minimum, and timed also loses its -7 update because it
    // has a timer, which leaves low and zero.
    scheduler()->unscheduleAllWithMinPriority(1);
    frames({0.1});
    EXPECT_EQ(journal, (Journal{"low.update", "zero.update"}))
        << "a target with a timer loses its update too, whatever its priority";
    EXPECT_EQ(high->retainCount(), baseline);
    EXPECT_EQ(timed->retainCount(), baseline);

    scheduler()->unscheduleAll();
    EXPECT_EQ(low->retainCount(), baseline);
    EXPECT_EQ(zero->retainCount(), baseline);
}

TEST_F(SchedulerTest, MisuseFailsAssertionsAndUnknownTargetsAreIgnored) {
    Ref<Target> t = Target::named("t");
    // t's timer is paused from the start; a second selector for t with paused false then fails its
    // assertion.
    scheduler()->scheduleSelector(kTick, t, 0, true);
    EXPECT_THROW(scheduler()->scheduleSelector(kTock, t, 0, false), AssertionError);
    EXPECT_THROW(scheduler()->scheduleSelector(nullptr, t, 0, false), AssertionError);
    EXPECT_THROW(scheduler()->scheduleSelector(kTick, nullptr, 0, false), AssertionError);
    EXPECT_THROW(scheduler()->pauseTarget(nullptr), AssertionError);

    Ref<Target> stranger = Target::named("stranger");
    // None of these calls names a target the scheduler knows, and each returns without failing.
    scheduler()->unscheduleSelector(kTick, stranger);
    scheduler()->unscheduleUpdateForTarget(stranger);
    scheduler()->unscheduleAllForTarget(nullptr);
    scheduler()->unscheduleSelector(nullptr, nullptr);
    EXPECT_FALSE(scheduler()->isTargetPaused(stranger));
}

}  // namespace
