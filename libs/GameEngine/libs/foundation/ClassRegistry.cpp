/*
 * Keeps one process-wide map from class name to a factory and an optional kind probe, guarded by a
 * mutex. Registering a name again replaces its entry.
 */
#include "ClassRegistry.h"

#include <mutex>
#include <unordered_map>

namespace {
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
struct Entry {
    ClassRegistry::Factory factory;
    ClassRegistry::KindProbe probe = nullptr;
};
std::unordered_map<std::string, Entry>& registry() {
    static std::unordered_map<std::string, Entry> r;
    return r;
}
}  // namespace

void ClassRegistry::registerClass(const std::string& name, Factory factory, KindProbe probe) {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry()[name] = Entry{std::move(factory), probe};
}

ClassRegistry::KindProbe ClassRegistry::kindProbe(const std::string& name) {
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second.probe;
}

// The factory is copied out and the lock released before calling it, so a constructor that itself
// registers or creates classes does not deadlock on the mutex.
Ref<Object> ClassRegistry::create(const std::string& name) {
    Factory f;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto it = registry().find(name);
        if (it == registry().end()) return nullptr;
        f = it->second.factory;
    }
    return f();
}

bool ClassRegistry::isRegistered(const std::string& name) {
    std::lock_guard<std::mutex> lock(registryMutex());
    return registry().count(name) != 0;
}

std::vector<std::string> ClassRegistry::registeredNames() {
    std::lock_guard<std::mutex> lock(registryMutex());
    std::vector<std::string> names;
    // The order of names follows the unordered map and is unspecified.
    for (const auto& [n, f] : registry()) names.push_back(n);
    return names;
}
