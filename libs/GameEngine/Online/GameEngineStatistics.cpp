#include "GameEngineStatistics.h"

#include "EngineSingleton.h"

GameEngineStatistics* GameEngineStatistics::Instance() {
    return EngineSingleton<GameEngineStatistics>::instance("GameEngineStatistics");
}
