/*
 * Drives one banner view for the banner manager. createView picks the device's size key, reads the
 * size and the ad unit id from the configuration, and attaches the view. setAdPosition and
 * getAdRect keep the view's frame centred at the top or the bottom, and destroyView drops the view
 * and tells the manager's observers. Without a view, every query reports no banner and not hidden.
 */
#include "GameEngineAdsAdmob.h"

#include "EngineSingleton.h"
#include "GameEngineAds.h"
#include "GameEngineAdsSupport.h"
#include "GameEngineAppConfig.h"
#include "GameEngineDevice.h"
#include "Log.h"

GameEngineAdsAdmob* GameEngineAdsAdmob::Instance() {
    return EngineSingleton<GameEngineAdsAdmob>::instance("GameEngineAdsAdmob");
}

bool GameEngineAdsAdmob::hidden() const { return _bannerView ? _bannerView->hidden() : false; }

void GameEngineAdsAdmob::setHidden(bool hidden) {
    if (_bannerView) _bannerView->setHidden(hidden);
}

void GameEngineAdsAdmob::createView() {
    if (_bannerView) return;
    GameEngineDevice* device = GameEngineDevice::Instance();
    const char* key = "IPhone";
    int32_t defaultSize = kAdSizeSmall;
    // The iPad test comes before the 4-inch test, so an iPad always takes the IPad key; with no
    // configured size, an iPad gets Large (728 x 90).
    if (device->isIPad()) {
        key = "IPad";
        defaultSize = kAdSizeLarge;
    } else if (device->is4InchDevice()) {
        key = "IPhone5";
        defaultSize = kAdSizeNormal;
    }
    // _adSize must be set before getAdRect below, because the frame's size comes from it.
    _adSize = _manager ? _manager->getAdSizeFor(key, defaultSize) : defaultSize;
    _bannerView = makeRef<GameEngineAdsBannerView>(getAdRect());
    const Value* ads = ads::dictionaryAt(GameEngineAppConfig::Instance()->appConfig(), "Ads");
    _bannerView->setAdUnitID(ads::stringAt(ads, "AdmobID").value_or(""));
    _bannerView->attach();
    VMLog("GameEngineAdsAdmob: banner view created (%s, size %d)", key, int(_adSize));
    _bannerView->loadRequest();
}

void GameEngineAdsAdmob::destroyView() {
    if (!_bannerView) return;
    _bannerView->removeFromSuperview();
    _bannerView = nullptr;
    VMLog("GameEngineAdsAdmob: banner view removed");
    // Observers are told after the view is dropped, so adsVisible already reads false when they
    // ask.
    if (_manager) _manager->notifyObservers();
}

void GameEngineAdsAdmob::load() {
    if (_bannerView) _bannerView->loadRequest();
}

void GameEngineAdsAdmob::setAdPosition(int32_t position) {
    _adPosition = position;
    if (_bannerView) _bannerView->setFrame(getAdRect());
}

bool GameEngineAdsAdmob::adsVisible() const { return _bannerView && !_bannerView->hidden(); }

CGRect GameEngineAdsAdmob::getAdRect() const {
    CGRect bounds = GameEngineDevice::Instance()->bounds();
    CGSize size = sizeForAdSize(_adSize);
    // Example: bounds of 1024 x 768 with Large at the bottom give x = (1024 - 728) / 2 = 148 and y
    // = 768 - 90 = 678.
    double y = _adPosition == kPositionBottom ? bounds.size.height - size.height : 0;
    return CGRect{CGPoint{(bounds.size.width - size.width) * 0.5, y}, size};
}

CGSize GameEngineAdsAdmob::sizeForAdSize(int32_t adSize) {
    switch (adSize) {
        case kAdSizeNormal: return CGSize{468, 60};
        case kAdSizeLarge: return CGSize{728, 90};
        default: return CGSize{320, 50};
    }
}
