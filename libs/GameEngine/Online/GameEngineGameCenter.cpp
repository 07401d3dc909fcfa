#include "GameEngineGameCenter.h"

#include "EngineSingleton.h"
#include "Log.h"

GameEngineGameCenter* GameEngineGameCenter::Instance() {
    return EngineSingleton<GameEngineGameCenter>::instance("GameEngineGameCenter");
}

void GameEngineGameCenter::submitScore(int64_t score, const std::string& leaderboard) {
    VMLog("game service: score %lld for %s", static_cast<long long>(score), leaderboard.c_str());
}

void GameEngineGameCenter::unlockAchievement(const std::optional<std::string>& identifier) {
    if (identifier) VMLog("game service: achievement %s", identifier->c_str());
}
