/*
 * Keeps the scheduled notifications and the badge number in one process-wide state. The first
 * access registers a reset hook, so the test reset clears both.
 */
#include "LocalNotifications.h"

#include "Log.h"
#include "Singletons.h"

namespace {
struct State {
    std::vector<LocalNotification> pending;
    int badge = 0;
};

State& state() {
    static State s;
    // Runs on the first call of state(), so the reset is registered whichever of scheduling,
    // reading or reset comes first.
    static bool registered = [] {
        Singletons::registerReset("LocalNotifications", [] { LocalNotifications::reset(); });
        return true;
    }();
    (void)registered;
    return s;
}
}  // namespace

namespace LocalNotifications {

void scheduleLocalNotification(const LocalNotification& notification) {
    VMLog("LocalNotifications: scheduled for %s, alert '%s'", notification.fireDate.iso8601().c_str(),
          notification.alertBody ? notification.alertBody->c_str() : "");
    // Stored by value in scheduling order. Duplicates are kept, and only cancelling or reset
    // removes any.
    state().pending.push_back(notification);
}

void cancelAllLocalNotifications() { state().pending.clear(); }

const std::vector<LocalNotification>& scheduledLocalNotifications() { return state().pending; }

void setApplicationIconBadgeNumber(int number) { state().badge = number; }

int applicationIconBadgeNumber() { return state().badge; }

void reset() {
    State& s = state();
    s.pending.clear();
    s.badge = 0;
}

}  // namespace LocalNotifications
