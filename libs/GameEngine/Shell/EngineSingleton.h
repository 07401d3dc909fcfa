#pragma once
// The shared object of an engine service: made on the first call of its
// class's `Instance`, kept for the whole process, dropped by the test reset.
//
//     GameEngineAds* GameEngineAds::Instance() { return EngineSingleton<GameEngineAds>::instance("GameEngineAds"); }

#include "Ref.h"
#include "Singletons.h"

template <class T>
class EngineSingleton {
public:
    // The shared object, created with T's default constructor on first use.
    static T* instance(const char* name) {
        static bool registered = registerReset(name);
        (void)registered;
        if (T* object = slot().get()) return object;
        return make();
    }
    // The shared object when it has been made, else null; creates nothing.
    static T* existing() { return slot().get(); }

private:
    // The paths taken once (registering the reset, making the object) stay
    // out of line: a caller that runs every frame then holds only the check.
    [[gnu::noinline, gnu::cold]] static bool registerReset(const char* name) {
        Singletons::registerReset(name, [] { slot() = nullptr; });
        return true;
    }
    [[gnu::noinline, gnu::cold]] static T* make() {
        slot() = makeRef<T>();
        return slot().get();
    }
    // At exit the slot empties itself before the object goes, so that a
    // service torn down later (statics go in any order) finds no object
    // rather than a destroyed one.
    struct Slot {
        Ref<T> object;
        ~Slot() { object = nullptr; }
    };
    static Ref<T>& slot() {
        static Slot s;
        return s.object;
    }
};
