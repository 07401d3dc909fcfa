/*
 * Exercises the touch dispatcher through recording delegates: each callback appends a "name.phase"
 * entry to one shared journal (standard delegates add the bracketed list of touch ids), and each
 * test compares that journal with the expected order. The fixture's phase helper maps 0 to 3 onto
 * began, moved, ended and cancelled, the same indices that label entries through kPhaseNames, so
 * one step number picks both the call and its expected name. The tests cover claiming and
 * swallowing across phases, priority order, registration assertions, removal from a queue, and
 * registration changes made from inside a callback. Those changes must wait until the dispatch
 * ends. The journal is cleared in SetUp and before every checked step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCTouchDispatcher.h"

namespace {

using Journal = std::vector<std::string>;
// Every delegate class below writes here, so each expectation must be preceded by a clear or
// earlier phases leak into the comparison.
Journal journal;

// The order must match the cases of the fixture's phase helper, so that a step number labels the
// same callback it triggers.
const char* kPhaseNames[] = {"began", "moved", "ended", "cancelled"};

// Entries carry the numeric touch id, so the touch made with id 1 prints as "1", giving entries
// such as "first.began1".
std::string touchName(CCTouch* t) { return std::to_string(t->touchId()); }

// A targeted delegate with every callback; it claims the touches whose ids
// are in `claimIds` (all when empty) and runs `hook` after each callback.
class Targeted : public Object,
                 public CCTouchOneByOneDelegate,
                 public CCTouchOneByOneMoved,
                 public CCTouchOneByOneEnded,
                 public CCTouchOneByOneCancelled {
public:
    explicit Targeted(std::string name, std::set<intptr_t> claimIds = {})
        : name(std::move(name)), claimIds(std::move(claimIds)) {}
    bool ccTouchBegan(CCTouch* t, CCEvent*) override {
        record(0, t);
        // Returning true claims the touch, so this delegate receives that touch's later phases. An
        // empty set claims everything; for example Targeted("second") claims both touch 1 and
        // touch 2, while Targeted("first", {1}) refuses touch 2.
        return claimIds.empty() || claimIds.count(t->touchId());
    }
    void ccTouchMoved(CCTouch* t, CCEvent*) override { record(1, t); }
    void ccTouchEnded(CCTouch* t, CCEvent*) override { record(2, t); }
    void ccTouchCancelled(CCTouch* t, CCEvent*) override { record(3, t); }

    void record(int phase, CCTouch* t) {
        journal.push_back(name + "." + kPhaseNames[phase] + touchName(t));
        // The hook runs after the entry is written, so a hook that changes registrations still
        // finds this callback recorded first in the journal.
        if (hook) hook(phase);
    }
    std::string name;
    std::set<intptr_t> claimIds;
    std::function<void(int)> hook;
};

// A targeted delegate that only answers began.
class BeganOnly : public Object, public CCTouchOneByOneDelegate {
public:
    bool ccTouchBegan(CCTouch* t, CCEvent*) override {
        journal.push_back("only.began" + touchName(t));
        return true;
    }
};

// A standard delegate with every callback.
class Standard : public Object,
                 public CCTouchAllAtOnceDelegate,
                 public CCTouchAllAtOnceBegan,
                 public CCTouchAllAtOnceMoved,
                 public CCTouchAllAtOnceEnded,
                 public CCTouchAllAtOnceCancelled {
public:
    explicit Standard(std::string name) : name(std::move(name)) {}
    void ccTouchesBegan(const CCTouchSet& s, CCEvent*) override { record(0, s); }
    void ccTouchesMoved(const CCTouchSet& s, CCEvent*) override { record(1, s); }
    void ccTouchesEnded(const CCTouchSet& s, CCEvent*) override { record(2, s); }
    void ccTouchesCancelled(const CCTouchSet& s, CCEvent*) override { record(3, s); }
    void record(int phase, const CCTouchSet& s) {
        std::string ids;
        // Ids are joined in the set's iteration order with commas, e.g. "[1,2]"; the expected
        // strings list touch 1 before touch 2.
        for (CCTouch* t : s) ids += (ids.empty() ? "" : ",") + touchName(t);
        journal.push_back(name + "." + kPhaseNames[phase] + "[" + ids + "]");
    }
    std::string name;
};

class TouchDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        t1 = makeRef<CCTouch>(1, CGPointMake(10, 10));
        t2 = makeRef<CCTouch>(2, CGPointMake(20, 20));
    }
    // Any value above 2 falls through to touchesCancelled.
    void phase(uint32_t k, const CCTouchSet& touches) {
        switch (k) {
            case 0: dispatcher->touchesBegan(touches, event); break;
            case 1: dispatcher->touchesMoved(touches, event); break;
            case 2: dispatcher->touchesEnded(touches, event); break;
            default: dispatcher->touchesCancelled(touches, event); break;
        }
    }
    // Both touches go in one set, as a single multi-touch event would deliver them.
    CCTouchSet both() { return {t1.get(), t2.get()}; }

    // A fresh dispatcher and event are made for each test; tests that loop over cases replace the
    // dispatcher at the start of each case as well.
    Ref<CCTouchDispatcher> dispatcher = makeRef<CCTouchDispatcher>();
    Ref<CCEvent> event = makeRef<CCEvent>();
    Ref<CCTouch> t1, t2;
};

struct ClaimCase {
    const char* name;
    bool firstSwallows;
    // One expected journal per step: began, moved, ended, and then a second moved sent after the
    // touches have ended.
    Journal began, moved, ended, movedAfterEnd;
};

TEST_F(TouchDispatcherTest, ClaimingAndSwallowingAcrossPhases) {
    // "first" (priority -10) claims touch 1 only; "second" (0) claims both;
    // "std" is a standard delegate.
    const std::vector<ClaimCase> cases = {
        {"first swallows",
         true,
         {"first.began1", "first.began2", "second.began2", "std.began[2]"},
         {"first.moved1", "second.moved2", "std.moved[2]"},
         {"first.ended1", "second.ended2", "std.ended[2]"},
         {"std.moved[1,2]"}},
        {"first does not swallow",
         false,
         {"first.began1", "second.began1", "first.began2", "second.began2", "std.began[1,2]"},
         {"first.moved1", "second.moved1", "second.moved2", "std.moved[1,2]"},
         {"first.ended1", "second.ended1", "second.ended2", "std.ended[1,2]"},
         {"std.moved[1,2]"}},
    };
    for (const ClaimCase& c : cases) {
        SCOPED_TRACE(c.name);
        dispatcher = makeRef<CCTouchDispatcher>();
        Ref<Targeted> first(new Targeted("first", {1})), second(new Targeted("second"));
        Ref<Standard> standard(new Standard("std"));
        // The registration order is the reverse of the priority order, yet first (priority -10) is
        // still served before second (0), and the targeted delegates precede the standard one in
        // every expected journal.
        dispatcher->addStandardDelegate(standard, 0);
        dispatcher->addTargetedDelegate(second, 0, false);
        dispatcher->addTargetedDelegate(first, -10, c.firstSwallows);
        const std::vector<std::pair<uint32_t, const Journal*>> steps = {
            {0, &c.began}, {1, &c.moved}, {2, &c.ended}, {1, &c.movedAfterEnd}};
        // When first swallows, touch 1 stops at first, so second and std only see touch 2 in the
        // claimed phases. After ended, no claims remain, so the last moved reaches only the
        // standard delegate, with both touches.
        for (const auto& [k, expected] : steps) {
            journal.clear();
            phase(k, both());
            EXPECT_EQ(journal, *expected) << "phase " << kPhaseNames[k];
        }
    }
}

TEST_F(TouchDispatcherTest, UnclaimedTouchesAndMissingCallbacks) {
    // Claims only id 99, so it refuses touch 1 and hears nothing after began.
    Ref<Targeted> refuser(new Targeted("refuser", {99}));
    Ref<BeganOnly> only(new BeganOnly());
    Ref<Standard> standard(new Standard("std"));
    // refuser at -5 is asked before only at 0; only claims and swallows touch 1 but has no moved
    // or ended callbacks, so those phases write nothing and the standard delegate never sees the
    // touch.
    dispatcher->addTargetedDelegate(refuser, -5, true);
    dispatcher->addTargetedDelegate(only, 0, true);
    dispatcher->addStandardDelegate(standard, 0);

    phase(0, {t1.get()});
    EXPECT_EQ(journal, (Journal{"refuser.began1", "only.began1"})) << "a swallowed set leaves standard silent";
    journal.clear();
    phase(1, {t1.get()});
    phase(2, {t1.get()});
    EXPECT_TRUE(journal.empty()) << "the refuser hears nothing more; the claimer without callbacks still swallows";

    journal.clear();
    // With dispatching off, began reaches no delegate at all.
    dispatcher->setDispatchEvents(false);
    phase(0, {t2.get()});
    EXPECT_TRUE(journal.empty());
    // Phase index 4 lies outside the four phases, and the dispatcher is expected to assert on it.
    EXPECT_THROW(dispatcher->touches({t1.get()}, event, 4), AssertionError);
}

TEST_F(TouchDispatcherTest, RegistrationRulesAndPriorityOrder) {
    Ref<Targeted> a(new Targeted("a")), b(new Targeted("b")), c(new Targeted("c"));
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 0, false);
    dispatcher->addTargetedDelegate(c, -1, false);
    // a is already registered as targeted, so registering it as targeted again asserts, while a
    // standard registration of the same object is accepted.
    EXPECT_THROW(dispatcher->addTargetedDelegate(a, 3, false), AssertionError);
    dispatcher->addStandardDelegate(a, 0);
    phase(0, {t1.get()});
    EXPECT_EQ(journal, (Journal{"c.began1", "b.began1", "a.began1"}))
        << "lower priorities first; among equals the latest addition first";

    // a moves to -5, ahead of c at -1; b at 0 stays last.
    dispatcher->setPriority(-5, a);
    journal.clear();
    phase(0, {t2.get()});
    EXPECT_EQ(journal, (Journal{"a.began2", "c.began2", "b.began2"}));

    dispatcher->removeDelegate(a);
    EXPECT_EQ(dispatcher->findHandler(a), nullptr) << "removed from both arrays";
    // Removing null is accepted without effect, whereas setPriority for null, or for a delegate
    // that is no longer registered, asserts.
    dispatcher->removeDelegate(nullptr);
    EXPECT_THROW(dispatcher->setPriority(1, nullptr), AssertionError);
    EXPECT_THROW(dispatcher->setPriority(1, a), AssertionError);
    EXPECT_THROW(dispatcher->addTargetedDelegate(nullptr, 0, false), AssertionError);

    // Taking the count before removeAllDelegates and expecting one fewer afterwards shows the
    // dispatcher held exactly one reference to b.
    unsigned held = b->retainCount();
    dispatcher->removeAllDelegates();
    EXPECT_EQ(b->retainCount(), held - 1) << "the dispatcher no longer keeps its delegates";
}

TEST_F(TouchDispatcherTest, RemovingFromAQueueTakesTheFirstEntryOfTheDelegate) {
    Ref<Targeted> a(new Targeted("a")), b(new Targeted("b"));
    Ref<CCTouchHandler> handlerOfA = CCTouchHandler::handlerWithDelegate(a, 0);
    // The queue mixes another delegate, a handler wrapping a, and a itself. Each removeDelegate(a,
    // queue) call removes only the first entry that is a or wraps a, and the call returns false
    // once no such entry remains.
    std::vector<Ref<Object>> queue{Ref<Object>(b), Ref<Object>(handlerOfA), Ref<Object>(a)};
    EXPECT_TRUE(dispatcher->removeDelegate(a, queue)) << "a handler of the delegate counts";
    EXPECT_EQ(queue, (std::vector<Ref<Object>>{Ref<Object>(b), Ref<Object>(a)}));
    EXPECT_TRUE(dispatcher->removeDelegate(a, queue)) << "so does the delegate itself";
    EXPECT_FALSE(dispatcher->removeDelegate(a, queue));
    EXPECT_EQ(queue, (std::vector<Ref<Object>>{Ref<Object>(b)}));
}

TEST_F(TouchDispatcherTest, ChangesDuringADispatchWaitForItsEnd) {
    Ref<Targeted> leaver(new Targeted("leaver")), after(new Targeted("after")), newcomer(new Targeted("new")),
        ghost(new Targeted("ghost"));
    dispatcher->addTargetedDelegate(leaver, 0, false);
    dispatcher->addTargetedDelegate(after, 1, false);
    // Began lets both delegates claim t1, so the later ended is delivered to both.
    phase(0, {t1.get()});

    // The leaver removes itself in its end callback and adds a newcomer, and
    // adds and removes a ghost: later handlers are still served, the newcomer
    // hears nothing of this dispatch, the ghost leaves no trace.
    leaver->hook = [&](int k) {
        // Only the ended callback (phase 2) changes registrations.
        if (k != 2) return;
        dispatcher->removeDelegate(leaver);
        dispatcher->addTargetedDelegate(newcomer, -1, false);
        dispatcher->addTargetedDelegate(ghost, -2, false);
        dispatcher->removeDelegate(ghost);
        // The removal is deferred while a dispatch is running, so the leaver is still found from
        // inside its own callback.
        EXPECT_NE(dispatcher->findHandler(leaver), nullptr) << "still registered during the dispatch";
    };
    journal.clear();
    phase(2, {t1.get()});
    EXPECT_EQ(journal, (Journal{"leaver.ended1", "after.ended1"}));
    EXPECT_EQ(dispatcher->findHandler(leaver), nullptr);
    EXPECT_EQ(dispatcher->findHandler(ghost), nullptr);

    journal.clear();
    phase(0, {t2.get()});
    // The deferred changes were applied when the ended dispatch finished: the newcomer at -1 now
    // precedes after at 1, and the leaver and the ghost are gone.
    EXPECT_EQ(journal, (Journal{"new.began2", "after.began2"}));
}

// The registrations as "name priority [s]" in array order, targeted then
// standard.
std::string registrations(const CCTouchDispatcher& d) {
    std::string out;
    // Objects that are not Targeted are treated as Standard; these tests register only those two
    // classes.
    auto nameOf = [](Object* delegate) {
        if (auto* t = dynamic_cast<Targeted*>(delegate)) return t->name;
        return static_cast<Standard*>(delegate)->name;
    };
    for (const auto& h : d.targetedHandlers())
        out += "T:" + nameOf(h->delegate()) + std::to_string(h->priority()) + (h->swallowsTouches() ? "s " : " ");
    for (const auto& h : d.standardHandlers()) out += "S:" + nameOf(h->delegate()) + std::to_string(h->priority()) + " ";
    return out;
}

struct DeferredCase {
    const char* name;
    // Run inside "host"'s began callback; a and x are targeted delegates
    // (a registered with priority 0, x not registered), s a standard one.
    std::function<void(CCTouchDispatcher&, Object* a, Object* x, Object* s)> changes;
    std::string during;  // the registrations right after the changes
    std::string after;   // and once the dispatch has ended
};

TEST_F(TouchDispatcherTest, ChangesDuringADispatchFollowTheirRules) {
    using D = CCTouchDispatcher;
    // host at -1 sorts ahead of a at 0.
    const std::string start = "T:host-1 T:a0 ";
    const std::vector<DeferredCase> cases = {
        {"re-adding a delegate whose removal waits keeps the old registration",
         [](D& d, Object* a, Object*, Object*) {
             // While the removal of a is still waiting, the re-addition is dropped, so a keeps its
             // priority 0 and its non-swallowing setting.
             d.removeDelegate(a);
             d.addTargetedDelegate(a, -10, true);
         },
         start, start},
        {"removing a delegate whose addition waits leaves no trace",
         [](D& d, Object*, Object* x, Object*) {
             // The queued addition is cancelled by the removal, so x never appears, either during
             // the dispatch or after it.
             d.addTargetedDelegate(x, 5, false);
             d.removeDelegate(x);
         },
         start, start},
        {"an addition after a cancelled one waits again",
         [](D& d, Object*, Object* x, Object*) {
             d.addTargetedDelegate(x, 5, false);
             d.removeDelegate(x);
             // This addition comes after the cancellation, so it is queued again and applied at
             // the end, shown as "x7s" because it swallows.
             d.addTargetedDelegate(x, 7, true);
         },
         start, start + "T:x7s "},
        {"a removal after a cancelled one waits again",
         [](D& d, Object* a, Object*, Object*) {
             d.removeDelegate(a);
             d.addTargetedDelegate(a, 3, false);
             d.removeDelegate(a);
         },
         start, "T:host-1 "},
        {"a removal cancels a waiting addition even of a registered delegate",
         [](D& d, Object* a, Object*, Object*) {
             // a is already targeted. The standard addition is queued, the first removal only
             // cancels it, and the second removal takes out a's targeted registration once the
             // dispatch ends.
             d.addStandardDelegate(a, 2);
             d.removeDelegate(a);  // cancels the waiting standard addition
             d.removeDelegate(a);
         },
         start, "T:host-1 "},
        {"additions and removals of different delegates both apply",
         [](D& d, Object* a, Object* x, Object* s) {
             d.removeDelegate(a);
             d.addTargetedDelegate(x, 0, false);
             d.addStandardDelegate(s, 4);
         },
         start, "T:host-1 T:x0 S:s4 "},
        {"removing every delegate applies after the additions",
         [](D& d, Object*, Object* x, Object*) {
             d.addTargetedDelegate(x, 0, false);
             // The clear-all is applied after the queued addition, so x is removed as well.
             d.removeAllDelegates();
         },
         start, ""},
        {"removing every delegate before an addition still removes it",
         [](D& d, Object*, Object* x, Object*) {
             // Although x is added after the clear-all, the final state is empty, so the queued
             // addition does not survive.
             d.removeAllDelegates();
             d.addTargetedDelegate(x, 0, false);
         },
         start, ""},
        {"a priority change applies at once",
         [](D& d, Object* a, Object*, Object*) { d.setPriority(-5, a); },
         "T:a-5 T:host-1 ", "T:a-5 T:host-1 "},
        {"a priority change reaches a waiting addition",
         [](D& d, Object*, Object* x, Object*) {
             d.addTargetedDelegate(x, 9, false);
             // setPriority reaches the queued addition, so x joins at -3, ahead of host.
             d.setPriority(-3, x);
         },
         start, "T:x-3 T:host-1 T:a0 "},
    };
    for (const DeferredCase& c : cases) {
        SCOPED_TRACE(c.name);
        dispatcher = makeRef<CCTouchDispatcher>();
        Ref<Targeted> host(new Targeted("host")), a(new Targeted("a")), x(new Targeted("x"));
        Ref<Standard> s(new Standard("s"));
        dispatcher->addTargetedDelegate(a, 0, false);
        dispatcher->addTargetedDelegate(host, -1, false);
        std::string during;
        // Runs inside host's began callback, and therefore during a dispatch, and takes a snapshot
        // of the registrations before returning.
        host->hook = [&](int) {
            c.changes(*dispatcher, a.get(), x.get(), s.get());
            during = registrations(*dispatcher);
        };
        phase(0, {t1.get()});
        EXPECT_EQ(during, c.during);
        EXPECT_EQ(registrations(*dispatcher), c.after);
        // Cleared before this iteration's locals, which the lambda captures, go out of scope.
        host->hook = nullptr;
    }
}

}  // namespace
