#pragma once
// Doubles of the interstitial tests: a mediation service whose readiness the
// test sets and which records what it is asked, and a framework of the
// test's own that counts what it is handed.

#include <string>
#include <vector>

#include "GameEngineInterstitialBase.h"
#include "GameEngineInterstitialMediationService.h"

namespace ads_test {

class FakeMediation : public GameEngineInterstitialMediationService {
public:
    bool interstitialReady = false;
    bool rewardedReady = false;
    std::vector<std::string> asked;

    void start(const std::string& publisherId) override { asked.push_back("start " + publisherId); }
    bool isInterstitialAvailable() override { return interstitialReady; }
    void fetchInterstitial() override { asked.push_back("fetch interstitial"); }
    void showInterstitial() override { asked.push_back("show interstitial"); }
    bool isRewardedAvailable() override { return rewardedReady; }
    void fetchRewarded() override { asked.push_back("fetch rewarded"); }
    void showRewarded() override { asked.push_back("show rewarded"); }
    size_t count(const std::string& what) const {
        size_t n = 0;
        for (const std::string& a : asked) n += a == what;
        return n;
    }
};

// Puts a fake service in place for the test's life.
struct MediationDouble {
    Ref<FakeMediation> service = makeRef<FakeMediation>();
    MediationDouble() { GameEngineInterstitialMediationService::setShared(service.get()); }
    ~MediationDouble() { GameEngineInterstitialMediationService::setShared(nullptr); }
};

class CountingFramework : public GameEngineInterstitialBase {
public:
    explicit CountingFramework(const std::string& name, bool ready = true) : ready(ready) {
        _name = name;
        _frameworkEnabled = true;
    }
    bool ready;
    int shows = 0;
    bool interstitialAvailable() override { return ready; }
    void show() override { ++shows; }
};

}  // namespace ads_test
