#pragma once
// A framework that never has an ad ("AmazonAds"). The configuration can
// switch it on, but it is never a candidate.

#include <optional>
#include <string>

#include "GameEngineInterstitialBase.h"

class GameEngineInterstitialAmazonAds : public GameEngineInterstitialBase {
public:
    static GameEngineInterstitialAmazonAds* Instance();
    GameEngineInterstitialAmazonAds() { _name = "AmazonAds"; }

    void appConfigurationChanged() override { initInterstitialIfEnabled(); }
    void initInterstitial() override {}
    void fetchIfRequired() { initInterstitial(); }
    void show() override { fetchIfRequired(); }
    void hide() override {}
    bool interstitialAvailable() override {
        fetchIfRequired();
        return false;
    }

    const std::optional<std::string>& amazonInterstitialID() const { return _amazonInterstitialID; }
    void setAmazonInterstitialID(const std::optional<std::string>& id) { _amazonInterstitialID = id; }

private:
    std::optional<std::string> _amazonInterstitialID;
};
