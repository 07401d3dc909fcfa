#pragma once
// Creating objects from class-name strings, as levels, menu descriptions,
// scenes and particle files name them. Each library registers its classes with
// an explicit registration function (static registration in a static library
// would be dropped by the linker).

#include <functional>
#include <string>
#include <vector>

#include "Ref.h"

class ClassRegistry {
public:
    using Factory = std::function<Ref<Object>()>;

    // Throws a null pointer of the registered class, so that a catch clause
    // can tell which bases the class has without making an object.
    using KindProbe = void (*)();

    static void registerClass(const std::string& name, Factory factory, KindProbe probe = nullptr);
    template <class T>
    static void registerClass(const std::string& name) {
        registerClass(name, [] { return Ref<Object>(makeRef<T>()); }, [] { throw static_cast<T*>(nullptr); });
    }
    // A new object of the named class, or null when no class has that name.
    static Ref<Object> create(const std::string& name);
    // A new object of the named class when that class is a T, else null. A
    // class registered with its type is checked before anything is made, so
    // naming a class of another kind makes no object.
    template <class T>
    static Ref<T> createAs(const std::string& name) {
        KindProbe probe = kindProbe(name);
        if (probe) {
            try {
                probe();
            } catch (T*) {
                return dynamic_ref_cast<T>(create(name));
            } catch (...) {
                return nullptr;
            }
        }
        return dynamic_ref_cast<T>(create(name));
    }
    // The probe registered for the name, or null.
    static KindProbe kindProbe(const std::string& name);
    static bool isRegistered(const std::string& name);
    static std::vector<std::string> registeredNames();
};
