#pragma once
// A bike's card in the garage: preview, name, two info lines and up to
// three unlock conditions, each marked met (tick) or unmet (lock). An
// unlocked bike shows "select" or, when it is the selected bike, "active";
// a locked one its lock and its met conditions dimmed to half. The card
// fades in whenever it is shown.

#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineSprite.h"
#include "LrBikeCard.h"

class LrShopNode : public LrBikeCard {
public:
    void initLayer() override;
    void setProperty(const std::string& name, CCNode* node) override;
    void show() override;
    void updateLockConditions();
    void updateLockConditionsFromOutside();
    void update() override;
    int32_t hasHit(const CGPoint& point) override;

    GameEngineLabel* lbInfo1 = nullptr;
    GameEngineLabel* lbInfo2 = nullptr;
    GameEngineLabel* lbUnlock1 = nullptr;
    GameEngineLabel* lbUnlock2 = nullptr;
    GameEngineLabel* lbUnlock3 = nullptr;
    GameEngineSprite* spLock1 = nullptr;
    GameEngineSprite* spLock2 = nullptr;
    GameEngineSprite* spLock3 = nullptr;
    GameEngineSprite* spUnlock1 = nullptr;
    GameEngineSprite* spUnlock2 = nullptr;
    GameEngineSprite* spUnlock3 = nullptr;

private:
    bool _updatingLockConditions = false;
    bool _updateFromOutside = false;
};
