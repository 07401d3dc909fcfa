#pragma once
// Reference-counted base object. Every engine object that is shared between
// owners derives from Object and is held through Ref<T> (see Ref.h).

#include <atomic>
#include <cstdint>
#include <string>

class Value;

// Control block shared between an object and its weak references; it outlives
// the object so that a weak reference can tell the object is gone.
struct WeakControl {
    std::atomic<int> refs{1};
    std::atomic<class Object*> object{nullptr};
    void acquire() { refs.fetch_add(1, std::memory_order_relaxed); }
    void releaseControl() {
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
};

class Object {
public:
    Object() = default;
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    // Adds one owner.
    void retain() const { _retainCount.fetch_add(1, std::memory_order_relaxed); }
    // Removes one owner; the object is destroyed when the last owner leaves.
    void release() const;
    // Number of owners holding the object.
    unsigned retainCount() const { return _retainCount.load(std::memory_order_relaxed); }

    // Text that describes the object, for logs.
    virtual std::string description() const;
    // Content equality; identity unless a class says otherwise.
    virtual bool isEqual(const Object* other) const { return other == this; }

    // Sets a value by key, as data files do. A class answers its own keys and
    // passes the rest to its base; returns false for a key nobody knows, which
    // callers swallow.
    virtual bool setValueForKey(const std::string& key, const Value& value);

    // Name of the most derived class, without namespace decoration.
    std::string className() const;

    WeakControl* weakControl() const;

private:
    mutable std::atomic<unsigned> _retainCount{0};
    mutable std::atomic<WeakControl*> _weak{nullptr};
};
