#pragma once
// The interstitial campaigns: decide, from the app configuration's
// "Interstitial"/"Campaigns", when a full-screen ad or a rewarded video is
// shown and through which framework. Screens report visits of their
// locations ("Menu", "Pause", "Summary"); the garage requests the rewarded
// campaign "VideoWatch". Each campaign filters by install type, country,
// device family, application version, location and visit count, and lists
// its frameworks in order of preference; a policy (Priority, CycleLocation,
// CycleGlobal) picks among the ready ones.
//
// A campaign whose "IgnoreAdsDisabled" is true runs even while ads are
// disabled for a while (or no banner exists).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CCNode.h"
#include "GameEngineAppConfig.h"
#include "GameEngineInterstitialBase.h"
#include "Ref.h"

class GameEngineInterstitialHeyzap;
class GameEngineInterstitialNewsfeed;
class GameEngineInterstitialAmazonAds;

// A screen that wants to know when a full-screen ad comes over it.
class GameEngineInterstitialScreen {
public:
    virtual ~GameEngineInterstitialScreen() = default;
    virtual void willShowInterstitial() = 0;
};

class GameEngineInterstitial : public Object, public AppConfigurationObserver {
public:
    enum Policy : int32_t { kPolicyPriority = 0, kPolicyCycleLocation = 1, kPolicyCycleGlobal = 2 };
    // The campaign key that keeps a campaign running while ads are disabled.
    static constexpr const char* kIgnoreAdsDisabledKey = "IgnoreAdsDisabled";
    using Finished = GameEngineInterstitialBase::Finished;

    static GameEngineInterstitial* Instance();
    GameEngineInterstitial();

    // A visit of a location by a screen layer; overlays go on it at z.
    void show(CCNode* target, const std::string& tag, int32_t z);
    // The screen of the visit goes: every framework hides.
    void hide();
    // A named rewarded-video campaign; the completion hears YES when the
    // video was watched to the end (and the target is still there).
    bool showCampaign(const std::string& name, Object* target, Finished completion);
    // Whether a framework accepted the request.
    bool showCampaign(const std::optional<std::string>& name, bool requiresVideo, Object* target,
                      Finished completion);
    void willShowInterstitial();
    void appConfigurationChanged() override;
    void applicationWillResignActive();
    void applicationDidBecomeActive();

    bool checkCampaignSuitable(const Value& campaign, const std::optional<std::string>& location);
    int32_t checkCampaignMediation(const Value& campaign, bool requiresVideo);
    static bool filterString(const std::string& filter, const Value& dict, const std::string& value);
    GameEngineInterstitialBase* interstitialWithName(const std::string& name) const;
    int32_t indexOfSelectedInterstitital(const std::string& name) const;
    GameEngineInterstitialBase* getNextSelectedFrameworkByPolicy(int32_t policy) const;
    static std::vector<Ref<GameEngineInterstitialBase>> getNonExclusiveInterstitialsFrom(
        const std::vector<Ref<GameEngineInterstitialBase>>& list);
    static void removeInterstitials(const std::vector<Ref<GameEngineInterstitialBase>>& remove,
                                    std::vector<Ref<GameEngineInterstitialBase>>& from);
    bool showInterstitial(GameEngineInterstitialBase* framework, bool requiresVideo, Object* target,
                          const Finished& completion);
    void clearSelectedInterstitials();
    std::string getMediationPolicyString() const;
    static bool hasTimePassedInterval(const std::optional<double>& unixDate, double seconds);

    const std::vector<Ref<GameEngineInterstitialBase>>& interstitials() const { return _interstitials; }
    // Appends a framework after the three of the engine (tests drive the
    // policies with frameworks of their own).
    void addInterstitial(GameEngineInterstitialBase* framework) { _interstitials.emplace_back(framework); }
    GameEngineInterstitialHeyzap* interstitialHeyzap() const;
    GameEngineInterstitialNewsfeed* interstitialNewsfeed() const;
    GameEngineInterstitialAmazonAds* interstitialAmazonAds() const;
    const std::optional<std::string>& tag() const { return _tag; }
    CCNode* layer() const { return _layer.get(); }
    int32_t z() const { return _z; }
    const std::string& countryCode() const { return _countryCode; }
    void setCountryCode(const std::string& code) { _countryCode = code; }
    const std::vector<Ref<GameEngineInterstitialBase>>& selectedInterstitials() const { return _selectedInterstitials; }
    int32_t mediationPolicy() const { return _mediationPolicy; }

private:
    const Value* campaigns() const;

    std::vector<Ref<GameEngineInterstitialBase>> _interstitials;
    Ref<GameEngineInterstitialBase> _heyzap, _newsfeed, _amazonAds;
    std::optional<std::string> _tag;
    Ref<CCNode> _layer;
    int32_t _z = -1;
    std::string _countryCode = "US";
    std::vector<Ref<GameEngineInterstitialBase>> _selectedInterstitials;
    int32_t _mediationPolicy = kPolicyPriority;
    int32_t _notReadyCount = 0;
};
