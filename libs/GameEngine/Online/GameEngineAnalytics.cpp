#include "GameEngineAnalytics.h"

#include "EngineSingleton.h"

GameEngineAnalytics* GameEngineAnalytics::Instance() {
    return EngineSingleton<GameEngineAnalytics>::instance("GameEngineAnalytics");
}
