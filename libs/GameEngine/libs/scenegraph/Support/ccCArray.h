#pragma once
// Plain C-level arrays beneath CCArray. A ccArray holds object references and
// owns one retain on every object in its slots; a ccCArray holds plain 64-bit
// values and never grows. Hot loops (scheduler, action manager, batch node)
// walk `items` directly.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "Object.h"
#include "Selectors.h"

static_assert(sizeof(std::size_t) == 8, "array records use 64-bit counts");

// Index answered by the searches when the object is not present.
inline constexpr std::size_t kCCArrayNotFound = std::numeric_limits<std::size_t>::max();

struct ccArray {
    std::size_t count;     // slots in use
    std::size_t capacity;  // slots allocated, at least 1
    Object** items;        // slots 0 .. count-1 each hold one retain
};

// The value type of a ccCArray.
using CCARRAY_ID = std::uint64_t;

struct ccCArray {
    std::size_t count;
    std::size_t capacity;
    CCARRAY_ID* items;  // plain values, neither retained nor released
};

// Compares two slots given by pointer (each points at an Object*); returns
// less than, equal to or greater than 0.
using ccArrayCompareFunc = int (*)(const void*, const void*);

// --- ccArray -----------------------------------------------------------------

// New record with count 0 and max(1, capacity) zero-filled slots.
ccArray* ccArrayAllocate(std::size_t capacity);
// Releases every object, then frees the slots and the record; null is ignored.
void ccArrayDestroy(ccArray* arr);
// Releases every object from the last to the first; each leaves the count
// before it is released. The capacity stays.
void ccArrayReleaseAll(ccArray* arr);
// Doubles the capacity.
void ccArrayDoubleCapacity(ccArray* arr);
// Doubles the capacity until count + extra slots fit.
void ccArrayReserveExtra(ccArray* arr, std::size_t extra);
// Brings the capacity down to the count (at least 1).
void ccArrayShrink(ccArray* arr);

// First index whose slot holds that very reference, or kCCArrayNotFound.
std::size_t ccArrayFindIndex(const ccArray* arr, const Object* object);
bool ccArrayHasObject(const ccArray* arr, const Object* object);

// Appends and retains; the caller has made room.
void ccArrayAppendUnchecked(ccArray* arr, Object* object);
// Makes room for one more, then appends.
void ccArrayAppendGrowing(ccArray* arr, Object* object);
// Appends every object of plus in order; the caller has made room.
void ccArrayAppendAllUnchecked(ccArray* arr, const ccArray* plus);
// Makes room for plus's whole count at once, then appends.
void ccArrayAppendAllGrowing(ccArray* arr, const ccArray* plus);
// Inserts and retains at index (at most the count), moving later slots up.
void ccArrayInsertObjectAtIndex(ccArray* arr, Object* object, std::size_t index);

// Removes and releases the object at index (below the count), keeping order.
void ccArrayRemoveAt(ccArray* arr, std::size_t index);
// Removes and releases the object at index, moving the last object into its slot.
void ccArrayRemoveAtUnordered(ccArray* arr, std::size_t index);
// Removes the first slot holding that reference; nothing if absent.
void ccArrayRemoveMatch(ccArray* arr, const Object* object);
// As ccArrayRemoveMatch, moving the last object into the freed slot.
void ccArrayRemoveMatchUnordered(ccArray* arr, const Object* object);
// ccArrayRemoveMatch for every object of minus, in its order.
void ccArrayRemoveMatchesOf(ccArray* arr, const ccArray* minus);
// Exchanges two slots; both indexes must be below the count.
void ccArraySwapObjectsAtIndexes(ccArray* arr, std::size_t index1, std::size_t index2);

// Calls the method on every object from index 0. The count is read again after
// every call, so objects appended meanwhile are reached too.
void ccArraySendToEach(ccArray* arr, SEL_CallFunc selector);
void ccArraySendToEachWithObject(ccArray* arr, SEL_CallFuncO selector, Object* object);
// The target receives the method once per element, with the element as argument.
void ccArraySendEachToObject(ccArray* arr, SEL_CallFuncO selector, Object* target);

// Stable insertion sort; an element moves left while the comparator, given
// (left slot, its own slot), returns exactly 1. Retains nothing.
void ccArrayInsertionSort(ccArray* arr, ccArrayCompareFunc comparator);
// Stable bottom-up merge sort over elements of elementSize bytes; returns 0.
int ccArrayMergeSort(ccArray* arr, std::size_t elementSize, ccArrayCompareFunc comparator);

// --- ccCArray ----------------------------------------------------------------

// New record with count 0 and max(1, capacity) slots, not zeroed.
ccCArray* ccCArrayAllocate(std::size_t capacity);
// Frees the values and the record; null is ignored.
void ccCArrayDestroy(ccCArray* arr);
// Inserts at index (0 .. count), moving later values up. Never grows: the
// record must have a free slot.
void ccCArrayInsertValueAtIndex(ccCArray* arr, CCARRAY_ID value, std::size_t index);
// Removes the value at index (below the count), moving later values down.
void ccCArrayRemoveAt(ccCArray* arr, std::size_t index);
