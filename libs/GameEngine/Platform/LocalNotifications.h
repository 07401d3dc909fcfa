#pragma once
// The desktop's stand-in for the platform's local notifications and the
// application badge. Nothing is shown: scheduling logs the notification and
// keeps it as pending until it is cancelled, so that tests can read it.

#include <optional>
#include <string>
#include <vector>

#include "Value.h"

struct LocalNotification {
    Value::Date fireDate;
    // Empty: the default (local) time zone.
    std::string timeZone;
    std::optional<std::string> alertAction;
    std::optional<std::string> alertBody;
    std::optional<int> applicationIconBadgeNumber;
};

namespace LocalNotifications {

// Schedules the notification (logged); it stays pending.
void scheduleLocalNotification(const LocalNotification& notification);
// Forgets every pending notification.
void cancelAllLocalNotifications();
const std::vector<LocalNotification>& scheduledLocalNotifications();

void setApplicationIconBadgeNumber(int number);
int applicationIconBadgeNumber();

// Back to no notification and badge 0 (tests).
void reset();

}  // namespace LocalNotifications
