#pragma once
// The summary's teaser page for the more-games list; a tap opens it.

#include "GameEngineSprite.h"
#include "LrSummaryPage.h"

class LrSummaryMoreGames : public LrSummaryPage {
public:
    void setProperty(const std::string& name, CCNode* node) override;
    void initLayer() override;
    int32_t hasHit(const CGPoint& point) override;

    GameEngineSprite* spField = nullptr;
};
