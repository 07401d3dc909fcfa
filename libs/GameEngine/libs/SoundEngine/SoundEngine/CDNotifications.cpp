#include "CDNotifications.h"

#include <mutex>
#include <vector>

#include "Singletons.h"

const char* const kCDN_BadAlContext = "kCDN_BadAlContext";
const char* const kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
CDNotificationSink& sinkStorage() {
    static CDNotificationSink sink;
    return sink;
}

struct Observer {
    const void* owner;
    std::string name;
    std::function<void()> callback;
};

// Held while observers are called, so that a removal on another thread
// waits; recursive, so that a callback may post or remove. The lock and the
// list are never destroyed: an observer held by a static (the audio manager
// behind its singleton) leaves them while the program exits, after statics
// made earlier than it have gone.
std::recursive_mutex& observerMutex() {
    static auto* m = new std::recursive_mutex;
    return *m;
}
std::vector<Observer>& observers() {
    static auto* list = new std::vector<Observer>;
    return *list;
}
}  // namespace

void CDSetNotificationSink(CDNotificationSink sink) {
    static const bool registered = [] {
        Singletons::registerReset("CDNotificationSink", [] {
            std::lock_guard<std::mutex> lock(sinkMutex());
            sinkStorage() = nullptr;
        });
        return true;
    }();
    (void)registered;
    std::lock_guard<std::mutex> lock(sinkMutex());
    sinkStorage() = std::move(sink);
}

void CDAddObserver(const void* owner, const std::string& name, std::function<void()> callback) {
    std::lock_guard<std::recursive_mutex> lock(observerMutex());
    observers().push_back(Observer{owner, name, std::move(callback)});
}

void CDRemoveObserver(const void* owner) {
    std::lock_guard<std::recursive_mutex> lock(observerMutex());
    std::erase_if(observers(), [owner](const Observer& o) { return o.owner == owner; });
}

void CDPostNotification(const std::string& name) {
    {
        std::lock_guard<std::recursive_mutex> lock(observerMutex());
        // By index over a copy of each callback: a callback may change the list.
        for (size_t i = 0; i < observers().size(); ++i) {
            if (observers()[i].name != name) continue;
            std::function<void()> callback = observers()[i].callback;
            callback();
        }
    }
    CDNotificationSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = sinkStorage();
    }
    if (sink) sink(name);
}
