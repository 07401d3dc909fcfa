/*
 * Tests the runtime foundation: reference counting with Ref and WeakRef, VM_ASSERT logging and
 * then throwing, creating classes by name and setting keys on them, selector lookup, work posted
 * from a DispatchQueue to the main-thread queue, the manual clock, and the registry of singleton
 * resets. The clock and singleton tests put back the global state they change.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Assert.h"
#include "ClassRegistry.h"
#include "Clock.h"
#include "KeyValue.h"
#include "Log.h"
#include "Ref.h"
#include "Selectors.h"
#include "Singletons.h"
#include "TaskQueue.h"

namespace {

// Counts live instances, so a test can see exactly when the last owner destroys the object.
struct Tracked : Object {
    static inline int alive = 0;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
};

TEST(Ref, CountsOwnersAndDestroysWithTheLast) {
    {
        Ref<Tracked> a = makeRef<Tracked>();
        EXPECT_EQ(a->retainCount(), 1u);
        Ref<Tracked> b = a;
        EXPECT_EQ(a->retainCount(), 2u);
        // Moving into a Ref of the base type transfers b's ownership, so the count stays at two.
        Ref<Object> c = std::move(b);
        EXPECT_EQ(a->retainCount(), 2u);
        Ref<Tracked>& same = a;
        a = same;  // self-assignment keeps the object
        c.reset();
        EXPECT_EQ(a->retainCount(), 1u);
        EXPECT_EQ(Tracked::alive, 1);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(WeakRef, ReadsNullOnceTheObjectIsGone) {
    WeakRef<Tracked> weak;
    {
        Ref<Tracked> strong = makeRef<Tracked>();
        // Assigning a raw pointer to a WeakRef adds no owner.
        weak = strong.get();
        WeakRef<Tracked> copy = weak;
        EXPECT_EQ(weak.get(), strong.get());
        EXPECT_EQ(strong->retainCount(), 1u);  // weak links do not own
    }
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_FALSE(weak.lock());
}

TEST(Assert, LogsFunctionFileLineAndMessageThenThrows) {
    LogCapture log;
    try {
        // The arguments are printf-style. message() holds the formatted text, and file() gives the
        // path as the macro sees it.
        VM_ASSERT(1 + 1 == 3, "index out of range in objectAtIndex(%lu), index %lu", 2ul, 5ul);
        FAIL() << "no throw";
    } catch (const AssertionError& e) {
        EXPECT_EQ(e.message(), "index out of range in objectAtIndex(2), index 5");
        EXPECT_EQ(e.file(), "tests/foundation/RuntimeTest.cpp");
        EXPECT_GT(e.line(), 0);
    }
    // A failed assertion logs exactly one line, and that line names the file.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Assertion failure in"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("RuntimeTest.cpp"), std::string::npos);
    // VM_ASSERT_FN takes the function's signature text explicitly and throws the same error type.
    EXPECT_THROW(VM_ASSERT_FN(false, "void f(int)", "bad"), AssertionError);
}

struct Configurable : Object {
    float speed = 0;
    std::string name;
    // A static table maps each known key to a setter. Other keys fall through to
    // Object::setValueForKey, and the return value says whether the key was applied.
    bool setValueForKey(const std::string& key, const Value& v) override {
        static const KeyValueTable<Configurable> table{
            {"speed", [](Configurable& o, const Value& v) { o.speed = v.floatValue(); }},
            {"name", [](Configurable& o, const Value& v) { o.name = v.stringValue(); }},
        };
        return table.apply(*this, key, v) || Object::setValueForKey(key, v);
    }
    void play(Object*) { ++played; }
    int played = 0;
};

TEST(ClassRegistry, CreatesByNameAndSetsKnownKeys) {
    ClassRegistry::registerClass<Configurable>("Configurable");
    Ref<Configurable> c = ClassRegistry::createAs<Configurable>("Configurable");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->retainCount(), 1u);
    EXPECT_FALSE(ClassRegistry::create("NoSuchClass"));
    // speed arrives as a string and is converted by floatValue. The unknown key is not counted, so
    // two of the three apply.
    size_t applied = setValuesForKeys(*c, Value::dictionary({{"speed", "2.5"}, {"name", "bike"}, {"unknown", 1}}));
    EXPECT_EQ(applied, 2u);
    EXPECT_FLOAT_EQ(c->speed, 2.5f);
    EXPECT_EQ(c->name, "bike");

    // Maps a selector name to a member-function pointer, which is called through ->* on the
    // object.
    SelectorTable table{{"play:", callfuncO_selector(Configurable::play)}};
    SEL_CallFuncO sel = table.find("play:");
    ASSERT_TRUE(sel);
    (c.get()->*sel)(nullptr);
    EXPECT_EQ(c->played, 1);
    EXPECT_EQ(table.find("stop:"), nullptr);
}

TEST(TaskQueue, WorkerResultsReachTheMainThreadInOrder) {
    std::vector<int> seen;
    {
        DispatchQueue queue("test");
        for (int i = 0; i < 5; ++i)
            queue.async([i, &seen] { MainThreadQueue::shared().post([i, &seen] { seen.push_back(i); }); });
        int value = 0;
        queue.sync([&] { value = 9; });
        EXPECT_EQ(value, 9);
    }
    EXPECT_TRUE(seen.empty());  // nothing runs until the main thread drains
    // drain runs the five posted tasks in posting order and returns how many it ran.
    EXPECT_EQ(MainThreadQueue::shared().drain(), 5u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Clock, ManualClockAdvancesOnlyWhenTold) {
    // setManual fixes both the monotonic time and the Unix time; advance moves them together.
    Clock::setManual(10.0, 1000.0);
    EXPECT_EQ(Clock::now(), 10.0);
    Clock::advance(0.5);
    EXPECT_EQ(Clock::now(), 10.5);
    EXPECT_EQ(Clock::unixTime(), 1000.5);
    Clock::reset();
    // After reset the clock reads real Unix time again.
    EXPECT_GT(Clock::unixTime(), 1.6e9);
}

TEST(Singletons, ResetAllRunsEveryRegisteredReset) {
    int a = 0, b = 0;
    Singletons::registerReset("test.a", [&] { ++a; });
    Singletons::registerReset("test.b", [&] { ++b; });
    Singletons::resetAll();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // Re-registers both names with empty resets, so a later resetAll does not call lambdas holding
    // references to the dead locals a and b.
    Singletons::registerReset("test.a", [] {});
    Singletons::registerReset("test.b", [] {});
}

}  // namespace
