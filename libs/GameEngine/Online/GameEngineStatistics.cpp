#include "GameEngineStatistics.h"

#include "EngineSingleton.h"
#include "Log.h"

GameEngineStatistics* GameEngineStatistics::Instance() {
    return EngineSingleton<GameEngineStatistics>::instance("GameEngineStatistics");
}

void GameEngineStatistics::incSpecialRatingCounter() { VMLog("statistics: special rating counter"); }
