/*
 * Exercises the action manager's per-target records. Each frame the manager steps the actions of
 * every unpaused target in order and stops and frees finished ones. It must also keep working when
 * an action removes, adds or pauses actions from inside its own step. Scripted is an interval
 * action that appends to a shared log on each update, on stop and in its destructor, and it runs
 * optional scripts from update or stop. The fixture's frame() clears that log, runs one manager
 * update and returns what was logged, so each expectation lists one frame's steps, stops and frees
 * in the order they happened.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCActionManager.h"

namespace {

using Log = std::vector<std::string>;

// An interval action that logs its updates, stop and release, and runs a
// script from inside its update or stop.
class Scripted : public CCActionInterval {
public:
    // Builds a Scripted through initWithDuration. The name prefixes every log entry, and the
    // default 10 s keeps the action running through the frames the tests use.
    static Ref<Scripted> make(Log* log, std::string name, double duration = 10) {
        auto a = makeRef<Scripted>();
        a->initWithDuration(duration);
        a->log = log;
        a->name = std::move(name);
        return a;
    }
    // The destructor entry shows when the last reference goes. For actions added through add(),
    // that reference is the manager's.
    ~Scripted() override {
        if (log) log->push_back(name + " freed");
    }
    void update(double) override {
        log->push_back(name);
        if (onUpdate) {
            // The script runs from a copy, so the closure stays alive even if onUpdate changes
            // while it runs.
            auto script = onUpdate;
            script();
        }
    }
    void stop() override {
        // Logged before onStop and before the base stop, so anything onStop does appears after the
        // stop entry.
        log->push_back(name + " stop");
        if (onStop) onStop();
        CCActionInterval::stop();
    }

    // Points at the fixture's log. When it is null, the destructor skips its entry.
    Log* log = nullptr;
    std::string name;
    std::function<void()> onUpdate;
    std::function<void()> onStop;
};

class ActionManagerTest : public ::testing::Test {
protected:
    Log log;
    Ref<CCActionManager> manager = makeRef<CCActionManager>();
    Ref<Object> t1 = makeRef<Object>();
    Ref<Object> t2 = makeRef<Object>();
    Ref<Object> t3 = makeRef<Object>();

    // Adds without keeping a reference of the test's own.
    Scripted* add(const std::string& name, Object* target, double duration = 10) {
        auto a = Scripted::make(&log, name, duration);
        manager->addAction(a, target, false);
        // The manager holds the only reference, so removing the action frees it and logs its freed
        // entry.
        return a.get();
    }
    // Runs one manager update of dt and returns only what that update logged.
    Log frame(double dt = 0.1) {
        log.clear();
        manager->update(dt);
        return log;
    }
    void TearDown() override {
        manager = nullptr;  // frees what is left while the log is alive
    }
};

// A plain CCAction is stopped after its first update: its target is cleared, its original target
// is kept, and t1 has no running actions left.
TEST_F(ActionManagerTest, DoneActionsAreStoppedAndRemovedOthersAreNot) {
    auto plain = CCAction::action();
    manager->addAction(plain, t1, false);
    EXPECT_EQ(plain->target(), t1.get());
    manager->update(0.1);
    EXPECT_EQ(plain->target(), nullptr);  // stopped
    EXPECT_EQ(plain->originalTarget(), t1.get());
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t1), 0u);

    // A 0.1 s action is stepped on each frame. On the second frame it is done, so the manager
    // stops it and drops its last reference in that same frame.
    add("short", t1, 0.1);
    EXPECT_EQ(frame(), (Log{"short"}));
    EXPECT_EQ(frame(), (Log{"short", "short stop", "short freed"}));

    // Removal by any other way sends no stop.
    add("long", t1);
    log.clear();
    manager->removeAllActionsFromTarget(t1);
    EXPECT_EQ(log, (Log{"long freed"}));
}

// The first action for t1 makes a record that retains t1 once. Adding an action already in the
// manager asserts, and removing the last action releases t1.
TEST_F(ActionManagerTest, RecordsRetainTheirTargetUntilTheLastActionGoes) {
    unsigned before = t1->retainCount();
    Scripted* a = add("a", t1);
    EXPECT_EQ(t1->retainCount(), before + 1);
    EXPECT_THROW(manager->addAction(a, t1, false), AssertionError);
    manager->removeAction(a);
    EXPECT_EQ(t1->retainCount(), before);
    // Removing what is not there does nothing.
    manager->removeAction(nullptr);
    manager->removeAllActionsFromTarget(t2);
    manager->removeAllActionsFromTarget(nullptr);
}

// Pausing t1 marks its record. A later addition with paused false joins that record without
// clearing the mark, so only c runs.
TEST_F(ActionManagerTest, PausedRecordsKeepTheirFlag) {
    add("a", t1);
    manager->pauseTarget(t1);
    add("b", t1);  // added unpaused, but the record stays paused
    add("c", t2);
    EXPECT_EQ(frame(), (Log{"c"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t1), 2u);

    manager->pauseTarget(t2);
    add("d", t3);
    // pauseAllRunningActions returns only the targets it paused itself.
    auto paused = manager->pauseAllRunningActions();
    ASSERT_EQ(paused.size(), 1u);  // t1 and t2 were already paused
    EXPECT_EQ(paused[0].get(), t3.get());
    // Resuming that list runs d again, while t1 stays paused until it is resumed on its own.
    manager->resumeTargets(paused);
    EXPECT_EQ(frame(), (Log{"d"}));
    manager->resumeTarget(t1);
    EXPECT_EQ(frame(), (Log{"a", "b", "d"}));

    // A record made anew takes the flag of its first addition.
    manager->removeAllActionsFromTarget(t3);
    add("e", t3);
    // e's record is removed as well, so f's paused addition makes a fresh, paused record and only
    // a and b run.
    manager->removeAllActionsFromTarget(t3);
    manager->addAction(Scripted::make(&log, "f"), t3, true);
    EXPECT_EQ(frame(), (Log{"a", "b"}));
}

TEST_F(ActionManagerTest, ActionRemovingItselfIsFreedAfterItsStep) {
    Scripted* a = add("a", t1, 0.01);  // done after its second step
    add("b", t1);
    // The script removes a while the manager is stepping it.
    a->onUpdate = [&] {
        manager->removeAction(a);
        log.push_back("removed");
    };
    // Kept alive through its step, not asked isDone, not stopped; the action
    // that moved into its place is stepped next.
    EXPECT_EQ(frame(), (Log{"a", "removed", "a freed", "b"}));
    EXPECT_EQ(frame(), (Log{"b"}));
}

// The manager calls stop once a is done. A removal from inside that stop frees a right after it
// and leaves t1 with nothing running.
TEST_F(ActionManagerTest, ActionRemovingItselfInItsStopIsFreed) {
    Scripted* a = add("a", t1, 0.01);
    a->onStop = [&] { manager->removeAction(a); };
    frame();
    EXPECT_EQ(frame(), (Log{"a", "a stop", "a freed"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t1), 0u);
}

// On the second frame, other steps first. The sequence then finishes first and runs the block,
// which clears t1: other is freed at once, while first lives until the sequence's step ends and
// the sequence itself is freed. t1's record goes with it.
TEST_F(ActionManagerTest, SequenceRemovingAllActionsOfItsTargetSurvivesItsStep) {
    unsigned before = t1->retainCount();
    add("other", t1);
    auto clear = CCCallBlock::actionWithBlock([&] {
        manager->removeAllActionsFromTarget(t1);
        log.push_back("cleared");
    });
    auto seq = CCSequence::actionOne(Scripted::make(&log, "first", 0.1), clear);
    manager->addAction(seq, t1, false);
    // Dropping the local reference leaves the manager as the only owner of the sequence.
    seq = nullptr;
    frame();
    Log l = frame();
    EXPECT_EQ(l, (Log{"other", "first", "first stop", "other freed", "cleared", "first freed"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t1), 0u);
    EXPECT_EQ(t1->retainCount(), before);  // the record is gone
}

TEST_F(ActionManagerTest, ActionsAddedDuringTheWalk) {
    add("t1", t1);
    Scripted* driver = add("t2", t2);
    bool once = true;
    // The flag limits the additions to the first frame, so the second frame shows the settled
    // order.
    driver->onUpdate = [&] {
        if (!once) return;
        once = false;
        add("same", t2);     // stepped this frame, after the older ones
        add("earlier", t1);  // t1 was walked already: next frame
        add("fresh", t3);    // new record at the end: this frame
    };
    EXPECT_EQ(frame(), (Log{"t1", "t2", "same", "fresh"}));
    EXPECT_EQ(frame(), (Log{"t1", "earlier", "t2", "same", "fresh"}));
}

// Clearing the record during a's step frees a once its step ends. The action added straight after
// waits a frame, even though t1 is the target being walked.
TEST_F(ActionManagerTest, ClearingItsTargetAndAddingAgainWaitsForTheNextFrame) {
    Scripted* a = add("a", t1);
    a->onUpdate = [&] {
        manager->removeAllActionsFromTarget(t1);
        add("new", t1);
    };
    EXPECT_EQ(frame(), (Log{"a", "a freed"}));
    EXPECT_EQ(frame(), (Log{"new"}));
}

TEST_F(ActionManagerTest, RemovingTheNextRecordOrPausingItsOwnTarget) {
    Scripted* a = add("a", t1);
    add("a2", t1);
    add("b", t2);
    add("c", t3);
    // Runs on each step of a. By the second frame t1 is paused and t2 is gone, so the script does
    // not run again.
    a->onUpdate = [&] {
        manager->removeAllActionsFromTarget(t2);
        manager->pauseTarget(t1);
    };
    // t1's second action still runs this frame; t2's record is gone.
    EXPECT_EQ(frame(), (Log{"a", "b freed", "a2", "c"}));
    EXPECT_EQ(frame(), (Log{"c"}));
}

// Lookup by tag returns the earliest-added match, and removeActionByTag removes only that one.
// Once first is gone, second is found.
TEST_F(ActionManagerTest, TagsFindTheEarliestMatch) {
    Scripted* first = add("first", t1);
    Scripted* second = add("second", t1);
    first->setTag(5);
    second->setTag(5);
    EXPECT_EQ(manager->getActionByTag(5, t1), first);
    EXPECT_EQ(manager->getActionByTag(6, t1), nullptr);
    EXPECT_EQ(manager->getActionByTag(5, t2), nullptr);
    manager->removeActionByTag(5, t1);
    EXPECT_EQ(log, (Log{"first freed"}));
    EXPECT_EQ(manager->getActionByTag(5, t1), second);

    // A tag of -1, a null target or a null action each raise an assertion.
    for (auto call : std::vector<std::function<void()>>{
             [&] { manager->getActionByTag(-1, t1); },
             [&] { manager->removeActionByTag(-1, t1); },
             [&] { manager->removeActionByTag(5, nullptr); },
             [&] { manager->addAction(nullptr, t1, false); },
             [&] { manager->addAction(CCAction::action(), nullptr, false); },
         }) {
        EXPECT_THROW(call(), AssertionError);
    }
}

// Every record is emptied, with each action freed in record order, and the next frame steps
// nothing.
TEST_F(ActionManagerTest, RemoveAllActionsEmptiesEveryRecord) {
    add("a", t1);
    add("b", t2);
    manager->removeAllActions();
    EXPECT_EQ(log, (Log{"a freed", "b freed"}));
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(t1) + manager->numberOfRunningActionsInTarget(t2), 0u);
    EXPECT_EQ(frame(), Log{});
}

}  // namespace
