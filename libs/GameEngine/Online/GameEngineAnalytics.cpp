#include "GameEngineAnalytics.h"

#include "EngineSingleton.h"
#include "Log.h"

GameEngineAnalytics* GameEngineAnalytics::Instance() {
    return EngineSingleton<GameEngineAnalytics>::instance("GameEngineAnalytics");
}

void GameEngineAnalytics::logEvent(const std::string& event, const std::string& parameterName,
                                   const std::string& parameterValue) {
    VMLog("analytics: %s %s=%s", event.c_str(), parameterName.c_str(), parameterValue.c_str());
}
