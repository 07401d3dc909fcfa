/*
 * Picks and shows ads for a screen location from the app config's interstitial campaigns, using
 * the three frameworks made in the constructor. `show` counts a visit for the location tag, then
 * `showCampaign` filters campaigns with `checkCampaignSuitable` and, for each match, collects the
 * ready frameworks of its Mediation list with `checkCampaignMediation` into
 * `_selectedInterstitials`. Non-exclusive-always candidates are all shown; the rest are tried one
 * at a time in the order the mediation policy picks, until one shows. The framework that shows is
 * stored under a global key and a per-location key, so the cycling policies can move on to the
 * next one. `_tag`, `_layer` and `_z` hold the current location, so a config change can show it
 * again.
 */
#include "GameEngineInterstitial.h"

#include <algorithm>

#include "Clock.h"
#include "EngineSingleton.h"
#include "GameEngineAds.h"
#include "GameEngineAdsSupport.h"
#include "GameEngineAnalytics.h"
#include "GameEngineDevice.h"
#include "GameEngineInterstitialAmazonAds.h"
#include "GameEngineInterstitialHeyzap.h"
#include "GameEngineInterstitialNewsfeed.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "Log.h"

namespace {

// Storage key counting visits to a location, for example "VideoAdCount_Menu"; `show` raises it and
// `checkCampaignSuitable` tests it against ShowAfterRequests.
std::string visitCountKey(const std::string& tag) { return "VideoAdCount_" + tag; }

// The bare key holds the framework last shown anywhere; `lastFrameworkKey` appends "_" and the tag
// for the one last shown at that location, so tag "Menu" gives "MediationLastFramework_Menu".
const char* const kLastFrameworkKey = "MediationLastFramework";
std::string lastFrameworkKey(const std::string& tag) { return std::string(kLastFrameworkKey) + "_" + tag; }

// Version bounds of a campaign or mediation entry: the first failing bound's
// log line (with the prefix and the entry's name), or nothing.
bool versionInRange(const Value& entry, const std::string& name, const char* tooLow, const char* tooHigh) {
    // A missing bound passes. The log formats receive the entry name, the current version and the
    // failing bound, in that order.
    const std::string version = GameEngineStatistics::getCurrentVersion();
    if (std::optional<std::string> bound = ads::stringAt(&entry, "MinAppVersion");
        bound && ads::compareVersions(version, *bound) < 0) {
        VMLog(tooLow, name.c_str(), version.c_str(), bound->c_str());
        return false;
    }
    if (std::optional<std::string> bound = ads::stringAt(&entry, "MaxAppVersion");
        bound && ads::compareVersions(version, *bound) > 0) {
        VMLog(tooHigh, name.c_str(), version.c_str(), bound->c_str());
        return false;
    }
    return true;
}

}  // namespace

GameEngineInterstitial* GameEngineInterstitial::Instance() {
    return EngineSingleton<GameEngineInterstitial>::instance("GameEngineInterstitial");
}

GameEngineInterstitial::GameEngineInterstitial() {
    // A missing or empty country code falls back to "US", which the Countries include and exclude
    // filters then compare against.
    std::optional<std::string> country = GameEngineDevice::Instance()->getCurrentCountryCode();
    _countryCode = country && !country->empty() ? *country : "US";
    _heyzap = GameEngineInterstitialHeyzap::Instance();
    _newsfeed = GameEngineInterstitialNewsfeed::Instance();
    _amazonAds = GameEngineInterstitialAmazonAds::Instance();
    // This order is the search order of `interstitialWithName` and of the hide and lifecycle
    // broadcasts; the selection order comes from the config instead.
    _interstitials = {_heyzap, _newsfeed, _amazonAds};
    // Registering as an observer is what makes config changes reach `appConfigurationChanged`.
    GameEngineAppConfig::Instance()->registerObserver(this);
}

