/*
 * Keeps a process-wide list of named reset functions guarded by one mutex. registerReset replaces
 * a known name's function in place, so that name keeps its first position. resetAll runs the list
 * from the last entry to the first.
 */
#include "Singletons.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {
std::mutex& singletonMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::pair<std::string, std::function<void()>>>& resets() {
    static std::vector<std::pair<std::string, std::function<void()>>> r;
    return r;
}
}  // namespace

void Singletons::registerReset(const std::string& name, std::function<void()> reset) {
    std::lock_guard<std::mutex> lock(singletonMutex());
    for (auto& [n, f] : resets()) {
        if (n == name) {
            f = std::move(reset);
            return;
        }
    }
    resets().emplace_back(name, std::move(reset));
}

void Singletons::resetAll() {
    std::vector<std::function<void()>> toRun;
    {
        std::lock_guard<std::mutex> lock(singletonMutex());
        for (auto it = resets().rbegin(); it != resets().rend(); ++it) toRun.push_back(it->second);
    }
    // The functions are copied under the lock and run after it is released, so a reset that calls
    // registerReset does not relock the mutex this thread already holds.
    for (auto& f : toRun) f();
}
