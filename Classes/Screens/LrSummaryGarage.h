#pragma once
// The summary's teaser page for the garage; a tap opens it.

#include "GameEngineSprite.h"
#include "LrSummaryPage.h"

class LrSummaryGarage : public LrSummaryPage {
public:
    void setProperty(const std::string& name, CCNode* node) override;
    int32_t hasHit(const CGPoint& point) override;

    GameEngineSprite* spField = nullptr;
};
