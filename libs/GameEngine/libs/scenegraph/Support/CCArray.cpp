/*
 * Implements CCArray over the ccArray record from ccCArray.h: most methods are one call into a
 * ccArray routine, with VM_ASSERT guarding the index-taking ones. The array owns data from
 * construction to destruction, and copying is deleted, so no two arrays share one record. Lookups
 * and removals go by pointer identity; only isEqualToArray calls isEqual. The sorts either reorder
 * data->items in place (qsort, insertionSort) or, in sortUsingFunction, rewrite slots through
 * replaceObjectAtIndex so that retains stay balanced.
 */
#include "CCArray.h"
#include "Prefetch.h"

#include <cstdlib>

#include "Assert.h"
#include "Log.h"

// A null first object compares as 0, equal, instead of being sent the method.
long ccArraySelectorComparator(Object* a, Object* b, void* context) {
    const SEL_Compare selector = *static_cast<const SEL_Compare*>(context);
    return a ? (a->*selector)(b) : 0;
}

CCArray::CCArray() : CCArray(2) {}

CCArray::CCArray(std::size_t capacity) : data(ccArrayAllocate(capacity)) {}

CCArray::~CCArray() { ccArrayDestroy(data); }

Ref<CCArray> CCArray::array() { return makeRef<CCArray>(); }

Ref<CCArray> CCArray::arrayWithCapacity(std::size_t capacity) { return makeRef<CCArray>(capacity); }

Ref<CCArray> CCArray::arrayWithArray(const CCArray* other) {
    // A null other gives an empty array with a capacity request of 0.
    Ref<CCArray> array = makeRef<CCArray>(other ? other->count() : 0);
    if (other) array->addObjectsFromArray(other);
    return array;
}

Ref<CCArray> CCArray::arrayWithNSArray(const std::vector<Ref<Object>>& objects) {
    Ref<CCArray> array = makeRef<CCArray>(objects.size());
    array->addObjectsFromNSArray(objects);
    return array;
}

Ref<CCArray> CCArray::copy() const { return arrayWithArray(this); }

VM_TICK_CODE std::size_t CCArray::indexOfObject(const Object* object) const { return ccArrayFindIndex(data, object); }

VM_TICK_CODE bool CCArray::containsObject(const Object* object) const { return ccArrayHasObject(data, object); }

Object* CCArray::objectAtIndex(std::size_t index) const {
    VM_ASSERT(index < data->count, "index out of range in objectAtIndex(%lu), index %lu",
              static_cast<unsigned long>(data->count), static_cast<unsigned long>(index));
    return data->items[index];
}

Object* CCArray::lastObject() const { return data->count > 0 ? data->items[data->count - 1] : nullptr; }

std::size_t CCArray::randomIndex(std::size_t count, long randomValue) {
    // random() is below 2^31, but in single precision the product can round up
    // to the count itself; the last index is the highest one there is.
    const float r = static_cast<float>(randomValue) * (1.0f / 2147483648.0f);
    const auto index = static_cast<std::size_t>(static_cast<float>(count) * r);
    return index < count ? index : count - 1;
}

Object* CCArray::randomObject() const {
    if (data->count == 0) return nullptr;
    return data->items[randomIndex(data->count, random())];
}

std::vector<Ref<Object>> CCArray::getNSArray() const {
    return std::vector<Ref<Object>>(begin(), end());
}

bool CCArray::isEqualToArray(const CCArray* other) const {
    if (data->count == 0) return true;
    // A null other fails here only when the receiver has objects; a null slot in the receiver also
    // makes the arrays unequal.
    if (!other || other->data->count < data->count) return false;
    for (std::size_t i = 0; i < data->count; i++) {
        const Object* mine = data->items[i];
        if (!mine || !mine->isEqual(other->data->items[i])) return false;
    }
    return true;
}

std::string CCArray::description() const {
    std::string text = stringWithFormat("<%s = %p> = ( ", className().c_str(), static_cast<const void*>(this));
    for (Object* object : *this) {
        text += object ? object->description() : std::string("(null)");
        text += ", ";
    }
    text += ")";
    return text;
}

VM_TICK_CODE void CCArray::addObject(Object* object) { ccArrayAppendGrowing(data, object); }

void CCArray::addObjectsFromArray(const CCArray* other) {
    if (other) ccArrayAppendAllGrowing(data, other->data);
}

void CCArray::addObjectsFromNSArray(const std::vector<Ref<Object>>& objects) {
    // One reserve for the whole list lets each append below skip the growth check.
    ccArrayReserveExtra(data, objects.size());
    for (const Ref<Object>& object : objects) ccArrayAppendUnchecked(data, object.get());
}

void CCArray::insertObject(Object* object, std::size_t index) { ccArrayInsertObjectAtIndex(data, object, index); }

VM_TICK_CODE void CCArray::removeObject(const Object* object) { ccArrayRemoveMatch(data, object); }

VM_TICK_CODE void CCArray::removeObjectAtIndex(std::size_t index) {
    VM_ASSERT(index < data->count, "index out of range in removeObjectAtIndex(%lu), index %lu",
              static_cast<unsigned long>(data->count), static_cast<unsigned long>(index));
    ccArrayRemoveAt(data, index);
}

void CCArray::fastRemoveObject(const Object* object) { ccArrayRemoveMatchUnordered(data, object); }

void CCArray::fastRemoveObjectAtIndex(std::size_t index) {
    VM_ASSERT(index < data->count, "index out of range in fastRemoveObjectAtIndex(%lu), index %lu",
              static_cast<unsigned long>(data->count), static_cast<unsigned long>(index));
    ccArrayRemoveAtUnordered(data, index);
}

