/*
 * Drives the mediation service as a framework: it starts the service once, keeps an interstitial
 * and a rewarded video requested, and answers the service's delegate reports. Every availability
 * check and show first goes through fetchIfRequired, so any of them can be the call that starts
 * the service. The show and hide reports save and restore the game's background music around the
 * ad. A completed ad calls the requester's callback only while its target is still alive.
 */
#include "GameEngineInterstitialHeyzap.h"

#include "EngineSingleton.h"
#include "GameEngineAdsSupport.h"
#include "GameEngineAnalytics.h"
#include "GameEngineAudio.h"
#include "GameEngineInterstitial.h"
#include "GameEngineSettings.h"

GameEngineInterstitialHeyzap* GameEngineInterstitialHeyzap::Instance() {
    return EngineSingleton<GameEngineInterstitialHeyzap>::instance("GameEngineInterstitialHeyzap");
}

GameEngineInterstitialHeyzap::GameEngineInterstitialHeyzap() { _name = "Heyzap"; }

void GameEngineInterstitialHeyzap::initInterstitial() {
    // The flag is set before the service starts because fetchIfRequired, called at the end, calls
    // back here; without it the two would recurse.
    if (_initialized) return;
    _initialized = true;
    const Value* entry = ads::dictionaryAt(
        ads::dictionaryAt(ads::dictionaryAt(GameEngineAppConfig::Instance()->appConfig(), "Interstitial"),
                          "Configuration"),
        "Heyzap");
    // Configuration values override the defaults only when present; a missing key keeps the
    // current value.
    if (std::optional<bool> v = ads::boolAt(entry, "VideosForInterstitial")) _showVideos = *v;
    if (std::optional<bool> v = ads::boolAt(entry, "RewardedVideosForInterstitial")) _showRewarded = *v;
    GameEngineInterstitialMediationService* service = GameEngineInterstitialMediationService::shared();
    service->start(kMediationPublisherId);
    service->setDelegate(this);
    fetchIfRequired();
}

void GameEngineInterstitialHeyzap::fetchIfRequired() {
    initInterstitial();
    GameEngineInterstitialMediationService* service = GameEngineInterstitialMediationService::shared();
    if (!service->isInterstitialAvailable()) service->fetchInterstitial();
    if (!service->isRewardedAvailable()) service->fetchRewarded();
}

bool GameEngineInterstitialHeyzap::interstitialAvailable() {
    fetchIfRequired();
    GameEngineInterstitialMediationService* service = GameEngineInterstitialMediationService::shared();
    // With RewardedVideosForInterstitial true, a ready rewarded video also counts as an
    // interstitial, matching the fallback in show.
    return service->isInterstitialAvailable() || (_showRewarded && service->isRewardedAvailable());
}

bool GameEngineInterstitialHeyzap::videoAvailable() {
    fetchIfRequired();
    return GameEngineInterstitialMediationService::shared()->isRewardedAvailable();
}

void GameEngineInterstitialHeyzap::show() {
    fetchIfRequired();
    GameEngineInterstitialMediationService* service = GameEngineInterstitialMediationService::shared();
    // A plain interstitial comes first, then a rewarded video if allowed; with neither ready, the
    // service is still asked for an interstitial.
    if (service->isInterstitialAvailable())
        service->showInterstitial();
    else if (_showRewarded && service->isRewardedAvailable())
        service->showRewarded();
    else
        service->showInterstitial();
}

bool GameEngineInterstitialHeyzap::playVideo() {
    fetchIfRequired();
    GameEngineInterstitialMediationService* service = GameEngineInterstitialMediationService::shared();
    if (!service->isRewardedAvailable()) return false;
    service->showRewarded();
    return true;
}

void GameEngineInterstitialHeyzap::showMediationDebug() {
    GameEngineInterstitialMediationService::shared()->showMediationDebug();
}

void GameEngineInterstitialHeyzap::didShowAdWithTag(const std::string&) {
    GameEngineAnalytics::Instance()->logEventAction("Interstitial", "Show", std::string("Heyzap"));
    GameEngineInterstitial::Instance()->willShowInterstitial();
    // Music is captured only on the first show report of an ad, while the flag is still true from
    // construction or from the last hide.
    if (_saveBackgroundAudioSettings) {
        GameEngineAudio* audio = GameEngineAudio::Instance();
        _backgroundMusicWasPlaying = audio->backgroundMusicPlaying();
        _backgroundMusicVolume = audio->backgroundMusicVolume();
        _backgroundMusicPath = audio->backgroundMusicFile();
        audio->stopBackgroundMusic();
    }
    // A second report before the ad closes keeps the music remembered first.
    _saveBackgroundAudioSettings = false;
}

void GameEngineInterstitialHeyzap::didHideAdWithTag(const std::string&) {
    // Music restarts only if it was playing and a non-empty path was saved, and it returns to the
    // saved volume.
    if (_backgroundMusicWasPlaying && _backgroundMusicPath && !_backgroundMusicPath->empty()) {
        GameEngineAudio* audio = GameEngineAudio::Instance();
        audio->stopBackgroundMusic();
        audio->playBackgroundMusic(*_backgroundMusicPath, true);
        audio->setBackgroundMusicVolume(_backgroundMusicVolume);
    }
    // Re-arms the music capture for the next ad and requests a replacement for the ad just used.
    _saveBackgroundAudioSettings = true;
    fetchIfRequired();
}

void GameEngineInterstitialHeyzap::didClickAdWithTag(const std::string&) {
    GameEngineAnalytics::Instance()->logEventAction("Interstitial", "Click", std::string("Heyzap"));
}

void GameEngineInterstitialHeyzap::didCompleteAdWithTag(const std::string&) { didCompleteAd(); }

void GameEngineInterstitialHeyzap::didCompleteAd() {
    // The callback and a live target are checked before logging, so a completion with no requester
    // is not counted as Complete.
    if (!_selectorFinished || !_target.get()) return;
    GameEngineAnalytics::Instance()->logEventAction("Interstitial", "Complete", std::string("Heyzap"));
    callFinished();
}
