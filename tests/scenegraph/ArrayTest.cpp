/*
 * Exercises a retaining object array (CCArray) and a fixed-capacity value array (ccCArray) through
 * their public calls and observable side effects. Item objects compare by value, record their
 * creation order in an id, and keep a live count, so tests can tell equal values apart and see
 * when the array destroys what it held. arrayOf fills an array while the caller's keep vector
 * holds one reference per item, so retain counts can be checked exactly. Failing calls are checked
 * by the assertion message they produce, followed by a check that the array is unchanged.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Assert.h"
#include "CCArray.h"
#include "SceneTestSupport.h"
#include "ccCArray.h"

namespace {

// An object with a value; equal by value, ordered by value, and counted.
struct Item : Object {
    // Live Items: constructor adds one, destructor takes one; the retain test resets it to 0 so
    // only objects made there count.
    static inline int alive = 0;
    int value;
    // Position within one arrayOf call, starting at 0, used to tell equal values apart when
    // checking sort stability.
    int id;
    explicit Item(int v, int i = 0) : value(v), id(i) { ++alive; }
    ~Item() override { --alive; }
    std::string description() const override { return "item" + std::to_string(value); }
    // Equality by value lets isEqualToArray match distinct objects; a non-Item makes the
    // dynamic_cast null and the answer false.
    bool isEqual(const Object* other) const override {
        auto* item = dynamic_cast<const Item*>(other);
        return item && item->value == value;
    }
    // Three-way result (-1, 0, 1) by value; other is cast without a check, so only Items may be
    // compared.
    int compare(Object* other) {
        const int v = static_cast<Item*>(other)->value;
        return value < v ? -1 : (value > v ? 1 : 0);
    }
    void bump() { value += 100; }
    // Appends a successor to the given array until the value 3 is reached.
    void appendNext(Object* array) {
        // The temporary Ref dies at the end of this statement, so the appended successor lives on
        // only through the array's retain.
        if (value < 3) static_cast<CCArray*>(array)->addObject(makeRef<Item>(value + 1).get());
    }
};

// Records the value of each object passed in, in call order.
struct Collector : Object {
    std::vector<int> seen;
    void collect(Object* o) { seen.push_back(static_cast<Item*>(o)->value); }
};

// keep owns one reference per item, so items outlive the arrays and a settled item has retain
// count 2: keep plus one array slot.
Ref<CCArray> arrayOf(std::vector<Ref<Item>>& keep, std::initializer_list<int> values) {
    Ref<CCArray> a = CCArray::array();
    int id = 0;
    for (int v : values) {
        keep.push_back(makeRef<Item>(v, id++));
        a->addObject(keep.back().get());
    }
    return a;
}

std::vector<int> valuesOf(const CCArray* a) {
    std::vector<int> out;
    for (Object* o : *a) out.push_back(static_cast<Item*>(o)->value);
    return out;
}

std::vector<int> idsOf(const CCArray* a) {
    std::vector<int> out;
    for (Object* o : *a) out.push_back(static_cast<Item*>(o)->id);
    return out;
}

TEST(CCArray, CapacityGrowsByDoublingAndShrinksOnlyOnRequest) {
    // A default array starts with room for 2; a requested capacity of 0 is raised to 1.
    EXPECT_EQ(CCArray::array()->capacity(), 2u);
    EXPECT_EQ(CCArray::arrayWithCapacity(0)->capacity(), 1u);

    Ref<CCArray> a = CCArray::array();
    std::vector<Ref<Item>> keep;
    for (int i = 0; i < 5; i++) {
        keep.push_back(makeRef<Item>(i));
        a->addObject(keep.back().get());
    }
    // Starting at 2, the third add doubles to 4 and the fifth to 8.
    EXPECT_EQ(a->capacity(), 8u);
    a->addObject(nullptr);  // an empty slot counts
    EXPECT_EQ(a->count(), 6u);
    // The null slot is the last one, so lastObject returns null rather than skipping it.
    EXPECT_EQ(a->lastObject(), nullptr);

    a->removeAllObjects();
    EXPECT_EQ(a->count(), 0u);
    // Clearing keeps the storage; only reduceMemoryFootprint shrinks it, here down to 1 for an
    // empty array.
    EXPECT_EQ(a->capacity(), 8u);
    a->reduceMemoryFootprint();
    EXPECT_EQ(a->capacity(), 1u);

    // Replacing in a full array inserts before removing, so it grows.
    Ref<CCArray> full = CCArray::arrayWithCapacity(2);
    full->addObject(keep[0].get());
    full->addObject(keep[1].get());
    full->replaceObjectAtIndex(1, keep[2].get());
    // Count 2 of capacity 2: the insert makes a third slot and doubles to 4, then the removal
    // leaves {0, 2}.
    EXPECT_EQ(full->capacity(), 4u);
    EXPECT_EQ(valuesOf(full.get()), (std::vector<int>{0, 2}));

    // A copy is as large as its count.
    full->addObject(keep[3].get());
    // The original now has count 3 in capacity 4; its copy gets exactly 3.
    EXPECT_EQ(full->copy()->capacity(), 3u);
}

TEST(CCArray, HoldsOneRetainPerSlotAndReleasesOnRemoval) {
    Item::alive = 0;
    {
        Ref<CCArray> a = CCArray::array();
        a->addObject(makeRef<Item>(1).get());
        a->addObject(makeRef<Item>(2).get());
        Ref<Item> held = makeRef<Item>(3);
        a->addObject(held.get());
        a->addObject(held.get());
        // Its own Ref plus one retain per slot it occupies: 1 + 2 = 3.
        EXPECT_EQ(held->retainCount(), 3u);
        EXPECT_EQ(Item::alive, 3);

        Ref<CCArray> copy = CCArray::arrayWithArray(a.get());
        // The copy retains each slot again, adding 2 for the two slots.
        EXPECT_EQ(held->retainCount(), 5u);
        copy = nullptr;
        EXPECT_EQ(held->retainCount(), 3u);

        a->replaceObjectAtIndex(2, held.get());  // by itself: stays alive
        EXPECT_EQ(held->retainCount(), 3u);
        // Slot 0 held the only reference to item 1, so destroying it drops the live count from 3
        // to 2.
        a->removeObjectAtIndex(0);
        EXPECT_EQ(Item::alive, 2);
        a->removeObject(held.get());  // the first occurrence only
        EXPECT_EQ(a->count(), 2u);
        EXPECT_EQ(held->retainCount(), 2u);
        // [1, 2, held, held] became [2, held, held] and then [2, held], so held sits at index 1.
        EXPECT_EQ(a->indexOfObject(held.get()), 1u);
    }
    // Leaving the scope drops the array and held, destroying everything counted.
    EXPECT_EQ(Item::alive, 0);
}

TEST(CCArray, FindsRemovesAndExchangesByIdentity) {
    std::vector<Ref<Item>> keep;
    Ref<CCArray> a = arrayOf(keep, {0, 1, 2, 3});
    Item twin(2);  // equal by value, but another object
    // Lookup compares pointers, so an equal value in another object is not found.
    EXPECT_EQ(a->indexOfObject(&twin), kCCArrayNotFound);
    EXPECT_FALSE(a->containsObject(&twin));
    EXPECT_TRUE(a->containsObject(keep[2].get()));

    a->exchangeObject(keep[0].get(), &twin);  // absent: nothing happens
    EXPECT_EQ(valuesOf(a.get()), (std::vector<int>{0, 1, 2, 3}));
    // Swaps the slots of the two objects: [0,1,2,3] becomes [3,1,2,0].
    a->exchangeObject(keep[0].get(), keep[3].get());
    EXPECT_EQ(valuesOf(a.get()), (std::vector<int>{3, 1, 2, 0}));

    a->fastRemoveObject(keep[3].get());  // the last object fills the slot
    // keep[3] sat at index 0 and the last object, 0, moved into its slot.
    EXPECT_EQ(valuesOf(a.get()), (std::vector<int>{0, 1, 2}));
    // Index equal to the count appends; index 0 prepends.
    a->insertObject(keep[3].get(), 3);
    a->insertObject(keep[3].get(), 0);
    EXPECT_EQ(valuesOf(a.get()), (std::vector<int>{3, 0, 1, 2, 3}));

    Ref<CCArray> minus = CCArray::array();
    minus->addObject(keep[3].get());
    minus->addObject(keep[1].get());
    a->removeObjectsInArray(minus.get());
    // Only one occurrence per listed object goes: from [3,0,1,2,3] the first 3 and the 1 are
    // removed, the trailing 3 stays.
    EXPECT_EQ(valuesOf(a.get()), (std::vector<int>{0, 2, 3}));
    // Removing an array's own objects from itself must empty it.
    a->removeObjectsInArray(a.get());
    EXPECT_EQ(a->count(), 0u);
}

TEST(CCArray, EmptyArrayAnswersNothingAndRefusesRemoveLast) {
    Ref<CCArray> a = CCArray::array();
    EXPECT_EQ(a->lastObject(), nullptr);
    EXPECT_EQ(a->randomObject(), nullptr);
    a->reverseObjects();
    a->sortUsingSelector(compare_selector(Item::compare));
    a->insertionSort(compare_selector(Item::compare));
    a->mergesortLUsingCFuncComparator([](const void*, const void*) { return 1; });
    a->qsortUsingCFuncComparator([](const void*, const void*) { return 1; });
    EXPECT_EQ(a->count(), 0u);
    EXPECT_EQ(assertionMessage([&] { a->removeLastObject(); }), "no objects added");
}

TEST(CCArray, OutOfRangeIndexesFailAssertionsAndChangeNothing) {
    std::vector<Ref<Item>> keep;
    Ref<CCArray> a = arrayOf(keep, {0, 1});
    Item extra(9);
    // name labels failures, call is the bad call, message is the expected assertion text.
    const struct {
        const char* name;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"objectAtIndex", [&] { a->objectAtIndex(2); }, "index out of range in objectAtIndex(2), index 2"},
        {"removeObjectAtIndex", [&] { a->removeObjectAtIndex(2); },
         "index out of range in removeObjectAtIndex(2), index 2"},
        {"fastRemoveObjectAtIndex", [&] { a->fastRemoveObjectAtIndex(5); },
         "index out of range in fastRemoveObjectAtIndex(2), index 5"},
        {"replaceObjectAtIndex", [&] { a->replaceObjectAtIndex(2, &extra); },
         "index out of range in replaceObjectAtIndex(2), index 2"},
        {"insertObject", [&] { a->insertObject(&extra, 3); }, "Invalid index. Out of bounds"},
        {"exchange first", [&] { a->exchangeObjectAtIndex(2, 0); }, "(1) Invalid index. Out of bounds"},
        {"exchange second", [&] { a->exchangeObjectAtIndex(0, 2); }, "(2) Invalid index. Out of bounds"},
        {"ccArrayRemoveAt", [&] { ccArrayRemoveAt(a->data, 2); }, "Invalid index. Out of bounds"},
        {"ccArrayRemoveAtUnordered", [&] { ccArrayRemoveAtUnordered(a->data, 2); }, "Invalid index. Out of bounds"},
    };
    // Every failing call must leave the contents [0, 1] as they were.
    for (const auto& c : cases) {
        EXPECT_EQ(assertionMessage(c.call), c.message) << c.name;
        EXPECT_EQ(valuesOf(a.get()), (std::vector<int>{0, 1})) << c.name;
    }
    // extra was never retained, so no failed call took a reference before asserting.
    EXPECT_EQ(extra.retainCount(), 0u);
}

TEST(CCArray, IsEqualToArrayComparesTheReceiversObjectsOnly) {
    std::vector<Ref<Item>> keep;
    Ref<CCArray> empty = CCArray::array();
    Ref<CCArray> ab = arrayOf(keep, {1, 2});
    Ref<CCArray> abAgain = arrayOf(keep, {1, 2});  // other objects, equal values
    Ref<CCArray> abc = arrayOf(keep, {1, 2, 3});
    Ref<CCArray> a = arrayOf(keep, {1});
    Ref<CCArray> ax = arrayOf(keep, {1, 5});
    const struct {
        CCArray* receiver;
        CCArray* other;
        bool equal;
    } cases[] = {
        {empty.get(), abc.get(), true},    // an empty receiver equals anything
        {ab.get(), abAgain.get(), true},   // contents, not identity
        {ab.get(), ax.get(), false},
        {ab.get(), abc.get(), true},       // extra objects of the other are not compared
        {abc.get(), ab.get(), false},      // a shorter other is not equal
        {ab.get(), a.get(), false},
        {ab.get(), empty.get(), false},
    };
    // Equality is one-sided: the receiver's objects are each compared with the same index of the
    // other, so an empty receiver matches anything.
    for (const auto& c : cases)
        EXPECT_EQ(c.receiver->isEqualToArray(c.other), c.equal)
            << c.receiver->description() << " vs " << c.other->description();
}

TEST(CCArray, RandomIndexStaysBelowTheCount) {
    // The largest value of random() rounds to 1.0 in single precision.
    EXPECT_EQ(CCArray::randomIndex(3, 2147483647L), 2u);
    // Just below the maximum with a count of 1 must still give index 0.
    EXPECT_EQ(CCArray::randomIndex(1, 2147483600L), 0u);
    EXPECT_EQ(CCArray::randomIndex(4, 0), 0u);
    // 2^30 is half of 2^31, so 4 * 0.5 gives index 2.
    EXPECT_EQ(CCArray::randomIndex(4, 1L << 30), 2u);

    std::vector<Ref<Item>> keep;
    Ref<CCArray> a = arrayOf(keep, {0, 1, 2});
    // Repeated draws must always return a member of the array.
    for (int i = 0; i < 200; i++) EXPECT_TRUE(a->containsObject(a->randomObject()));
}

TEST(CCArray, SortsOrderByValueAndDifferInStability) {
    // ids record the original order of equal values.
    auto compareSlots = [](const void* a, const void* b) {
        // C-function comparators receive pointers to the slots, so each is dereferenced once to
        // reach the Item.
        const int x = (*static_cast<Item* const*>(a))->value, y = (*static_cast<Item* const*>(b))->value;
        return x < y ? -1 : (x > y ? 1 : 0);
    };
    // The message form takes a context pointer, unused here, and forwards to Item::compare.
    auto compareObjects = [](Object* a, Object* b, void*) -> long {
        return static_cast<Item*>(a)->compare(b);
    };
    const struct {
        const char* name;
        std::function<void(CCArray*)> sort;
        bool stable;
    } sorts[] = {
        {"insertionSortUsingCFuncComparator", [&](CCArray* a) { a->insertionSortUsingCFuncComparator(compareSlots); }, true},
        {"mergesortLUsingCFuncComparator", [&](CCArray* a) { a->mergesortLUsingCFuncComparator(compareSlots); }, true},
        {"qsortUsingCFuncComparator", [&](CCArray* a) { a->qsortUsingCFuncComparator(compareSlots); }, false},
        {"insertionSort", [](CCArray* a) { a->insertionSort(compare_selector(Item::compare)); }, true},
        {"sortUsingSelector", [](CCArray* a) { a->sortUsingSelector(compare_selector(Item::compare)); }, false},
        {"sortUsingFunction", [&](CCArray* a) { a->sortUsingFunction(compareObjects, nullptr); }, false},
    };
    for (const auto& s : sorts) {
        std::vector<Ref<Item>> keep;
        // The three 3s have ids 1, 3 and 6.
        Ref<CCArray> a = arrayOf(keep, {5, 3, 9, 3, 1, 7, 3, 0, 8, 2, 6});
        s.sort(a.get());
        EXPECT_EQ(valuesOf(a.get()), (std::vector<int>{0, 1, 2, 3, 3, 3, 5, 6, 7, 8, 9})) << s.name;
        if (s.stable) {
            // A stable sort keeps the earliest 3, id 1, first at sorted index 3.
            EXPECT_EQ(idsOf(a.get())[3], 1) << s.name;
        }
        // Two references each, keep's and the array's, show that sorting neither leaked nor
        // dropped a retain.
        for (const Ref<Item>& item : keep) EXPECT_EQ(item->retainCount(), 2u) << s.name;
    }

    // With every pair equal the insertion sorts change nothing, while the
    // message merge sort reverses the array.
    auto allEqual = [](Object*, Object*, void*) -> long { return 0; };
    std::vector<Ref<Item>> keep;
    Ref<CCArray> a = arrayOf(keep, {0, 1, 2, 3, 4});
    a->insertionSortUsingCFuncComparator([](const void*, const void*) { return 0; });
    a->mergesortLUsingCFuncComparator([](const void*, const void*) { return 0; });
    // Both C-function sorts kept the original order of the all-equal items.
    EXPECT_EQ(idsOf(a.get()), (std::vector<int>{0, 1, 2, 3, 4}));
    a->sortUsingFunction(allEqual, nullptr);
    // The message merge sort reversed ids 0..4 when every pair compares equal.
    EXPECT_EQ(idsOf(a.get()), (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST(CCArray, ReversesDescribesAndSendsMethods) {
    std::vector<Ref<Item>> keep;
    Ref<CCArray> odd = arrayOf(keep, {0, 1, 2, 3, 4});
    odd->reverseObjects();
    // Odd length: the middle element stays in place.
    EXPECT_EQ(valuesOf(odd.get()), (std::vector<int>{4, 3, 2, 1, 0}));
    Ref<CCArray> even = arrayOf(keep, {0, 1, 2, 3});
    even->reverseObjects();
    EXPECT_EQ(valuesOf(even.get()), (std::vector<int>{3, 2, 1, 0}));

    Ref<CCArray> two = arrayOf(keep, {1, 2});
    char head[64];
    std::snprintf(head, sizeof head, "<CCArray = %p> = ( ", static_cast<void*>(two.get()));
    // The prefix holds the array's address; each item's description is followed by ", ".
    EXPECT_EQ(two->description(), std::string(head) + "item1, item2, )");
    Ref<CCArray> empty = CCArray::array();
    std::snprintf(head, sizeof head, "<CCArray = %p> = ( ", static_cast<void*>(empty.get()));
    EXPECT_EQ(empty->description(), std::string(head) + ")");

    two->makeObjectsPerformSelector(callfunc_selector(Item::bump));
    EXPECT_EQ(valuesOf(two.get()), (std::vector<int>{101, 102}));

    // Objects appended during the walk are reached too.
    Ref<CCArray> chain = arrayOf(keep, {0});
    // 0 appends 1, 1 appends 2, 2 appends 3, and 3 appends nothing, so the walk reaches each
    // appended object.
    chain->makeObjectsPerformSelector(callfuncO_selector(Item::appendNext), chain.get());
    EXPECT_EQ(valuesOf(chain.get()), (std::vector<int>{0, 1, 2, 3}));

    Ref<Collector> collector = makeRef<Collector>();
    // Each array object is passed in turn as the argument to the collector's method.
    chain->makeObjectPerformSelectorWithArrayObjects(collector.get(), callfuncO_selector(Collector::collect));
    EXPECT_EQ(collector->seen, (std::vector<int>{0, 1, 2, 3}));

    std::vector<Ref<Object>> plain = chain->getNSArray();
    Ref<CCArray> back = CCArray::arrayWithNSArray(plain);
    // Built from a plain vector of four, the capacity equals its size.
    EXPECT_EQ(back->capacity(), 4u);
    EXPECT_EQ(valuesOf(back.get()), (std::vector<int>{0, 1, 2, 3}));
}

TEST(ccCArray, InsertsAndRemovesValuesWithinItsFixedCapacity) {
    ccCArray* values = ccCArrayAllocate(3);
    ccCArrayInsertValueAtIndex(values, 10, 0);
    ccCArrayInsertValueAtIndex(values, 30, 1);
    // Inserting at 1 shifts 30 right, giving 10, 20, 30.
    ccCArrayInsertValueAtIndex(values, 20, 1);
    EXPECT_EQ(std::vector<CCARRAY_ID>(values->items, values->items + values->count),
              (std::vector<CCARRAY_ID>{10, 20, 30}));
    // Full: no index is valid, not even one below the capacity.
    EXPECT_EQ(assertionMessage([&] { ccCArrayInsertValueAtIndex(values, 40, 3); }),
              "ccCArrayInsertValueAtIndex: invalid index");
    // Index 3 failed as invalid even though the array is also full, so the index is checked before
    // fullness.
    EXPECT_EQ(assertionMessage([&] { ccCArrayInsertValueAtIndex(values, 40, 0); }),
              "ccCArrayInsertValueAtIndex: array is full");
    ccCArrayRemoveAt(values, 0);
    // After removing index 0 the values are [20, 30]; index 2 equals the count and is refused.
    EXPECT_EQ(assertionMessage([&] { ccCArrayRemoveAt(values, 2); }), "ccCArrayRemoveAt: invalid index");
    ccCArrayRemoveAt(values, 1);
    // Inserting beyond the count would leave a gap of unset values.
    EXPECT_EQ(assertionMessage([&] { ccCArrayInsertValueAtIndex(values, 40, 2); }),
              "ccCArrayInsertValueAtIndex: index beyond the count");
    // Removing index 1 left [20], and the refused insert added nothing.
    EXPECT_EQ(values->count, 1u);
    EXPECT_EQ(values->items[0], 20u);
    ccCArrayDestroy(values);
    // Destroying null must be accepted.
    ccCArrayDestroy(nullptr);
}

}  // namespace
