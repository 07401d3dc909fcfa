#pragma once
// Analytics events. The analytics service is not connected yet: events are
// accepted and dropped.

#include <string>

#include "Ref.h"

class GameEngineAnalytics : public Object {
public:
    static GameEngineAnalytics* Instance();

    // One event with one named parameter.
    void logEvent(const std::string& event, const std::string& parameterName, const std::string& parameterValue) {
        (void)event, (void)parameterName, (void)parameterValue;
    }
};
