#pragma once
// The summary's leaderboard page: up to five rows around the player of the
// track's leaderboard (or of the unique stars), polled from the game service
// once a second while shown; the player's row in orange, and the ranking
// label revealed whenever the player's rank improves. A tap opens the game
// service's leaderboards.

#include <cstdint>
#include <string>
#include <vector>

#include "GameEngineLabel.h"
#include "GameEngineSprite.h"
#include "LrSummaryPage.h"

class LrSummaryLeaderboard : public LrSummaryPage {
public:
    static constexpr const char* kUniqueStarsLeaderboard = "com.vlq.Velmoratrix.uniqueStars";
    // Names of more code points than this are cut to it.
    static constexpr size_t kMaxNameLength = 11;

    // The name cut to its first 11 code points when it has 12 or more,
    // never inside a UTF-8 sequence.
    static std::string shortName(const std::string& name);

    void initLayer() override;
    void setProperty(const std::string& name, CCNode* node) override;
    void show() override;
    void hide() override;
    int32_t hasHit(const CGPoint& point) override;

    void updateScores(double dt);
    void playDingSound();
    void playSmashSound();
    int32_t getScrollWidth() const { return 187; }
    int32_t lastRank() const { return _lastRank; }

    GameEngineLabel* lbRank1 = nullptr;
    GameEngineLabel* lbRank2 = nullptr;
    GameEngineLabel* lbRank3 = nullptr;
    GameEngineLabel* lbRank4 = nullptr;
    GameEngineLabel* lbRank5 = nullptr;
    GameEngineLabel* lbName1 = nullptr;
    GameEngineLabel* lbName2 = nullptr;
    GameEngineLabel* lbName3 = nullptr;
    GameEngineLabel* lbName4 = nullptr;
    GameEngineLabel* lbName5 = nullptr;
    GameEngineLabel* lbScore1 = nullptr;
    GameEngineLabel* lbScore2 = nullptr;
    GameEngineLabel* lbScore3 = nullptr;
    GameEngineLabel* lbScore4 = nullptr;
    GameEngineLabel* lbScore5 = nullptr;
    GameEngineLabel* lbRanking = nullptr;
    GameEngineLabel* lbMessage = nullptr;
    GameEngineLabel* lbLeaderboardName = nullptr;
    GameEngineSprite* spField = nullptr;
    GameEngineSprite* spGC = nullptr;
    GameEngineSprite* spGooglePlayLeaderboards = nullptr;
    GameEngineSprite* spGooglePlayAchievements = nullptr;
    GameEngineSprite* spBack = nullptr;

private:
    std::vector<GameEngineLabel*> _scoreRank, _scoreName, _scoreValue;
    int32_t _lastRank = -1;
};
