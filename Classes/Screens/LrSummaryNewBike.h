#pragma once
// The summary's notice of a bike the run unlocked: its preview zooms in with
// the unlock sound; a tap opens the garage at that bike.

#include "BikeInfo.h"
#include "GameEngineSprite.h"
#include "LrSummaryPage.h"

class LrSummaryNewBike : public LrSummaryPage {
public:
    void setProperty(const std::string& name, CCNode* node) override;
    void show() override;
    int32_t hasHit(const CGPoint& point) override;
    void unlockedBike(BikeInfo* bike);
    void playUnlockSound();

    BikeInfo* bike() const { return _unlockedBike.get(); }

    GameEngineSprite* spBack = nullptr;
    GameEngineSprite* spBikePreview = nullptr;

private:
    Ref<BikeInfo> _unlockedBike;
};
