#pragma once
// What every page of the race summary's strip shares: the link to the
// summary (looked up by name through the scene when the page is set up) and
// the tap answer the summary acts on.

#include "CCSprite.h"
#include "GameEngineMenuLayer.h"
#include "LrTapArea.h"

class LrSummary;

class LrSummaryPage : public GameEngineMenuLayer {
public:
    // Tap answers.
    static constexpr int32_t kHitNone = 0;
    static constexpr int32_t kHitMoreGames = 1;
    static constexpr int32_t kHitGarage = 2;
    static constexpr int32_t kHitLeaderboards = 3;
    static constexpr int32_t kHitAchievements = 4;

    // Z 0 and the summary looked up.
    void initLayer() override;
    virtual void update() {}
    // The answer to a tap at a world point.
    virtual int32_t hasHit(const CGPoint& point) { (void)point; return kHitNone; }

    LrSummary* lrSummary() const { return _lrSummary; }
    void setLrSummary(LrSummary* summary) { _lrSummary = summary; }


protected:
    LrSummary* _lrSummary = nullptr;
};