void CCArray::removeObjectsInArray(const CCArray* other) {
    if (other) ccArrayRemoveMatchesOf(data, other->data);
}

void CCArray::removeLastObject() {
    VM_ASSERT(data->count > 0, "no objects added");
    ccArrayRemoveAt(data, data->count - 1);
}

void CCArray::removeAllObjects() { ccArrayReleaseAll(data); }

void CCArray::exchangeObject(const Object* object1, const Object* object2) {
    // Both lookups find the first occurrence; passing the same object twice swaps a slot with
    // itself.
    const std::size_t index1 = ccArrayFindIndex(data, object1);
    if (index1 == kCCArrayNotFound) return;
    const std::size_t index2 = ccArrayFindIndex(data, object2);
    if (index2 == kCCArrayNotFound) return;
    ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void CCArray::exchangeObjectAtIndex(std::size_t index1, std::size_t index2) {
    // No index check happens here, unlike the other index-taking methods.
    ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void CCArray::replaceObjectAtIndex(std::size_t index, Object* object) {
    VM_ASSERT(index < data->count, "index out of range in replaceObjectAtIndex(%lu), index %lu",
              static_cast<unsigned long>(data->count), static_cast<unsigned long>(index));
    // Inserting pushes the old object one slot right, and removing index + 1 drops it: [A, B, C]
    // with X at 1 goes [A, X, B, C] then [A, X, C]. The insert may grow the capacity when the
    // array is full.
    ccArrayInsertObjectAtIndex(data, object, index);
    ccArrayRemoveAt(data, index + 1);
}

void CCArray::reverseObjects() {
    const std::size_t n = data->count;
    // Counting i from 1 keeps n - i from wrapping below zero; n = 5 swaps 0 with 4 and 1 with 3,
    // leaving index 2.
    for (std::size_t i = 1; i <= n / 2; i++) ccArraySwapObjectsAtIndexes(data, i - 1, n - i);
}

void CCArray::reduceMemoryFootprint() { ccArrayShrink(data); }

void CCArray::makeObjectsPerformSelector(SEL_CallFunc selector) { ccArraySendToEach(data, selector); }

void CCArray::makeObjectsPerformSelector(SEL_CallFuncO selector, Object* object) {
    ccArraySendToEachWithObject(data, selector, object);
}

void CCArray::makeObjectPerformSelectorWithArrayObjects(Object* object, SEL_CallFuncO selector) {
    ccArraySendEachToObject(data, selector, object);
}

void CCArray::insertionSortUsingCFuncComparator(ccArrayCompareFunc comparator) {
    ccArrayInsertionSort(data, comparator);
}

void CCArray::qsortUsingCFuncComparator(ccArrayCompareFunc comparator) {
    // std::qsort hands the comparator pointers to the Object* slots, not the objects themselves,
    // and moves raw pointers without touching retains.
    if (data->count > 1) std::qsort(data->items, data->count, sizeof(Object*), comparator);
}

void CCArray::mergesortLUsingCFuncComparator(ccArrayCompareFunc comparator) {
    ccArrayMergeSort(data, sizeof(Object*), comparator);
}

void CCArray::insertionSort(SEL_Compare selector) {
    Object** x = data->items;
    for (std::size_t i = 1; i < data->count; i++) {
        for (std::size_t j = i; j > 0; j--) {
            Object* left = x[j - 1];
            // Only a result of exactly 1 moves the element left; other positive values, or a null
            // left neighbour, end the pass for that element.
            if (!left || (left->*selector)(x[j]) != 1) break;
            x[j - 1] = x[j];
            x[j] = left;
        }
    }
}

void CCArray::sortUsingFunction(CCArrayCompareFunction function, void* context) {
    const std::size_t n = data->count;
    if (n < 2) return;
    // Every object holds an extra retain while the writes below move it, so
    // that no object dies while it is out of the array.
    std::vector<Object*> buffer(n / 2 + 1);
    std::vector<Ref<Object>> held(begin(), end());
    // Bottom-up merge sort: runs of width w, already sorted, are merged in pairs, and w doubles
    // until one run covers the array.
    for (std::size_t w = 1; w < n; w *= 2) {
        // Merges go from the end toward the start; hi = mid + w never passes n - 1, and lo is
        // clamped at 0, so the run nearest index 0 may be short. No left run is longer than n / 2,
        // which fits the buffer.
        for (std::ptrdiff_t m = std::ptrdiff_t(n - 1 - w); m >= 0; m -= std::ptrdiff_t(2 * w)) {
            const std::size_t mid = std::size_t(m);
            const std::size_t lo = mid + 1 >= w ? mid + 1 - w : 0;
            const std::size_t hi = mid + w;
            for (std::size_t i = lo; i <= mid; i++) buffer[i - lo] = objectAtIndex(i);
            std::size_t j = lo, k = mid + 1, l = 0;
            while (j < k && k <= hi) {
                Object* right = objectAtIndex(k);
                // When right compares greater than the buffered left, left goes first; on equal,
                // right goes first. E.g. [3, 1, 2] with w = 2 merges [3] with [1, 2] into [1, 2,
                // 3].
                if (function(right, buffer[l], context) == 1) {
                    replaceObjectAtIndex(j, buffer[l]);
                    l++;
                } else {
                    replaceObjectAtIndex(j, right);
                    k++;
                }
                j++;
            }
            while (j < k) replaceObjectAtIndex(j++, buffer[l++]);
        }
    }
}

void CCArray::sortUsingSelector(SEL_Compare selector) {
    // The address of the local selector serves as context, which stays valid because the sort
    // finishes before this call returns.
    sortUsingFunction(&ccArraySelectorComparator, &selector);
}
