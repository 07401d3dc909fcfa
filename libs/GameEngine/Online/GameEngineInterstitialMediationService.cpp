/*
 * Keeps one process-wide service in a function-local static and gives the default service's
 * bodies, which only log. shared() creates the default on first use. setShared puts another
 * service in the slot, and null empties it so that the next shared() builds a fresh default. start
 * ignores the publisher id.
 */
#include "GameEngineInterstitialMediationService.h"

#include "Log.h"

namespace {
Ref<GameEngineInterstitialMediationService>& slot() {
    static Ref<GameEngineInterstitialMediationService> service;
    return service;
}
}  // namespace

GameEngineInterstitialMediationService* GameEngineInterstitialMediationService::shared() {
    if (!slot()) slot() = makeRef<GameEngineInterstitialMediationService>();
    return slot().get();
}

void GameEngineInterstitialMediationService::setShared(GameEngineInterstitialMediationService* service) {
    slot() = service;
}

void GameEngineInterstitialMediationService::start(const std::string&) {
    VMLog("GameEngineInterstitialMediationService: started; no ad network on this platform, no ad will be ready");
}

void GameEngineInterstitialMediationService::showInterstitial() {
    VMLog("GameEngineInterstitialMediationService: no interstitial to show");
}

void GameEngineInterstitialMediationService::showRewarded() {
    VMLog("GameEngineInterstitialMediationService: no rewarded video to show");
}

void GameEngineInterstitialMediationService::showMediationDebug() {
    VMLog("GameEngineInterstitialMediationService: no mediation test screen on this platform");
}
