#pragma once
// The garage's last card: the maker's social page. A tap records the like
// and opens the page; the like icon shows once the like is recorded, and a
// change of the like refreshes the whole garage, so that conditions asking
// for the like show as met.

#include "GameEngineFacebook.h"
#include "GameEngineSprite.h"
#include "LrShopCard.h"

class LrShopNodeFacebook : public LrShopCard, public GameEngineFacebookLikeObserver {
public:
    static constexpr const char* kPage = "Quorvantis";

    void initLayer() override;
    void setProperty(const std::string& name, CCNode* node) override;
    void show() override;
    void hide() override;
    void update() override;
    int32_t hasHit(const CGPoint& point) override;
    void facebookLikeChanged() override;

    GameEngineSprite* spPreview = nullptr;
    GameEngineSprite* spLikeIcon = nullptr;
};
