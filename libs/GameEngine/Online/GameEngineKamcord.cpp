#include "GameEngineKamcord.h"

#include "EngineSingleton.h"

GameEngineKamcord* GameEngineKamcord::Instance() {
    return EngineSingleton<GameEngineKamcord>::instance("GameEngineKamcord");
}