// The static casts hold because the constructor fills these fields from exactly these types'
// instances.
GameEngineInterstitialHeyzap* GameEngineInterstitial::interstitialHeyzap() const {
    return static_cast<GameEngineInterstitialHeyzap*>(_heyzap.get());
}
GameEngineInterstitialNewsfeed* GameEngineInterstitial::interstitialNewsfeed() const {
    return static_cast<GameEngineInterstitialNewsfeed*>(_newsfeed.get());
}
GameEngineInterstitialAmazonAds* GameEngineInterstitial::interstitialAmazonAds() const {
    return static_cast<GameEngineInterstitialAmazonAds*>(_amazonAds.get());
}

// The campaign list sits under "Interstitial" then "Campaigns" in the app config; `showCampaign`
// treats a null or empty result as no campaigns.
const Value* GameEngineInterstitial::campaigns() const {
    return ads::arrayAt(ads::dictionaryAt(GameEngineAppConfig::Instance()->appConfig(), "Interstitial"), "Campaigns");
}

// The visit is counted before filtering, so the ShowAfterRequests test sees it: with
// ShowAfterRequests 3, visits 1 and 2 are skipped and visit 3 passes, because 3 % 3 is 0.
void GameEngineInterstitial::show(CCNode* target, const std::string& tag, int32_t z) {
    _tag = tag;
    _layer = target;
    _z = z;
    _notReadyCount = 0;
    GameEngineStorage* store = GameEngineStorage::Instance();
    store->addToValueForKeyAddInt(visitCountKey(tag), 1);
    clearSelectedInterstitials();
    bool shown = showCampaign(std::nullopt, false, nullptr, nullptr);
    // The visit is taken back only when nothing showed and an exclusive framework was not ready; a
    // visit where no campaign matched at all still counts.
    if (!shown && _notReadyCount > 0) {
        VMLog("GameEngineInterstitial: Don't count location visit because no framework had interstitials ready");
        store->addToValueForKeyAddInt(visitCountKey(tag), -1);
    }
}

// Clearing the layer and tag keeps `appConfigurationChanged` from showing this location again
// after the screen is left.
void GameEngineInterstitial::hide() {
    clearSelectedInterstitials();
    // A copy: a framework's hide may reach back into the engine.
    std::vector<Ref<GameEngineInterstitialBase>> frameworks = _interstitials;
    for (const Ref<GameEngineInterstitialBase>& f : frameworks) f->hide();
    _layer = nullptr;
    _tag.reset();
    _z = -1;
}

// A campaign picked by name always asks for a video and skips the location filter.
bool GameEngineInterstitial::showCampaign(const std::string& name, Object* target, Finished completion) {
    return showCampaign(std::optional<std::string>(name), true, target, std::move(completion));
}

