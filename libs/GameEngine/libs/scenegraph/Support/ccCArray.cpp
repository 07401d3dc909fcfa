/*
 * Manages two slot arrays built on malloc and realloc: ccArray, whose slots hold Object pointers
 * with one retain each, and ccCArray, a fixed-capacity array of 64-bit values with no ownership.
 * ccArray growth runs through ccArrayReserveExtra, which doubles via ccArrayDoubleCapacity and
 * reallocateSlots. Creation failures throw std::bad_alloc, while later misuse and growth failures
 * go through VM_ASSERT_FN. Removals close up the slots before releasing the removed object, and
 * both sorts only rearrange pointers without retaining or releasing.
 */
#include "ccCArray.h"
#include "Prefetch.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Assert.h"

namespace {

// Slot width; every byte count handed to realloc, memmove and memcpy here is a slot count times
// this.
constexpr std::size_t kSlotSize = sizeof(Object*);

// Slot storage for n slots; null when the size would not fit in memory.
Object** reallocateSlots(Object** items, std::size_t n) {
    // Rejects an n whose byte size would wrap size_t, leaving items untouched and still owned by
    // the caller; a failing realloc likewise leaves the old block valid.
    if (n > std::numeric_limits<std::size_t>::max() / kSlotSize) return nullptr;
    return static_cast<Object**>(std::realloc(items, n * kSlotSize));
}

}  // namespace

// The record is freed before each throw, so a failed creation leaks nothing.
ccArray* ccArrayAllocate(std::size_t capacity) {
    // A zero request still gets one slot, because doubling a capacity of 0 would stay 0 and
    // ccArrayReserveExtra would never finish.
    if (capacity == 0) capacity = 1;
    auto* arr = static_cast<ccArray*>(std::malloc(sizeof(ccArray)));
    if (!arr) throw std::bad_alloc();
    if (capacity > std::numeric_limits<std::size_t>::max() / kSlotSize) {
        std::free(arr);
        throw std::bad_alloc();
    }
    // calloc zero-fills, so slots beyond the count start out null.
    arr->items = static_cast<Object**>(std::calloc(capacity, kSlotSize));
    if (!arr->items) {
        std::free(arr);
        throw std::bad_alloc();
    }
    arr->count = 0;
    arr->capacity = capacity;
    return arr;
}

void ccArrayDestroy(ccArray* arr) {
    if (!arr) return;
    ccArrayReleaseAll(arr);
    std::free(arr->items);
    std::free(arr);
}

void ccArrayReleaseAll(ccArray* arr) {
    // The count drops before each release, so a release that reaches back into this array sees
    // only live slots; with 3 objects, slot 2 leaves first, then 1, then 0.
    while (arr->count > 0) {
        arr->count--;
        Object* object = arr->items[arr->count];
        arr->items[arr->count] = nullptr;
        if (object) object->release();
    }
}

void ccArrayDoubleCapacity(ccArray* arr) {
    // The record keeps its old capacity and slots when the memory cannot be had.
    const std::size_t newCapacity = arr->capacity * 2;
    // The division check catches a wrapped doubling: a capacity of 2^63 doubles to 0, and 0 / 2
    // differs from 2^63, so no realloc is attempted.
    Object** items = newCapacity / 2 == arr->capacity ? reallocateSlots(arr->items, newCapacity) : nullptr;
    VM_ASSERT_FN(items, "void ccArrayDoubleCapacity(ccArray *)", "ccArrayDoubleCapacity failed. Not enough memory");
    arr->items = items;
    arr->capacity = newCapacity;
}

void ccArrayReserveExtra(ccArray* arr, std::size_t extra) {
    // Keeps count + extra from wrapping before the loop compares against it. For example, with
    // capacity 4, count 3 and extra 6, 9 slots are needed, so the capacity doubles to 8 and then
    // to 16.
    VM_ASSERT_FN(extra <= std::numeric_limits<std::size_t>::max() - arr->count,
                 "void ccArrayReserveExtra(ccArray *, NSUInteger)", "ccArrayReserveExtra failed. Not enough memory");
    while (arr->capacity < arr->count + extra) ccArrayDoubleCapacity(arr);
}

