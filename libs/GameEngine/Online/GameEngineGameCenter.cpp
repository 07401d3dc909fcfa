#include "GameEngineGameCenter.h"

#include "EngineSingleton.h"

GameEngineGameCenter* GameEngineGameCenter::Instance() {
    return EngineSingleton<GameEngineGameCenter>::instance("GameEngineGameCenter");
}
