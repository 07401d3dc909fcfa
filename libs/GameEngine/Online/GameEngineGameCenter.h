#pragma once
// The game service (scores and achievements). Not connected yet: the service
// counts as disabled, so scores and achievements are not reported.

#include <cstdint>
#include <optional>
#include <string>

#include "Ref.h"

class GameEngineGameCenter : public Object {
public:
    static GameEngineGameCenter* Instance();

    // Logged as "game service: score N for LEADERBOARD" and
    // "game service: achievement ID"; nothing is reported.
    void submitScore(int64_t score, const std::string& leaderboard);
    void unlockAchievement(const std::optional<std::string>& identifier);
    // The service's leaderboard and achievement screens; none to show yet.
    void showLeaderboards() {}
    void showAchievements() {}
};
