/*
 * Decides whether the single banner shows and where, from the app configuration's "Ads"
 * dictionary. appConfigurationChanged re-reads the reload flags, four location lists, version
 * limits and show rules, creates or destroys the active provider's view, then recomputes
 * visibility. checkActiveFramework picks the provider by which ids are configured, preferring
 * Admob. updateAdVisibility weighs forced hiding, a temporary disable whose end date sits in
 * storage, and the current location against the lists; each show or hide notifies observers.
 * Observers live in a mutex-guarded list of Refs and are told from a snapshot.
 */
#include "GameEngineAds.h"

#include <algorithm>

#include "Clock.h"
#include "EngineSingleton.h"
#include "GameEngineAdsSupport.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "Log.h"

namespace {

// Storage key for the date until which ads stay disabled; written by disableAdsForSeconds, read by
// the two temporary-disable queries.
const char* const kDisabledUntilKey = "AdsDisabledUntil";

// "MainMenu, Pause" -> ["MainMenu", "Pause"], every space removed first.
std::vector<std::string> splitLocations(const std::string& spaceless) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = spaceless.find(',', start);
        // With no comma, npos takes the rest of the string; otherwise comma - start is the part's
        // length. Empty parts are kept, so "a,,b" gives ["a", "", "b"] and "" gives [""].
        parts.push_back(spaceless.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// Exact, case-sensitive match; an absent list matches nothing.
bool listHas(const std::optional<std::vector<std::string>>& list, const std::string& entry) {
    return list && std::find(list->begin(), list->end(), entry) != list->end();
}

// Case-insensitive variant, used for the exclude and force-refresh lists.
bool listHasNoCase(const std::optional<std::vector<std::string>>& list, const std::string& entry) {
    return list && std::any_of(list->begin(), list->end(),
                               [&](const std::string& e) { return ads::equalsNoCase(e, entry); });
}

}  // namespace

GameEngineAds* GameEngineAds::Instance() { return EngineSingleton<GameEngineAds>::instance("GameEngineAds"); }

GameEngineAds::GameEngineAds() {
    _bannerAdmob = GameEngineAdsAdmob::Instance();
    _bannerAmazon = GameEngineAdsAmazon::Instance();
    _bannerAdmob->setManager(this);
    // The include list starts as ["all"], so once a location is set every location matches it
    // until the configuration says otherwise; the other lists start absent.
    _adLocations = std::vector<std::string>{"all"};
    GameEngineAppConfig::Instance()->registerObserver(this);
    updateAdVisibility();
}

GameEngineAds::~GameEngineAds() {
    // Clears the provider's back pointer only while it still names this manager.
    if (_bannerAdmob && _bannerAdmob->manager() == this) _bannerAdmob->setManager(nullptr);
}

const Value* GameEngineAds::adsConfig() const {
    return ads::dictionaryAt(GameEngineAppConfig::Instance()->appConfig(), "Ads");
}

void GameEngineAds::appConfigurationChanged() {
    const Value* cfg = adsConfig();
    // Re-read on every configuration change; showAds and setLocation consult them later.
    _reloadOnLocationChange = ads::isTrue(cfg, "ReloadOnLocationChange");
    _reloadOnGetVisible = ads::isTrue(cfg, "ReloadOnGetVisible");

    struct ListKey {
        const char* key;
        std::optional<std::vector<std::string>>* list;
        const char* logFormat;
    };
    // A missing key resets its list to absent, which is not the same as empty: with no include
    // list, updateAdVisibility shows the banner at the top everywhere.
    const ListKey lists[] = {
        {"ShowLocations", &_adLocations, "GameEngineAds: Locations include '%s'"},
        {"ShowLocationsBottom", &_adLocationsBottom, "GameEngineAds: Locations bottom '%s'"},
        {"ShowLocationsExclude", &_adLocationsExclude, "GameEngineAds: Locations exclude '%s'"},
        {"ShowLocationsRefresh", &_adLocationsForceRefresh, "GameEngineAds: Locations force refresh '%s'"},
    };
    for (const ListKey& l : lists) {
        std::optional<std::string> text = ads::stringAt(cfg, l.key);
        if (!text) {
            l.list->reset();
            continue;
        }
        std::string spaceless = *text;
        // Spaces go before splitting, so "MainMenu, Pause" becomes "MainMenu,Pause" and then
        // ["MainMenu", "Pause"].
        std::erase(spaceless, ' ');
        *l.list = splitLocations(spaceless);
        VMLog(l.logFormat, spaceless.c_str());
    }

    // The rules are tried in order and the first match wins, so a version below MinAppVersion or
    // above MaxAppVersion destroys the view even with ShowAlways set; when no rule holds the view
    // is destroyed.
    const std::string version = GameEngineStatistics::getCurrentVersion();
    std::optional<std::string> minVersion = ads::stringAt(cfg, "MinAppVersion");
    std::optional<std::string> maxVersion = ads::stringAt(cfg, "MaxAppVersion");
    if (minVersion && ads::compareVersions(version, *minVersion) < 0) {
        VMLog("GameEngineAds: don't show Ads because app version (%s) to low (%s)", version.c_str(),
              minVersion->c_str());
        destroyView();
    } else if (maxVersion && ads::compareVersions(version, *maxVersion) > 0) {
        VMLog("GameEngineAds: don't show Ads because app version (%s) to high (%s)", version.c_str(),
              maxVersion->c_str());
        destroyView();
    } else if (ads::isTrue(cfg, "ShowAlways")) {
        createView();
    } else if (ads::isTrue(cfg, "ShowNever")) {
        destroyView();
    } else if (ads::isTrue(cfg, "ShowIfAppWasInstalledAsFree")) {
        GameEngineStatistics* statistics = GameEngineStatistics::Instance();
        // The statistics are refreshed first, then the banner is created only for install type 2;
        // adsActive makes the same test.
        statistics->appConfigurationChanged();
        if (statistics->appFirstInstallType() == 2)
            createView();
        else
            destroyView();
    } else {
        destroyView();
    }
    // Recomputed after the view changes, so lists just read take effect at once.
    updateAdVisibility();
}

void GameEngineAds::checkActiveFramework() {
    const Value* cfg = adsConfig();
    // Only the presence of each id matters here, not its value.
    const bool admob = ads::stringAt(cfg, "AdmobID").has_value();
    const bool amazon = ads::stringAt(cfg, "AmazonID").has_value();
    // A provider that does not match an id of the configuration gives way.
    // With both ids the banner service is dropped by the second test and
    // chosen again, so its view is made anew on every call.
    if (_bannerActive && admob && _bannerActive.get() != _bannerAdmob.get()) {
        _bannerActive->destroyView();
        _bannerActive = nullptr;
    }
    if (_bannerActive && amazon && _bannerActive.get() != _bannerAmazon.get()) {
        _bannerActive->destroyView();
        _bannerActive = nullptr;
    }
    // Admob wins when both ids are set; with neither, the active provider is dropped.
    if (admob) {
        _bannerActive = _bannerAdmob.get();
    } else if (amazon) {
        _bannerActive = _bannerAmazon.get();
    } else if (_bannerActive) {
        // Moved out first, so _bannerActive is already empty when destroyView runs, while gone
        // keeps the provider alive through the call.
        Ref<GameEngineAdsBase> gone = std::move(_bannerActive);
        gone->destroyView();
    }
}

void GameEngineAds::createView() {
    // The provider is chosen again before each creation, so a changed id takes effect here.
    checkActiveFramework();
    if (_bannerActive) _bannerActive->createView();
}

void GameEngineAds::destroyView() {
    if (_bannerActive) _bannerActive->destroyView();
}

void GameEngineAds::updateAdVisibility() {
    // Order matters: no ad available, forced hide or a banner disable hide first; no include list
    // or no location yet gives the top; then exclude beats bottom and bottom beats include. E.g.
    // location "Pause" with bottom ["all"] and include ["Pause"] shows at the bottom.
    if (!adsToDismissAvailable()) {
        hideAds();
    } else if (_forceHide || adsTemporarlyDisabledForType(kTypeBanner)) {
        hideAds();
    } else if (!_adLocations || !_locationSet) {
        setAdPosition(GameEngineAdsBase::kPositionTop);
        showAds();
    } else if (listHasNoCase(_adLocationsExclude, _location)) {
        hideAds();
    } else if (listHas(_adLocationsBottom, _location) || listHas(_adLocationsBottom, "all")) {
        setAdPosition(GameEngineAdsBase::kPositionBottom);
        showAds();
    } else if (listHas(_adLocations, _location) || listHas(_adLocations, "all")) {
        setAdPosition(GameEngineAdsBase::kPositionTop);
        showAds();
    } else {
        hideAds();
    }
}

void GameEngineAds::showAds() {
    if (!_bannerActive) return;
    // A hidden banner turning visible asks for a reload when ReloadOnGetVisible is set; a pending
    // request from setLocation is served here too. With no provider the early return leaves a
    // request pending for the next show.
    if (_bannerActive->hidden() && _reloadOnGetVisible) _reloadRequested = true;
    _bannerActive->setHidden(false);
    if (_reloadRequested) _bannerActive->load();
    _reloadRequested = false;
    // Observers are told on every show, even when the banner was already visible.
    notifyObservers();
}

void GameEngineAds::hideAds() {
    if (!_bannerActive) return;
    _bannerActive->setHidden(true);
    notifyObservers();
}

void GameEngineAds::setLocation(const std::string& location) {
    // Only a first or changed location logs and may ask for a reload; visibility is recomputed on
    // every call.
    if (!_locationSet || location != _location) {
        VMLog("ads: location %s", location.c_str());
        _location = location;
        _locationSet = true;
        // ReloadOnLocationChange asks for a reload on any change; otherwise only force-refresh
        // locations, matched ignoring case, do. The reload itself happens in showAds.
        if (_reloadOnLocationChange)
            _reloadRequested = true;
        else if (listHasNoCase(_adLocationsForceRefresh, location))
            _reloadRequested = true;
    }
    updateAdVisibility();
}

void GameEngineAds::setForceHide(bool forceHide) {
    // Logs only a real change but always re-evaluates visibility.
    if (forceHide != _forceHide) VMLog("ads: force hide %s", forceHide ? "YES" : "NO");
    _forceHide = forceHide;
    updateAdVisibility();
}

bool GameEngineAds::adsVisible() const { return _bannerActive && _bannerActive->adsVisible(); }

bool GameEngineAds::adsToDismissAvailable() const { return _bannerActive && _bannerActive->adsToDismissAvailable(); }

// An empty rectangle when no provider is active.
CGRect GameEngineAds::getAdRect() const { return _bannerActive ? _bannerActive->getAdRect() : CGRect{}; }

void GameEngineAds::setAdPosition(int32_t position) {
    if (_bannerActive) _bannerActive->setAdPosition(position);
}

// Reads "AdSizeFor" + key; a missing value gives the caller's default, an unrecognised word the
// small size.
int32_t GameEngineAds::getAdSizeFor(const std::string& key, int32_t defaultValue) const {
    std::optional<std::string> text = ads::stringAt(adsConfig(), "AdSizeFor" + key);
    if (!text) return defaultValue;
    if (ads::equalsNoCase(*text, "Small")) return GameEngineAdsBase::kAdSizeSmall;
    if (ads::equalsNoCase(*text, "Normal")) return GameEngineAdsBase::kAdSizeNormal;
    if (ads::equalsNoCase(*text, "Large")) return GameEngineAdsBase::kAdSizeLarge;
    if (ads::equalsNoCase(*text, "Smart")) return GameEngineAdsBase::kAdSizeSmart;
    return GameEngineAdsBase::kAdSizeSmall;
}

bool GameEngineAds::adsTemporarlyDisabled() const {
    // No ad available counts as disabled; otherwise disabled while the stored end is now or later,
    // e.g. stored 1000 gives true at 1000 and false at 1001.
    if (!adsToDismissAvailable()) return true;
    std::optional<Value::Date> until = GameEngineStorage::Instance()->getDateValueForKey(kDisabledUntilKey);
    return until && until->unixSeconds() >= Clock::unixTime();
}

bool GameEngineAds::willAdsTypeBeDisabledTemporarly(int32_t type) const {
    std::optional<std::string> text = ads::stringAt(adsConfig(), "TemporarlyDisable");
    // A missing entry lets every type be disabled. The test is a substring search on the
    // lowercased text, so "ALL" or "Banner,Interstitial" match.
    if (!text) return true;
    std::string lower = ads::lowercase(*text);
    if (lower.find("all") != std::string::npos) return true;
    if (type == kTypeInterstitial && lower.find("interstitial") != std::string::npos) return true;
    if (type == kTypeBanner && lower.find("banner") != std::string::npos) return true;
    return false;
}

bool GameEngineAds::adsTemporarlyDisabledForType(int32_t type) const {
    // Both must hold: ads are disabled now, or none are available, and the configuration lets this
    // type be disabled.
    return adsTemporarlyDisabled() && willAdsTypeBeDisabledTemporarly(type);
}

double GameEngineAds::adsTemporarlyDisabledForSeconds() const {
    std::optional<Value::Date> until = GameEngineStorage::Instance()->getDateValueForKey(kDisabledUntilKey);
    if (!until) return 0;
    // Never negative: stored 1060 at time 1000 gives 60, a past date gives 0.
    double left = until->unixSeconds() - Clock::unixTime();
    return left > 0 ? left : 0;
}

void GameEngineAds::disableAdsForSeconds(int32_t seconds) {
    GameEngineStorage* store = GameEngineStorage::Instance();
    // The end date is now plus seconds; visibility updates before the storage is saved.
    store->setValueForKeyDateValue(kDisabledUntilKey, Value::Date::fromUnix(Clock::unixTime() + seconds));
    updateAdVisibility();
    store->save();
}

bool GameEngineAds::adsActive() const {
    // Repeats appConfigurationChanged's show rules without the version limits.
    if (adsTemporarlyDisabledForType(kTypeBanner)) return false;
    const Value* cfg = adsConfig();
    if (ads::isTrue(cfg, "ShowAlways")) return true;
    if (ads::isTrue(cfg, "ShowNever") || !ads::isTrue(cfg, "ShowIfAppWasInstalledAsFree")) return false;
    GameEngineStatistics* statistics = GameEngineStatistics::Instance();
    statistics->appConfigurationChanged();
    return statistics->appFirstInstallType() == 2;
}

void GameEngineAds::registerObserver(Object* observer) {
    // Null and already-registered observers are ignored; a new one is told at once, so it learns
    // the current state.
    if (!observer) return;
    {
        std::lock_guard<std::recursive_mutex> lock(_notifyMutex);
        if (isRegistered(observer)) return;
        _notifyTargets.emplace_back(observer);
    }
    // Told outside the lock, so that it may call back into the list.
    Ref<Object> keep(observer);
    if (auto* o = dynamic_cast<GameEngineAdsObserver*>(observer)) o->adVisabilityChanged();
}

void GameEngineAds::unregisterObserver(Object* observer) {
    std::lock_guard<std::recursive_mutex> lock(_notifyMutex);
    // Removes every entry with this pointer; an unknown observer changes nothing.
    std::erase_if(_notifyTargets, [observer](const Ref<Object>& t) { return t.get() == observer; });
}

bool GameEngineAds::isRegistered(Object* observer) const {
    std::lock_guard<std::recursive_mutex> lock(_notifyMutex);
    return std::any_of(_notifyTargets.begin(), _notifyTargets.end(),
                       [observer](const Ref<Object>& t) { return t.get() == observer; });
}

std::vector<Ref<Object>> GameEngineAds::notifyTargets() const {
    std::lock_guard<std::recursive_mutex> lock(_notifyMutex);
    // Returns a copy taken under the lock.
    return _notifyTargets;
}

void GameEngineAds::notifyObservers() {
    // The walk runs over a copy, outside the lock: observers may register or
    // unregister from their callback without breaking it; one removed by an
    // earlier observer is skipped.
    std::vector<Ref<Object>> snapshot = notifyTargets();
    for (const Ref<Object>& o : snapshot) {
        if (!isRegistered(o.get())) continue;
        // Entries that are not GameEngineAdsObserver stay listed but are never told.
        if (auto* observer = dynamic_cast<GameEngineAdsObserver*>(o.get())) observer->adVisabilityChanged();
    }
}
