#pragma once
// The game service (scores and achievements). Not connected yet: the service
// counts as disabled, so scores and achievements are not reported.

#include <cstdint>
#include <optional>
#include <string>

#include <vector>

#include "GameEngineGameCenterLeaderboardTableEntry.h"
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

    // --- What the summary's leaderboard page calls (least forms: the
    // service is disabled and its tables stay empty). ---
    bool isEnabled() const { return false; }
    void queryScoreTableForLeaderboard(const std::string& leaderboard) { (void)leaderboard; }
    // At most that many rows around the player, best first.
    std::vector<Ref<GameEngineGameCenterLeaderboardTableEntry>> getScoreTable(int32_t count) const {
        (void)count;
        return {};
    }
};
