#pragma once
// The banner provider backed by the banner-ad service: one banner view on
// top of the game's view, sized by the configuration for the device, centred
// horizontally at the top or the bottom of the screen.

#include <cstdint>

#include "GameEngineAdsBannerView.h"
#include "GameEngineAdsBase.h"

class GameEngineAds;

class GameEngineAdsAdmob : public GameEngineAdsBase {
public:
    static GameEngineAdsAdmob* Instance();

    // The banner manager this provider works for: it gives the size and the
    // place and hears when the view goes.
    void setManager(GameEngineAds* manager) { _manager = manager; }
    GameEngineAds* manager() const { return _manager; }

    bool hidden() const override;
    void setHidden(bool hidden) override;
    // Makes the banner view when there is none and asks it for a first ad.
    void createView() override;
    // Removes the banner view and tells the banner manager's observers.
    void destroyView() override;
    void load() override;
    void setAdPosition(int32_t position) override;
    CGSize getAdSizeFor(int32_t adSize) const override { return sizeForAdSize(adSize); }
    bool adsVisible() const override;
    bool adsToDismissAvailable() const override { return _bannerView != nullptr; }
    CGRect getAdRect() const override;

    // The banner's size in points: Normal 468 x 60, Large 728 x 90, else 320 x 50.
    static CGSize sizeForAdSize(int32_t adSize);

    GameEngineAdsBannerView* bannerView() const { return _bannerView.get(); }
    int32_t adPosition() const { return _adPosition; }
    int32_t adSize() const { return _adSize; }

private:
    GameEngineAds* _manager = nullptr;
    Ref<GameEngineAdsBannerView> _bannerView;
    int32_t _adPosition = kPositionTop;
    int32_t _adSize = kAdSizeSmall;
};
