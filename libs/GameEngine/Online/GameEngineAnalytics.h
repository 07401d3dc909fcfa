#pragma once
// Analytics events. No analytics service is connected: each event is
// written to the log and dropped.

#include <string>

#include "Ref.h"

class GameEngineAnalytics : public Object {
public:
    static GameEngineAnalytics* Instance();

    // One event with one named parameter.
    // Logged as "analytics: EVENT NAME=VALUE".
    void logEvent(const std::string& event, const std::string& parameterName, const std::string& parameterValue);
};
