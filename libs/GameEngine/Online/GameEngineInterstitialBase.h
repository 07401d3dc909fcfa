#pragma once
// One source of full-screen ads or rewarded videos that the interstitial
// campaigns can pick: the operations the campaign engine calls, and the
// switch-on rule that reads "Interstitial"/"Configuration"/<name>.
//
// The target told of a completed rewarded video is held weakly: a screen
// that has gone away is not called.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "GameEngineAppConfig.h"
#include "Ref.h"

class GameEngineInterstitialBase : public Object, public AppConfigurationObserver {
public:
    // Called on the target with YES when a rewarded video was watched to the end.
    using Finished = std::function<void(bool)>;

    void appConfigurationChanged() override {}
    virtual void show() {}
    virtual void hide() {}
    // Switches the framework on when the configuration allows it.
    void initInterstitialIfEnabled();
    virtual bool interstitialAvailable() { return true; }
    virtual bool videoAvailable() { return false; }
    virtual void initInterstitial() {}
    // Whether a video started.
    virtual bool playVideo() { return false; }
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual void reload() {}

    const std::string& name() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    const std::optional<std::string>& selectedCampaignName() const { return _selectedCampaignName; }
    void setSelectedCampaignName(const std::optional<std::string>& name) { _selectedCampaignName = name; }
    bool selected() const { return _selected; }
    void setSelected(bool selected) { _selected = selected; }
    bool frameworkEnabled() const { return _frameworkEnabled; }
    void setFrameworkEnabled(bool enabled) { _frameworkEnabled = enabled; }
    bool nonExclusiveAlways() const { return _nonExclusiveAlways; }
    void setNonExclusiveAlways(bool always) { _nonExclusiveAlways = always; }
    // The target is not kept alive; it reads null once it is gone.
    Object* target() const { return _target.get(); }
    void setTarget(Object* target) { _target = target; }
    const Finished& selectorFinished() const { return _selectorFinished; }
    void setSelectorFinished(Finished finished) { _selectorFinished = std::move(finished); }
    const std::optional<std::string>& backgroundMusicPath() const { return _backgroundMusicPath; }
    void setBackgroundMusicPath(const std::optional<std::string>& path) { _backgroundMusicPath = path; }
    const std::optional<double>& nextShowDate() const { return _nextShowDate; }
    void setNextShowDate(const std::optional<double>& date) { _nextShowDate = date; }
    int32_t nextShowInterval() const { return _nextShowInterval; }
    void setNextShowInterval(int32_t interval) { _nextShowInterval = interval; }

protected:
    // Calls the finished callback with YES when both it and its target are
    // still there; whether it was called.
    bool callFinished();

    std::string _name;
    std::optional<std::string> _selectedCampaignName;
    bool _selected = false;
    bool _frameworkEnabled = false;
    bool _nonExclusiveAlways = false;
    WeakRef<Object> _target;
    Finished _selectorFinished;
    std::optional<std::string> _backgroundMusicPath;
    bool _backgroundMusicWasPlaying = false;
    float _backgroundMusicVolume = 0;
    std::optional<double> _nextShowDate;
    int32_t _nextShowInterval = 0;
};
