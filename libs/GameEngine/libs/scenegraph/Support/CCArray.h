#pragma once
// CCArray: an ordered, growable array of retained object references. Objects
// are found by identity throughout; only isEqualToArray compares contents.

#include <cstddef>
#include <string>
#include <vector>

#include "Ref.h"
#include "ccCArray.h"

// A comparison method: the left object receives it with the right object and
// answers less than, equal to or greater than 0.
using SEL_Compare = int (Object::*)(Object*);
#define compare_selector(m) static_cast<SEL_Compare>(&m)

// A comparison function on two objects with a caller's context pointer.
using CCArrayCompareFunction = long (*)(Object*, Object*, void*);

// Comparator for sortUsingFunction that sends a comparison method: the first
// object receives *static_cast<SEL_Compare*>(context) with the second object.
long ccArraySelectorComparator(Object* a, Object* b, void* context);

class CCArray : public Object {
public:
    // An empty array with room for 2 objects.
    CCArray();
    // An empty array with room for capacity objects (at least 1).
    explicit CCArray(std::size_t capacity);
    ~CCArray() override;
    CCArray(const CCArray&) = delete;
    CCArray& operator=(const CCArray&) = delete;

    static Ref<CCArray> array();
    static Ref<CCArray> arrayWithCapacity(std::size_t capacity);
    // A new array holding its own retain on every object of the other one.
    static Ref<CCArray> arrayWithArray(const CCArray* other);
    // A new array of the objects of a plain list, in order.
    static Ref<CCArray> arrayWithNSArray(const std::vector<Ref<Object>>& objects);
    // A shallow copy whose capacity equals the count (at least 1).
    Ref<CCArray> copy() const;

    // --- Queries
    std::size_t count() const { return data->count; }
    std::size_t capacity() const { return data->capacity; }
    // First index holding that very reference, or kCCArrayNotFound.
    std::size_t indexOfObject(const Object* object) const;
    bool containsObject(const Object* object) const;
    // The object at index; an index not below the count fails an assertion.
    Object* objectAtIndex(std::size_t index) const;
    // The last object, or null when empty.
    Object* lastObject() const;
    // An object at a random index (C library random()), or null when empty.
    Object* randomObject() const;
    // The index randomObject picks for a value of random() and a non-zero count.
    static std::size_t randomIndex(std::size_t count, long randomValue);
    // The objects in order.
    std::vector<Ref<Object>> getNSArray() const;
    // Whether each object of the receiver answers isEqual with the other array's
    // object at the same index. An empty receiver equals any array; an other
    // array with fewer objects is not equal; extra objects of a longer other
    // array are not compared.
    bool isEqualToArray(const CCArray* other) const;
    // "<CCArray = 0x...> = ( a, b, )".
    std::string description() const override;

    // --- Changes
    void addObject(Object* object);
    void addObjectsFromArray(const CCArray* other);
    void addObjectsFromNSArray(const std::vector<Ref<Object>>& objects);
    // Inserts at index, which may be at most the count.
    void insertObject(Object* object, std::size_t index);
    // Removes the first occurrence only.
    void removeObject(const Object* object);
    void removeObjectAtIndex(std::size_t index);
    // Removals that move the last object into the freed slot.
    void fastRemoveObject(const Object* object);
    void fastRemoveObjectAtIndex(std::size_t index);
    void removeObjectsInArray(const CCArray* other);
    void removeLastObject();
    // Releases every object; the capacity stays.
    void removeAllObjects();
    // Exchanges the two objects; nothing happens when either is absent.
    void exchangeObject(const Object* object1, const Object* object2);
    void exchangeObjectAtIndex(std::size_t index1, std::size_t index2);
    // The new object is retained before the old one is released, so replacing
    // an object by itself is safe.
    void replaceObjectAtIndex(std::size_t index, Object* object);
    void reverseObjects();
    // Brings the capacity down to the count (at least 1).
    void reduceMemoryFootprint();

    void makeObjectsPerformSelector(SEL_CallFunc selector);
    void makeObjectsPerformSelector(SEL_CallFuncO selector, Object* object);
    // The object receives the selector once per element, with the element.
    void makeObjectPerformSelectorWithArrayObjects(Object* object, SEL_CallFuncO selector);

    // --- Sorting
    void insertionSortUsingCFuncComparator(ccArrayCompareFunc comparator);
    void qsortUsingCFuncComparator(ccArrayCompareFunc comparator);
    void mergesortLUsingCFuncComparator(ccArrayCompareFunc comparator);
    // Stable insertion sort by a comparison method.
    void insertionSort(SEL_Compare selector);
    // Merge sort through replaceObjectAtIndex; equal elements do not keep their
    // order (an all-equal function reverses the array).
    void sortUsingFunction(CCArrayCompareFunction function, void* context);
    void sortUsingSelector(SEL_Compare selector);

    // Iteration over the slots (range-for). The array must not change during
    // the loop.
    Object* const* begin() const { return data->items; }
    Object* const* end() const { return data->items + data->count; }

    // The record, owned by the array; hot code walks data->items directly.
    ccArray* data;
};
