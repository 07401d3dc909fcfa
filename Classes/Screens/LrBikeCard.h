#pragma once
// What the garage's two kinds of bike card share (the ordinary card and
// the customisable bike's tuning card): the card frames for a locked and an
// unlocked bike, the bike's preview and name, the lock overlay and the two
// display-only badges, "select" for an unlocked bike and "active" for the
// selected one. A tap counts on the locked frame's box.

#include <cstdint>

#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineSprite.h"
#include "LrShopCard.h"

class LrBikeCard : public LrShopCard {
public:
    // The opacity of a locked card's dimmed items.
    static constexpr uint8_t kDim = 128;

    void setProperty(const std::string& name, CCNode* node) override;
    // The preview shows the bike's preview image, all of it.
    void updateBikePreview();

    GameEngineSprite* spPreviewLocked = nullptr;
    GameEngineSprite* spPreviewUnlocked = nullptr;
    GameEngineSprite* spBikePreview = nullptr;
    GameEngineSprite* spLocked = nullptr;
    GameEngineLabel* lbBikeName = nullptr;
    GameEngineImageButton* btnSelect = nullptr;
    GameEngineImageButton* btnActive = nullptr;

protected:
    // After the menu layer's set-up: the preview, scale 1.0, the bike's
    // name, touches on, the fade-in armed and both badges disabled.
    void setUpBikeCard();
    // An unlocked bike: "active" when it is the selected bike, else
    // "select", and no lock; a locked bike: neither badge, the lock.
    void showBadges();
    // Whether the world point lies on the card.
    bool cardHit(const CGPoint& point) const;
};
