#pragma once
// The garage: one card per bike of the bike table in a paged strip (the
// customisable bike gets the tuning card) and, last, the social-page card.
// A tap on an unlocked bike's card selects it for the next race and stores
// it as "SelectedBike". Back returns to the layer the opener named in the
// race-wide `layerAfterShop` ("LrGame": back into the race).

#include <cstdint>
#include <vector>

#include "GameEngineImageButton.h"
#include "LrShopCard.h"
#include "LrTitledScreen.h"

class BikeInfo;
class LrShopNodeCustomize;

class LrShop : public LrTitledScreen {
public:
    void initLayer() override;
    void setProperty(const std::string& name, CCNode* node) override;
    SEL_CallFuncO clickHandler(std::string_view selector) const override;
    void show() override;

    // The bike (or none) selected and stored, then every card refreshed.
    void selectBike(BikeInfo* bike);
    // Every card refreshed without its fade from transparent.
    void update();

    void ccUp(const CGPoint& point) override;

    void btnBackClicked(Object* sender) override;
    void btnVideoClicked(Object* sender);
    void backToMainMenu();
    void showMain();
    void showVideo();
    void videoFinished(bool watched);

    const std::vector<Ref<LrShopCard>>& bikeNodes() const { return _bikeNodes; }
    LrShopNodeCustomize* nodeCustomize() const { return _nodeCustomize; }
    int32_t availableBikes() const { return _availableBikes; }
    // The page of the first bike card whose bike has exactly that name, or -1.
    int32_t pageOfBike(const std::string& name) const;

    GameEngineImageButton* btnVideo = nullptr;

private:
    void refreshCards();

    int32_t _availableBikes = 0;
    std::vector<Ref<LrShopCard>> _bikeNodes;
    LrShopNodeCustomize* _nodeCustomize = nullptr;
};
