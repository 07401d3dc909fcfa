/*
 * Keeps one list of observer entries for the process and calls the selector of each matching
 * observer when a name is posted. Each entry holds a weak reference to its observer, plus the
 * observer's raw address as the key used for removal. Posting first drops entries whose observer
 * is gone, then collects every matching target before calling any of them.
 */
#include "CCNotificationCenter.h"

#include <algorithm>

#include "Singletons.h"

namespace {
Ref<CCNotificationCenter>& sharedInstance() {
    static Ref<CCNotificationCenter> instance;
    return instance;
}
}  // namespace

CCNotificationCenter* CCNotificationCenter::defaultCenter() {
    Ref<CCNotificationCenter>& instance = sharedInstance();
    if (!instance) {
        // The reset hook is registered only on the first creation in the process. After a reset,
        // the next call makes a fresh centre without registering the hook again.
        static bool registered = [] {
            Singletons::registerReset("CCNotificationCenter", [] { sharedInstance() = nullptr; });
            return true;
        }();
        (void)registered;
        instance = makeRef<CCNotificationCenter>();
    }
    return instance.get();
}

void CCNotificationCenter::addObserver(Object* observer, SEL_CallFuncO selector, const std::string& name,
                                       Object* sender) {
    if (!observer || !selector) return;
    _entries.push_back(Entry{WeakRef<Object>(observer), observer, selector, name, sender});
}

void CCNotificationCenter::removeObserver(Object* observer) {
    std::erase_if(_entries, [&](const Entry& e) { return e.observerKey == observer; });
}

void CCNotificationCenter::removeObserver(Object* observer, const std::string& name, Object* sender) {
    std::erase_if(_entries, [&](const Entry& e) {
        // An empty name or a null sender widens the match to every name or every sender of this
        // observer.
        return e.observerKey == observer && (name.empty() || e.name == name) && (!sender || e.sender == sender);
    });
}

void CCNotificationCenter::postNotification(const std::string& name, Object* sender, const Value& userInfo) {
    std::erase_if(_entries, [](const Entry& e) { return !e.observer; });
    // Observers may add and remove observers while they are told.
    std::vector<std::pair<Ref<Object>, SEL_CallFuncO>> targets;
    // The collected targets hold Refs, so each observer gathered here stays alive for the whole
    // round, even if it is removed during an earlier call.
    for (const Entry& e : _entries)
        if (e.name == name && (!e.sender || e.sender == sender)) targets.emplace_back(e.observer.lock(), e.selector);
    if (targets.empty()) return;
    // The notification object is made only when at least one observer will receive it.
    auto notification = makeRef<CCNotification>(name, sender, userInfo);
    for (auto& [observer, selector] : targets) (observer.get()->*selector)(notification);
}
