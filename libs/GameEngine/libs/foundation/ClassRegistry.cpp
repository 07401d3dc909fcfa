#include "ClassRegistry.h"

#include <mutex>
#include <unordered_map>

namespace {
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::unordered_map<std::string, ClassRegistry::Factory>& registry() {
    static std::unordered_map<std::string, ClassRegistry::Factory> r;
    return r;
}
}  // namespace

void ClassRegistry::registerClass(const std::string& name, Factory factory) {
    std::lock_guard<std::mutex> lock(registryMutex());
    registry()[name] = std::move(factory);
}

Ref<Object> ClassRegistry::create(const std::string& name) {
    Factory f;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto it = registry().find(name);
        if (it == registry().end()) return nullptr;
        f = it->second;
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
    for (const auto& [n, f] : registry()) names.push_back(n);
    return names;
}
