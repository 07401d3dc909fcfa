#pragma once
// The banner manager: keeps one advertising banner on top of the game's view
// and decides from the app configuration's "Ads" and the player's location
// whether it shows, and at the top or the bottom. Screens report their
// location ("MainMenu", "Game", "Pause", "TrackSelect", "Shop", "Summary");
// overlays force the banner away. It also answers whether ads are disabled
// for a while ("AdsDisabledUntil" in the shared store), which the
// interstitial campaigns consult, and tells its observers whenever the
// banner's visibility may have changed.
//
// This platform's banner service never gets an ad, so even a shown banner
// draws nothing; the rules run all the same.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "GameEngineAdsAdmob.h"
#include "GameEngineAdsAmazon.h"
#include "GameEngineAdsBase.h"
#include "GameEngineAppConfig.h"
#include "Ref.h"

// Objects that want to hear when the banner may have appeared or gone.
class GameEngineAdsObserver {
public:
    virtual ~GameEngineAdsObserver() = default;
    virtual void adVisabilityChanged() = 0;
};

class GameEngineAds : public Object, public AppConfigurationObserver {
public:
    enum AdType : int32_t { kTypeBanner = 0, kTypeInterstitial = 1 };

    static GameEngineAds* Instance();
    GameEngineAds();
    ~GameEngineAds() override;

    // Names the current screen for the ad rules. A change of location is
    // logged as "ads: location NAME".
    void setLocation(const std::string& location);
    const std::string& location() const { return _location; }
    // YES keeps the banner hidden until set NO.
    void setForceHide(bool forceHide);
    bool forceHide() const { return _forceHide; }

    // Observers are kept (retained) once each; a new one is told at once.
    void registerObserver(Object* observer);
    void unregisterObserver(Object* observer);
    // Tells every observer, in registration order, from a copy of the list:
    // an observer may register or unregister others (or itself) while being
    // told, and one removed meanwhile is not told.
    void notifyObservers();

    bool adsVisible() const;
    bool adsToDismissAvailable() const;
    CGRect getAdRect() const;
    void setAdPosition(int32_t position);
    // The configured ad size for the device key ("IPad", "IPhone5",
    // "IPhone"), or the default.
    int32_t getAdSizeFor(const std::string& key, int32_t defaultValue) const;

    // Ads disabled for a while.
    bool adsTemporarlyDisabled() const;
    bool adsTemporarlyDisabledForType(int32_t type) const;
    bool willAdsTypeBeDisabledTemporarly(int32_t type) const;
    double adsTemporarlyDisabledForSeconds() const;
    void disableAdsForSeconds(int32_t seconds);
    // Whether the configuration wants banners at all.
    bool adsActive() const;

    void checkActiveFramework();
    void createView();
    void destroyView();
    void showAds();
    void hideAds();
    void updateAdVisibility();
    void appConfigurationChanged() override;
    void applicationWillEnterForeground() {}

    GameEngineAdsAdmob* bannerAdmob() const { return _bannerAdmob.get(); }
    GameEngineAdsAmazon* bannerAmazon() const { return _bannerAmazon.get(); }
    GameEngineAdsBase* bannerActive() const { return _bannerActive.get(); }
    // nil stands for a list the configuration does not give.
    const std::optional<std::vector<std::string>>& adLocations() const { return _adLocations; }
    const std::optional<std::vector<std::string>>& adLocationsBottom() const { return _adLocationsBottom; }
    const std::optional<std::vector<std::string>>& adLocationsExclude() const { return _adLocationsExclude; }
    const std::optional<std::vector<std::string>>& adLocationsForceRefresh() const { return _adLocationsForceRefresh; }
    bool reloadRequested() const { return _reloadRequested; }
    std::vector<Ref<Object>> notifyTargets() const;

private:
    const Value* adsConfig() const;
    bool isRegistered(Object* observer) const;

    Ref<GameEngineAdsAdmob> _bannerAdmob;
    Ref<GameEngineAdsAmazon> _bannerAmazon;
    Ref<GameEngineAdsBase> _bannerActive;
    std::optional<std::vector<std::string>> _adLocations;
    std::optional<std::vector<std::string>> _adLocationsBottom;
    std::optional<std::vector<std::string>> _adLocationsExclude;
    std::optional<std::vector<std::string>> _adLocationsForceRefresh;
    std::string _location;
    bool _locationSet = false;
    bool _forceHide = false;
    mutable std::recursive_mutex _notifyMutex;
    std::vector<Ref<Object>> _notifyTargets;
    bool _reloadOnLocationChange = false;
    bool _reloadOnGetVisible = false;
    bool _reloadRequested = false;
};
