#include "GameEngineMoreGamesManager.h"

#include "EngineSingleton.h"

GameEngineMoreGamesManager* GameEngineMoreGamesManager::Instance() {
    return EngineSingleton<GameEngineMoreGamesManager>::instance("GameEngineMoreGamesManager");
}