bool GameEngineInterstitial::showCampaign(const std::optional<std::string>& name, bool requiresVideo, Object* target,
                                          Finished completion) {
    clearSelectedInterstitials();
    // Priority is the default; `checkCampaignSuitable` overrides it for each matching campaign
    // that names a cycle policy, so the last such match wins.
    _mediationPolicy = kPolicyPriority;
    const Value* list = campaigns();
    if (!list || list->size() == 0) return false;

    // Keep the screen alive over the request: a framework may hide it.
    Ref<Object> keepTarget(target);
    // While a named campaign runs, its name acts as the tag, so the per-location last-framework
    // key uses the campaign name; the caller's tag is restored before returning.
    const std::optional<std::string> previousTag = _tag;
    if (name) _tag = *name;

    for (const Value& campaign : list->asArray()) {
        if (!campaign.isDictionary()) continue;
        // Named requests match the campaign Name case-insensitively and pass no location; location
        // requests go through the location and visit-count checks with the current tag.
        if (name) {
            if (!ads::equalsNoCase(ads::stringAt(&campaign, "Name").value_or(""), *name)) continue;
            if (checkCampaignSuitable(campaign, std::nullopt)) checkCampaignMediation(campaign, requiresVideo);
        } else if (checkCampaignSuitable(campaign, _tag)) {
            checkCampaignMediation(campaign, requiresVideo);
        }
    }
    VMLog("Selected interstitials: %d, policy: %s", int(_selectedInterstitials.size()),
          getMediationPolicyString().c_str());

    bool result = false;
    if (!_selectedInterstitials.empty()) {
        // Non-exclusive-always frameworks are all shown, and their outcome does not count toward
        // the result; they are then taken out of the candidates.
        std::vector<Ref<GameEngineInterstitialBase>> always = getNonExclusiveInterstitialsFrom(_selectedInterstitials);
        for (const Ref<GameEngineInterstitialBase>& f : always) {
            VMLog("Show NonExlusiveAlways interstitial: %s", f->name().c_str());
            showInterstitial(f.get(), requiresVideo, target, completion);
        }
        removeInterstitials(always, _selectedInterstitials);
        // Each candidate is removed before it is tried, so a failed video is not picked again and
        // the policy chooses among the remaining ones; the loop ends at the first success or when
        // none are left.
        for (;;) {
            Ref<GameEngineInterstitialBase> next(getNextSelectedFrameworkByPolicy(_mediationPolicy));
            if (!next) break;
            removeInterstitials({next}, _selectedInterstitials);
            VMLog("Selected framework %s, (requires video = %d)", next->name().c_str(), requiresVideo ? 1 : 0);
            if (showInterstitial(next.get(), requiresVideo, target, completion)) {
                GameEngineStorage* store = GameEngineStorage::Instance();
                // A success is stored both globally and for the current tag, then saved, and these
                // values drive the next cycling choice.
                store->setValueForKeyStringValue(kLastFrameworkKey, next->name());
                store->setValueForKeyStringValue(lastFrameworkKey(_tag.value_or("")), next->name());
                store->save();
                result = true;
                break;
            }
        }
    }
    _tag = previousTag;
    return result;
}

// The framework gets its selected flag, completion and target before it shows. For a video the
// result of `playVideo` counts; a plain interstitial always counts as shown, so the mediation loop
// stops at it.
bool GameEngineInterstitial::showInterstitial(GameEngineInterstitialBase* framework, bool requiresVideo,
                                              Object* target, const Finished& completion) {
    framework->setSelected(true);
    framework->setSelectorFinished(completion);
    framework->setTarget(target);
    if (requiresVideo) return framework->playVideo();
    framework->show();
    return true;
}

