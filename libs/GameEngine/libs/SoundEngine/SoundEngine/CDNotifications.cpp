#include "CDNotifications.h"

#include <mutex>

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

void CDPostNotification(const std::string& name) {
    CDNotificationSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = sinkStorage();
    }
    if (sink) sink(name);
}