void ccArrayShrink(ccArray* arr) {
    // A full array has no spare slots to give back, and an empty one-slot array is already at the
    // minimum.
    if (arr->capacity <= arr->count) return;
    if (arr->capacity == 1 && arr->count == 0) return;
    // At least one slot is kept, so a later doubling can grow the array again.
    const std::size_t newCapacity = arr->count > 0 ? arr->count : 1;
    Object** items = reallocateSlots(arr->items, newCapacity);
    VM_ASSERT_FN(items, "void ccArrayShrink(ccArray *)", "could not reallocate the memory");
    arr->items = items;
    arr->capacity = newCapacity;
}

// Compares pointer identity, not object equality; a null object finds the first null slot.
VM_TICK_CODE std::size_t ccArrayFindIndex(const ccArray* arr, const Object* object) {
    for (std::size_t i = 0; i < arr->count; i++)
        if (arr->items[i] == object) return i;
    return kCCArrayNotFound;
}

VM_TICK_CODE bool ccArrayHasObject(const ccArray* arr, const Object* object) {
    return ccArrayFindIndex(arr, object) != kCCArrayNotFound;
}

void ccArrayAppendUnchecked(ccArray* arr, Object* object) {
    VM_ASSERT_FN(arr->count < arr->capacity, "void ccArrayAppendUnchecked(ccArray *, id)",
                 "No room left; reserve room before appending");
    // A null object is stored without a retain, matching the null checks in every release path.
    if (object) object->retain();
    arr->items[arr->count++] = object;
}

VM_TICK_CODE void ccArrayAppendGrowing(ccArray* arr, Object* object) {
    // Reserving may move items, so the append indexes the slots only after the reserve.
    ccArrayReserveExtra(arr, 1);
    ccArrayAppendUnchecked(arr, object);
}

void ccArrayAppendAllUnchecked(ccArray* arr, const ccArray* plus) {
    // The count is taken once, so appending an array to itself doubles it.
    const std::size_t n = plus->count;
    for (std::size_t i = 0; i < n; i++) ccArrayAppendUnchecked(arr, plus->items[i]);
}

void ccArrayAppendAllGrowing(ccArray* arr, const ccArray* plus) {
    // One reserve covers the whole count, so growth happens in a single run of doublings before
    // any append.
    ccArrayReserveExtra(arr, plus->count);
    ccArrayAppendAllUnchecked(arr, plus);
}

void ccArrayInsertObjectAtIndex(ccArray* arr, Object* object, std::size_t index) {
    VM_ASSERT_FN(index <= arr->count, "void ccArrayInsertObjectAtIndex(ccArray *, id, NSUInteger)",
                 "Invalid index. Out of bounds");
    // Example: with count 3 and index 1, remaining is 2, so slots 1 and 2 move to 2 and 3; an
    // index equal to the count moves nothing and appends.
    ccArrayReserveExtra(arr, 1);
    const std::size_t remaining = arr->count - index;
    if (remaining > 0) std::memmove(&arr->items[index + 1], &arr->items[index], remaining * kSlotSize);
    if (object) object->retain();
    arr->items[index] = object;
    arr->count++;
}

VM_TICK_CODE void ccArrayRemoveAt(ccArray* arr, std::size_t index) {
    VM_ASSERT_FN(index < arr->count, "void ccArrayRemoveAt(ccArray *, NSUInteger)",
                 "Invalid index. Out of bounds");
    // The slots are closed up before the release, so that an object whose
    // destruction reaches this array sees it in a consistent state.
    Object* object = arr->items[index];
    // The count drops first, so remaining is the number of slots above index: count 5 and index 1
    // leave 3 slots to move down.
    arr->count--;
    const std::size_t remaining = arr->count - index;
    if (remaining > 0) std::memmove(&arr->items[index], &arr->items[index + 1], remaining * kSlotSize);
    // The vacated last slot is cleared so no stale pointer stays past the count.
    arr->items[arr->count] = nullptr;
    if (object) object->release();
}

void ccArrayRemoveAtUnordered(ccArray* arr, std::size_t index) {
    VM_ASSERT_FN(index < arr->count, "void ccArrayRemoveAtUnordered(ccArray *, NSUInteger)",
                 "Invalid index. Out of bounds");
    Object* object = arr->items[index];
    arr->count--;
    // When index is the last slot, this copies the slot onto itself and the next line clears it;
    // the saved pointer is still released.
    arr->items[index] = arr->items[arr->count];
    arr->items[arr->count] = nullptr;
    if (object) object->release();
}

