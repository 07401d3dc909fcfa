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

    static void registerClass(const std::string& name, Factory factory);
    template <class T>
    static void registerClass(const std::string& name) {
        registerClass(name, [] { return Ref<Object>(makeRef<T>()); });
    }
    // A new object of the named class, or null when no class has that name.
    static Ref<Object> create(const std::string& name);
    template <class T>
    static Ref<T> createAs(const std::string& name) { return dynamic_ref_cast<T>(create(name)); }
    static bool isRegistered(const std::string& name);
    static std::vector<std::string> registeredNames();
};
