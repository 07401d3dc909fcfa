#pragma once
// The customisable bike's card in the garage: an ordinary card's preview,
// name and badges, three ten-segment bars for its speed, brake and agility
// modifiers and four pairs of arrows: pairs 1 to 3 step a modifier within
// 1..10, pair 4 the base bike the customisable bike copies. Every change is
// applied to the bike and stored at once. The arrows work only on the card
// of the selected customisable bike (a tap is forwarded to them).

#include <array>

#include "CCSprite.h"
#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineSprite.h"
#include "LrBikeCard.h"

class LrShopNodeCustomize : public LrBikeCard {
public:
    static constexpr int kBars = 3;
    static constexpr int kSegments = 10;

    void initLayer() override;
    void setProperty(const std::string& name, CCNode* node) override;
    SEL_CallFuncO clickHandler(std::string_view selector) const override;
    void show() override;
    void update() override;
    int32_t hasHit(const CGPoint& point) override;

    // Shows that many green segments in the bar (index 0..2), white after.
    void setModifierValue(int32_t bar, int32_t value);
    void updateModifierValues();
    void disableButtons(bool disabled);
    void fadeOut();

    void arrowLeft1Clicked(Object* sender);
    void arrowRight1Clicked(Object* sender);
    void arrowLeft2Clicked(Object* sender);
    void arrowRight2Clicked(Object* sender);
    void arrowLeft3Clicked(Object* sender);
    void arrowRight3Clicked(Object* sender);
    void arrowLeft4Clicked(Object* sender);
    void arrowRight4Clicked(Object* sender);

    CCSprite* spOn(int bar, int segment) const { return _spOn[bar][segment].get(); }
    CCSprite* spOff(int bar, int segment) const { return _spOff[bar][segment].get(); }

    // Captions: labels or sprites, whichever the description holds.
    GameEngineNodeProtocol* lbInfo1 = nullptr;
    GameEngineNodeProtocol* lbItem1 = nullptr;
    GameEngineNodeProtocol* lbItem2 = nullptr;
    GameEngineNodeProtocol* lbItem3 = nullptr;
    GameEngineImageButton* arrowLeft1 = nullptr;
    GameEngineImageButton* arrowLeft2 = nullptr;
    GameEngineImageButton* arrowLeft3 = nullptr;
    GameEngineImageButton* arrowLeft4 = nullptr;
    GameEngineImageButton* arrowRight1 = nullptr;
    GameEngineImageButton* arrowRight2 = nullptr;
    GameEngineImageButton* arrowRight3 = nullptr;
    GameEngineImageButton* arrowRight4 = nullptr;
    GameEngineSprite* bar1 = nullptr;
    GameEngineSprite* bar2 = nullptr;
    GameEngineSprite* bar3 = nullptr;

private:
    std::array<GameEngineImageButton*, 8> arrows() const;
    // Steps a modifier by the delta within 1..10, then update, save, bars.
    void stepModifier(int32_t bar, int32_t delta);
    // The base bike becomes that one (nothing when null).
    void setBaseBike(BikeInfo* base);

    std::array<std::array<Ref<CCSprite>, kSegments>, kBars> _spOn, _spOff;
};
