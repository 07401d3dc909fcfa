#pragma once
// The summary's notice of a pack the run unlocked: its name zooms in with
// the unlock sound.

#include "GameEngineLabel.h"
#include "GameEngineSprite.h"
#include "LrSummaryPage.h"

class TrackPack;

class LrSummaryNewPack : public LrSummaryPage {
public:
    void setProperty(const std::string& name, CCNode* node) override;
    void show() override;
    void unlockedPack(TrackPack* pack);
    void playUnlockSound();

    GameEngineSprite* spBack = nullptr;
    GameEngineLabel* lbTrackName = nullptr;
};