// The filters run in order; the first that fails logs the reason and rejects the campaign. An
// entry with Enabled explicitly false or Disabled true is skipped, and the ads-disabled check is
// bypassed by the ignore key.
bool GameEngineInterstitial::checkCampaignSuitable(const Value& campaign, const std::optional<std::string>& location) {
    const std::string name = ads::stringAt(&campaign, "Name").value_or("");
    const char* n = name.c_str();
    VMLog("-- Check campaign: '%s'", n);
    if (ads::isFalse(&campaign, "Enabled")) {
        VMLog("Skip campaign '%s' because its not enabled", n);
        return false;
    }
    if (ads::isTrue(&campaign, "Disabled")) {
        VMLog("Skip campaign '%s' because its disabled", n);
        return false;
    }
    if (!ads::isTrue(&campaign, kIgnoreAdsDisabledKey) &&
        GameEngineAds::Instance()->adsTemporarlyDisabledForType(GameEngineAds::kTypeInterstitial)) {
        VMLog("   Skip campaign '%s' because Ads disabled by video watching", n);
        return false;
    }
    // Per the log texts, install type 1 is paid and 2 is free; any other value skips the
    // install-type filter.
    const int installType = GameEngineStatistics::Instance()->appFirstInstallType();
    if (installType == 1 && !filterString("AppInstallType", campaign, "Paid")) {
        VMLog("Skip campaign '%s' because app was installed as paid but campaign excludes paid apps", n);
        return false;
    }
    if (installType == 2 && !filterString("AppInstallType", campaign, "Free")) {
        VMLog("Skip campaign '%s' because app was installed as free but campaign excludes free apps", n);
        return false;
    }
    if (!filterString("Countries", campaign, _countryCode)) {
        VMLog("Skip campaign '%s' because campaign doesn't target '%s'", n, _countryCode.c_str());
        return false;
    }
    const std::string& family = GameEngineDevice::Instance()->deviceFamily();
    if (!filterString("DeviceFamily", campaign, family)) {
        VMLog("Skip campaign '%s' because campaign doesn't target device '%s'", n, family.c_str());
        return false;
    }
    if (!versionInRange(campaign, name, "Skip campaign '%s' because app version (%s) to low (%s)",
                        "Skip campaign '%s' because app version (%s) to high (%s)"))
        return false;
    // Only location requests need a Locations string, which must contain the location or "All".
    if (location) {
        std::optional<std::string> locations = ads::stringAt(&campaign, "Locations");
        if (!locations) {
            VMLog("Skip campaign '%s' because no locations have been specified", n);
            return false;
        }
        if (!ads::containsNoCase(*locations, *location) && !ads::containsNoCase(*locations, "All")) {
            VMLog("Skip campaign '%s' because location doesn't match (%s/%s)", n, location->c_str(),
                  locations->c_str());
            return false;
        }
        // ShowAfterRequests below 1 turns the visit-count test off.
        const int32_t every = ads::intAt(&campaign, "ShowAfterRequests").value_or(0);
        const int32_t visits = GameEngineStorage::Instance()->getIntValueForKey(visitCountKey(*location));
        if (every >= 1 && visits % every != 0) {
            VMLog("Skip campaign '%s' because show count not reached yet (%d/%d)", n, int(every), int(visits));
            return false;
        }
    }
    // A campaign that passes may change the mediation policy as a side effect; an unknown or
    // missing Policy leaves the current one.
    const std::string policy = ads::stringAt(&campaign, "Policy").value_or("");
    VMLog("   Campaign '%s' matches all filter configuration, policy '%s'", n, policy.c_str());
    if (ads::equalsNoCase(policy, "CycleGlobal"))
        _mediationPolicy = kPolicyCycleGlobal;
    else if (ads::equalsNoCase(policy, "CycleLocation"))
        _mediationPolicy = kPolicyCycleLocation;
    return true;
}

