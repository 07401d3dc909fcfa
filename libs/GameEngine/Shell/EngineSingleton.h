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
        static bool registered = [name] {
            Singletons::registerReset(name, [] { slot() = nullptr; });
            return true;
        }();
        (void)registered;
        if (!slot()) slot() = makeRef<T>();
        return slot().get();
    }
    // The shared object when it has been made, else null; creates nothing.
    static T* existing() { return slot().get(); }

private:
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
