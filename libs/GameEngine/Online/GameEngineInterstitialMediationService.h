#pragma once
// The ad-mediation service behind the mediation framework: started once
// with the publisher id, it fetches interstitials and rewarded videos, says
// whether one is ready and shows it, and reports to its delegate when an ad
// came on screen, was clicked, watched to the end or closed.
//
// This platform has no such service: the default one logs what it is asked
// and never has an ad ready. Tests put a double in its place.

#include <string>

#include "Ref.h"

// What the service reports; every call arrives on the main thread.
class GameEngineInterstitialMediationDelegate {
public:
    virtual ~GameEngineInterstitialMediationDelegate() = default;
    virtual void didShowAdWithTag(const std::string& tag) = 0;
    virtual void didHideAdWithTag(const std::string& tag) = 0;
    virtual void didClickAdWithTag(const std::string& tag) = 0;
    // A rewarded video was watched to the end.
    virtual void didCompleteAdWithTag(const std::string& tag) = 0;
    virtual void didFailToCompleteAd() = 0;
    virtual void willStartAudio() = 0;
    virtual void didFinishAudio() = 0;
};

class GameEngineInterstitialMediationService : public Object {
public:
    // The service that the mediation framework uses; the never-ready one
    // unless another was put in its place (null restores it).
    static GameEngineInterstitialMediationService* shared();
    static void setShared(GameEngineInterstitialMediationService* service);

    virtual void start(const std::string& publisherId);
    // The delegate of both interstitial and rewarded ads (not retained).
    virtual void setDelegate(GameEngineInterstitialMediationDelegate* delegate) { _delegate = delegate; }
    GameEngineInterstitialMediationDelegate* delegate() const { return _delegate; }

    virtual bool isInterstitialAvailable() { return false; }
    virtual void fetchInterstitial() {}
    virtual void showInterstitial();
    virtual bool isRewardedAvailable() { return false; }
    virtual void fetchRewarded() {}
    virtual void showRewarded();
    // The service's own mediation test screen.
    virtual void showMediationDebug();

private:
    GameEngineInterstitialMediationDelegate* _delegate = nullptr;
};