// Applies the campaign filters to each Mediation entry, and also requires the framework to exist
// in this app, be enabled and not be taken by an earlier campaign. Ready frameworks are appended
// in config order, which is their priority. It returns how many were added and logs "Available",
// or "Miss" when none were added but some were not ready.
int32_t GameEngineInterstitial::checkCampaignMediation(const Value& campaign, bool requiresVideo) {
    const Value* mediation = ads::arrayAt(&campaign, "Mediation");
    if (!mediation || mediation->size() == 0) return 0;
    const std::string campaignName = ads::stringAt(&campaign, "Name").value_or("");
    const bool nonExclusive = ads::isTrue(&campaign, "NonExclusive");
    const int installType = GameEngineStatistics::Instance()->appFirstInstallType();
    int32_t added = 0, missed = 0;
    for (const Value& entry : mediation->asArray()) {
        const std::string frameworkName = ads::stringAt(&entry, "Framework").value_or("");
        const char* n = frameworkName.c_str();
        VMLog("   -- Check framework: '%s'", n);
        if (!entry.isDictionary()) continue;
        GameEngineInterstitialBase* framework = interstitialWithName(frameworkName);
        if (!framework) {
            VMLog("   Skip framework '%s' because framework is not available in this app", n);
            continue;
        }
        if (!framework->frameworkEnabled()) {
            VMLog("   Skip framework '%s' because framework is not initialized with this configuration", n);
            continue;
        }
        if (ads::isFalse(&entry, "Enabled")) {
            VMLog("   Skip framework '%s' because its not enabled", n);
            continue;
        }
        if (ads::isTrue(&entry, "Disabled")) {
            VMLog("   Skip framework '%s' because its disabled", n);
            continue;
        }
        if (installType == 1 && !filterString("AppInstallType", entry, "Paid")) {
            VMLog("   Skip framework '%s' because app was installed as paid but framework excludes paid apps", n);
            continue;
        }
        if (installType == 2 && !filterString("AppInstallType", entry, "Free")) {
            VMLog("   Skip framework '%s' because app was installed as free but framework excludes free apps", n);
            continue;
        }
        if (!filterString("Countries", entry, _countryCode)) {
            VMLog("   Skip framework '%s' because framework doesn't target '%s'", n, _countryCode.c_str());
            continue;
        }
        if (!versionInRange(entry, frameworkName, "   Skip framework '%s' because app version (%s) to low (%s)",
                            "   Skip framework '%s' because app version (%s) to high (%s)"))
            continue;
        if (std::any_of(_selectedInterstitials.begin(), _selectedInterstitials.end(),
                        [framework](const Ref<GameEngineInterstitialBase>& f) { return f.get() == framework; })) {
            VMLog("   Skip framework '%s' because already selected by other campaign", n);
            continue;
        }
        // The campaign name is set before the readiness check and cleared again when the framework
        // is not ready.
        framework->setSelectedCampaignName(campaignName);
        const bool ready = requiresVideo ? framework->videoAvailable() : framework->interstitialAvailable();
        if (!ready) {
            VMLog(requiresVideo ? "   Skip framework '%s' because no video available at the moment"
                                : "   Skip framework '%s' because no interstitial available at the moment",
                  n);
            framework->setSelectedCampaignName(std::nullopt);
            ++missed;
            // Misses in non-exclusive campaigns do not count, so they never cause `show` to take
            // the visit back.
            if (!nonExclusive) ++_notReadyCount;
            continue;
        }
        _selectedInterstitials.emplace_back(framework);
        ++added;
        VMLog("-------> Select as candidate framework '%s' from campaign '%s'", n, campaignName.c_str());
    }
    if (added > 0) {
        GameEngineAnalytics::Instance()->logEventAction("Interstitial", "Available");
        return added;
    }
    if (missed > 0) GameEngineAnalytics::Instance()->logEventAction("Interstitial", "Miss");
    return 0;
}

// Exclude is checked first and wins. If Include is present the value must be in it; with neither
// key every value passes. For example, CountriesInclude "US,DE" rejects "FR".
bool GameEngineInterstitial::filterString(const std::string& filter, const Value& dict, const std::string& value) {
    if (std::optional<std::string> exclude = ads::stringAt(&dict, filter + "Exclude");
        exclude && ads::containsNoCase(*exclude, value))
        return false;
    if (std::optional<std::string> include = ads::stringAt(&dict, filter + "Include"))
        return ads::containsNoCase(*include, value);
    return true;
}

GameEngineInterstitialBase* GameEngineInterstitial::interstitialWithName(const std::string& name) const {
    for (const Ref<GameEngineInterstitialBase>& f : _interstitials)
        if (f->name() == name) return f.get();
    return nullptr;
}

// Names compare case-insensitively; -1 means the framework is not among the current candidates.
int32_t GameEngineInterstitial::indexOfSelectedInterstitital(const std::string& name) const {
    for (size_t i = 0; i < _selectedInterstitials.size(); ++i)
        if (ads::equalsNoCase(_selectedInterstitials[i]->name(), name)) return int32_t(i);
    return -1;
}

