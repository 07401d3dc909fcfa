/*
 * Implements two behaviours shared by the frameworks: the switch-on check against the
 * configuration, and the guarded call of a rewarded-video callback. The subclass's
 * initInterstitial runs, and the framework is marked enabled, only after every configuration check
 * passes.
 */
#include "GameEngineInterstitialBase.h"

#include "GameEngineAdsSupport.h"
#include "GameEngineStatistics.h"
#include "Log.h"

void GameEngineInterstitialBase::initInterstitialIfEnabled() {
    const Value* config = GameEngineAppConfig::Instance()->appConfig();
    if (!config) return;
    const Value* frameworks = ads::dictionaryAt(ads::dictionaryAt(config, "Interstitial"), "Configuration");
    const Value* entry = ads::dictionaryAt(frameworks, _name);
    if (!ads::isTrue(entry, "Enabled")) return;
    const std::string version = GameEngineStatistics::getCurrentVersion();
    // Either version bound may be absent; as the log text shows, a negative comparison means the
    // running version is below MinAppVersion.
    if (std::optional<std::string> bound = ads::stringAt(entry, "MinAppVersion");
        bound && ads::compareVersions(version, *bound) < 0) {
        VMLog("Don't initialize framework '%s' because app version (%s) to low (%s)", _name.c_str(), version.c_str(),
              bound->c_str());
        return;
    }
    if (std::optional<std::string> bound = ads::stringAt(entry, "MaxAppVersion");
        bound && ads::compareVersions(version, *bound) > 0) {
        VMLog("Don't initialize framework '%s' because app version (%s) to high (%s)", _name.c_str(),
              version.c_str(), bound->c_str());
        return;
    }
    // A framework whose name appears, ignoring case, in Heyzap's MediatedNetworks string is left
    // to Heyzap and is not started on its own.
    if (std::optional<std::string> mediated =
            ads::stringAt(ads::dictionaryAt(frameworks, "Heyzap"), "MediatedNetworks");
        mediated && ads::containsNoCase(*mediated, _name)) {
        VMLog("Don't initialize framework '%s' because mediated by heyzap", _name.c_str());
        return;
    }
    // The flag is set only after initInterstitial returns; any early return above leaves its
    // earlier value as it was.
    initInterstitial();
    _frameworkEnabled = true;
}

bool GameEngineInterstitialBase::callFinished() {
    if (!_selectorFinished) return false;
    // A strong reference keeps the target alive while the callback runs; an already released
    // target makes this return false.
    Ref<Object> target(_target.get());
    if (!target) return false;
    // A copy: the callback may hand this framework a new request.
    Finished finished = _selectorFinished;
    finished(true);
    return true;
}