VM_TICK_CODE void ccArrayRemoveMatch(ccArray* arr, const Object* object) {
    const std::size_t index = ccArrayFindIndex(arr, object);
    if (index != kCCArrayNotFound) ccArrayRemoveAt(arr, index);
}

void ccArrayRemoveMatchUnordered(ccArray* arr, const Object* object) {
    const std::size_t index = ccArrayFindIndex(arr, object);
    if (index != kCCArrayNotFound) ccArrayRemoveAtUnordered(arr, index);
}

void ccArrayRemoveMatchesOf(ccArray* arr, const ccArray* minus) {
    // Removing an array from itself empties it (walking it while it shrinks
    // would skip every other object).
    if (arr == minus) {
        ccArrayReleaseAll(arr);
        return;
    }
    // Each object of minus removes only one matching slot, so an object held twice in arr needs
    // two entries in minus.
    for (std::size_t i = 0; i < minus->count; i++) ccArrayRemoveMatch(arr, minus->items[i]);
}

void ccArraySwapObjectsAtIndexes(ccArray* arr, std::size_t index1, std::size_t index2) {
    VM_ASSERT_FN(index1 < arr->count, "void ccArraySwapObjectsAtIndexes(ccArray *, NSUInteger, NSUInteger)",
                 "(1) Invalid index. Out of bounds");
    VM_ASSERT_FN(index2 < arr->count, "void ccArraySwapObjectsAtIndexes(ccArray *, NSUInteger, NSUInteger)",
                 "(2) Invalid index. Out of bounds");
    // Both objects stay in the array, so no retain counts change.
    Object* tmp = arr->items[index1];
    arr->items[index1] = arr->items[index2];
    arr->items[index2] = tmp;
}

void ccArraySendToEach(ccArray* arr, SEL_CallFunc selector) {
    for (std::size_t i = 0; i < arr->count; i++) {
        Object* object = arr->items[i];
        // Null slots are skipped.
        if (object) (object->*selector)();
    }
}

void ccArraySendToEachWithObject(ccArray* arr, SEL_CallFuncO selector, Object* argument) {
    for (std::size_t i = 0; i < arr->count; i++) {
        Object* object = arr->items[i];
        if (object) (object->*selector)(argument);
    }
}

void ccArraySendEachToObject(ccArray* arr, SEL_CallFuncO selector, Object* target) {
    // A null target makes the call do nothing; null elements are passed to the target as they are.
    if (!target) return;
    for (std::size_t i = 0; i < arr->count; i++) (target->*selector)(arr->items[i]);
}

void ccArrayInsertionSort(ccArray* arr, ccArrayCompareFunc comparator) {
    Object** x = arr->items;
    for (std::size_t i = 1; i < arr->count; i++) {
        // The comparator receives pointers to slots, not the objects themselves. Because only a
        // result of exactly 1 moves an element left, equal elements keep their order.
        for (std::size_t j = i; j > 0 && comparator(&x[j - 1], &x[j]) == 1; j--) {
            Object* tmp = x[j];
            x[j] = x[j - 1];
            x[j - 1] = tmp;
        }
    }
}