// Priority returns the first candidate. Cycling starts just after the location's last framework,
// wrapping to 0 when it is last or absent; CycleGlobal also steps over the global last one. For
// example, with [A,B,C], local last A and global last B, j is 1 and then 2, giving C; with [A,B],
// the same history runs past the end and gives A.
GameEngineInterstitialBase* GameEngineInterstitial::getNextSelectedFrameworkByPolicy(int32_t policy) const {
    const std::vector<Ref<GameEngineInterstitialBase>>& c = _selectedInterstitials;
    if (c.empty()) return nullptr;
    if (policy != kPolicyCycleLocation && policy != kPolicyCycleGlobal) return c.front().get();
    GameEngineStorage* store = GameEngineStorage::Instance();
    const std::string global = store->getStringValueForKey(kLastFrameworkKey).value_or("");
    const std::string local = store->getStringValueForKey(lastFrameworkKey(_tag.value_or(""))).value_or("");
    const int32_t i = indexOfSelectedInterstitital(local);
    size_t j = i >= 0 && size_t(i) + 1 < c.size() ? size_t(i) + 1 : 0;
    if (policy == kPolicyCycleLocation) return c[j].get();
    if (ads::equalsNoCase(c[j]->name(), global)) ++j;
    return j < c.size() ? c[j].get() : c.front().get();
}

// Keeps the candidates' order.
std::vector<Ref<GameEngineInterstitialBase>> GameEngineInterstitial::getNonExclusiveInterstitialsFrom(
    const std::vector<Ref<GameEngineInterstitialBase>>& list) {
    std::vector<Ref<GameEngineInterstitialBase>> out;
    for (const Ref<GameEngineInterstitialBase>& f : list)
        if (f->nonExclusiveAlways()) out.push_back(f);
    return out;
}

// Removes by object identity, dropping every occurrence of each listed framework.
void GameEngineInterstitial::removeInterstitials(const std::vector<Ref<GameEngineInterstitialBase>>& remove,
                                                 std::vector<Ref<GameEngineInterstitialBase>>& from) {
    for (const Ref<GameEngineInterstitialBase>& r : remove)
        std::erase_if(from, [&](const Ref<GameEngineInterstitialBase>& f) { return f.get() == r.get(); });
}

// Every framework's selected flag is reset, not only those of the candidates.
void GameEngineInterstitial::clearSelectedInterstitials() {
    for (const Ref<GameEngineInterstitialBase>& f : _interstitials) f->setSelected(false);
    _selectedInterstitials.clear();
}

// Any policy value other than the two cycle ones reads as "Priority".
std::string GameEngineInterstitial::getMediationPolicyString() const {
    switch (_mediationPolicy) {
        case kPolicyCycleLocation: return "CycleLocation";
        case kPolicyCycleGlobal: return "CycleGlobal";
        default: return "Priority";
    }
}

// True when there is no date, or when the date plus the interval lies strictly before the current
// Unix time.
bool GameEngineInterstitial::hasTimePassedInterval(const std::optional<double>& unixDate, double seconds) {
    return !unixDate || *unixDate + seconds < Clock::unixTime();
}

// Only a layer that is a `GameEngineInterstitialScreen` is told; any other layer gets nothing.
void GameEngineInterstitial::willShowInterstitial() {
    if (auto* screen = dynamic_cast<GameEngineInterstitialScreen*>(_layer.get())) screen->willShowInterstitial();
}

// The frameworks take the new config first, then the current location is shown again; the layer is
// held in a local Ref across `show`, which reassigns `_layer`.
void GameEngineInterstitial::appConfigurationChanged() {
    _heyzap->appConfigurationChanged();
    _newsfeed->appConfigurationChanged();
    _amazonAds->appConfigurationChanged();
    if (_layer && _tag) {
        Ref<CCNode> layer = _layer;
        show(layer.get(), *_tag, _z);
    }
}

// Forwarded to every framework in list order.
void GameEngineInterstitial::applicationWillResignActive() {
    for (const Ref<GameEngineInterstitialBase>& f : _interstitials) f->applicationWillResignActive();
}

// Forwarded to every framework in list order.
void GameEngineInterstitial::applicationDidBecomeActive() {
    for (const Ref<GameEngineInterstitialBase>& f : _interstitials) f->applicationDidBecomeActive();
}
