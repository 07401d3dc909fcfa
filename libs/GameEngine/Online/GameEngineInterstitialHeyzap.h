#pragma once
// The framework of the ad-mediation service ("Heyzap"): interstitials and
// rewarded videos. While its ad is on screen the game's music stops; it plays
// again, at the volume it had, when the ad closes. A rewarded video watched
// to the end calls the requester's callback.

#include "GameEngineInterstitialBase.h"
#include "GameEngineInterstitialMediationService.h"

class GameEngineInterstitialHeyzap : public GameEngineInterstitialBase, public GameEngineInterstitialMediationDelegate {
public:
    static GameEngineInterstitialHeyzap* Instance();
    GameEngineInterstitialHeyzap();

    void appConfigurationChanged() override { initInterstitialIfEnabled(); }
    // Starts the service, once per process.
    void initInterstitial() override;
    // Starts the service when needed and asks for whatever is not ready.
    void fetchIfRequired();
    bool interstitialAvailable() override;
    bool videoAvailable() override;
    void show() override;
    bool playVideo() override;
    void hide() override {}
    static void showMediationDebug();

    void didShowAdWithTag(const std::string& tag) override;
    void didHideAdWithTag(const std::string& tag) override;
    void didClickAdWithTag(const std::string& tag) override;
    void didCompleteAdWithTag(const std::string& tag) override;
    void didCompleteAd();
    void didFailToCompleteAd() override {}
    void willStartAudio() override {}
    void didFinishAudio() override {}

    bool initialized() const { return _initialized; }
    bool saveBackgroundAudioSettings() const { return _saveBackgroundAudioSettings; }
    bool showVideos() const { return _showVideos; }
    bool showRewarded() const { return _showRewarded; }

private:
    bool _initialized = false;
    bool _saveBackgroundAudioSettings = true;
    bool _showVideos = true;
    bool _showRewarded = true;
};