int ccArrayMergeSort(ccArray* arr, std::size_t elementSize, ccArrayCompareFunc comparator) {
    const std::size_t n = arr->count;
    if (n < 2) return 0;
    auto* base = reinterpret_cast<unsigned char*>(arr->items);
    // Scratch space for the left run only. Its length is min(w, n - w), which is at most n / 2;
    // for example, n 5 with w 4 gives a run of 1.
    auto* buffer = static_cast<unsigned char*>(std::malloc((n / 2 + 1) * elementSize));
    if (!buffer) throw std::bad_alloc();
    auto at = [&](std::size_t i) { return base + i * elementSize; };
    // Runs are laid out from the end, so any short leftover run sits at the front. With n 5 and w
    // 1, slots 3-4 and 1-2 merge while slot 0 waits. Then w 2 merges 1-2 with 3-4, and w 4 merges
    // 0 with 1-4.
    for (std::size_t w = 1; w < n; w *= 2) {
        // m is the last slot of the left run; the runs are merged from the end.
        for (std::ptrdiff_t m = std::ptrdiff_t(n - 1 - w); m >= 0; m -= std::ptrdiff_t(2 * w)) {
            const std::size_t mid = std::size_t(m);
            // lo is clamped at 0 because the front run may be shorter than w.
            const std::size_t lo = mid + 1 >= w ? mid + 1 - w : 0;
            const std::size_t hi = mid + w;  // last slot of the right run, below n
            const std::size_t leftCount = mid - lo + 1;
            // The left run is copied out so the merge can write over its slots. The right run is
            // read in place, and the write position j always stays below k.
            std::memcpy(buffer, at(lo), leftCount * elementSize);
            std::size_t l = 0, k = mid + 1, j = lo;
            while (l < leftCount && k <= hi) {
                // Taking the left element on ties keeps the sort stable.
                if (comparator(buffer + l * elementSize, at(k)) <= 0) {
                    std::memcpy(at(j), buffer + l * elementSize, elementSize);
                    l++;
                } else {
                    std::memmove(at(j), at(k), elementSize);
                    k++;
                }
                j++;
            }
            // Any leftover right elements already sit in their final slots, so only the left
            // remainder is copied back.
            if (l < leftCount) std::memcpy(at(j), buffer + l * elementSize, (leftCount - l) * elementSize);
        }
    }
    std::free(buffer);
    return 0;
}

ccCArray* ccCArrayAllocate(std::size_t capacity) {
    if (capacity == 0) capacity = 1;
    auto* arr = static_cast<ccCArray*>(std::malloc(sizeof(ccCArray)));
    if (!arr) throw std::bad_alloc();
    // The byte size is checked against wrapping before malloc, as in ccArrayAllocate.
    if (capacity > std::numeric_limits<std::size_t>::max() / sizeof(CCARRAY_ID)) {
        std::free(arr);
        throw std::bad_alloc();
    }
    arr->items = static_cast<CCARRAY_ID*>(std::malloc(capacity * sizeof(CCARRAY_ID)));
    if (!arr->items) {
        std::free(arr);
        throw std::bad_alloc();
    }
    arr->count = 0;
    arr->capacity = capacity;
    return arr;
}

void ccCArrayDestroy(ccCArray* arr) {
    if (!arr) return;
    arr->count = 0;
    std::free(arr->items);
    std::free(arr);
}

void ccCArrayInsertValueAtIndex(ccCArray* arr, CCARRAY_ID value, std::size_t index) {
    VM_ASSERT_FN(index < arr->capacity, "void ccCArrayInsertValueAtIndex(ccCArray *, CCARRAY_ID, NSUInteger)",
                 "ccCArrayInsertValueAtIndex: invalid index");
    VM_ASSERT_FN(index <= arr->count, "void ccCArrayInsertValueAtIndex(ccCArray *, CCARRAY_ID, NSUInteger)",
                 "ccCArrayInsertValueAtIndex: index beyond the count");
    VM_ASSERT_FN(arr->count < arr->capacity, "void ccCArrayInsertValueAtIndex(ccCArray *, CCARRAY_ID, NSUInteger)",
                 "ccCArrayInsertValueAtIndex: array is full");
    // Example: with count 4, index 4 moves nothing and appends, while index 0 moves all 4 values
    // up one slot.
    const std::size_t remaining = arr->count - index;
    if (remaining > 0) std::memmove(&arr->items[index + 1], &arr->items[index], remaining * sizeof(CCARRAY_ID));
    arr->items[index] = value;
    arr->count++;
}

void ccCArrayRemoveAt(ccCArray* arr, std::size_t index) {
    VM_ASSERT_FN(index < arr->count, "void ccCArrayRemoveAt(ccCArray *, NSUInteger)",
                 "ccCArrayRemoveAt: invalid index");
    // Values need no release, so removal only closes the gap; the old last slot keeps its value
    // beyond the count.
    arr->count--;
    const std::size_t remaining = arr->count - index;
    if (remaining > 0) std::memmove(&arr->items[index], &arr->items[index + 1], remaining * sizeof(CCARRAY_ID));
}
