#pragma once
// The summary's live-race page: both players' times and who won. The
// opponent's finish report is outside data, so it counts as finished only
// with a reason of 1, 6 or 7 and a finite time of 0 to 86400 s, and as
// having reached the goal only with reason 6 besides.

#include <cstdint>
#include <string>

#include "GameEngineLabel.h"
#include "LrSummaryPage.h"
#include "Value.h"

class LrSummaryMultiplayer : public LrSummaryPage {
public:
    static constexpr const char* kNoTime = "- - :- -.- -";

    // Whether the opponent's report says it reached the goal, and then its
    // time.
    static bool opponentReachedGoal(const Value* finish, double* time);
    // "You Win!" or "You Loose!" (a tie makes both win).
    static std::string resultText(bool opponentGoal, double opponentTime, bool playerGoal, double playerTime);

    void setProperty(const std::string& name, CCNode* node) override;
    void show() override;
    void updateMultiplayerResult();

    int32_t lastMultiplayerRaceId() const { return _lastMultiplayerRaceId; }

    GameEngineLabel* lbTimeVal = nullptr;
    GameEngineLabel* lbOtherVal = nullptr;
    GameEngineLabel* lbMessage = nullptr;

private:
    int32_t _lastMultiplayerRaceId = -1;
};
