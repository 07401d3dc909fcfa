#include "GameEngineMultiplayer.h"

#include "EngineSingleton.h"
#include "Log.h"

GameEngineMultiplayer* GameEngineMultiplayer::Instance() {
    return EngineSingleton<GameEngineMultiplayer>::instance("GameEngineMultiplayer");
}

bool GameEngineMultiplayer::synchronizeGameStart(double dt) {
    (void)dt;
    return true;
}

void GameEngineMultiplayer::close() {
    VMLog("multiplayer: close");
    _delegate = nullptr;
}

void GameEngineMultiplayer::sendGameFinished() {
    if (!isConnected()) return;
    VMLog("multiplayer: game finished");
}
