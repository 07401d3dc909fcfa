#pragma once
// Usage statistics and the rating prompt: start counters, install and
// version dates, play time and the install type (free or paid), kept in the
// shared key-value store; and the prompt that asks the player now and then
// to rate the game. This platform has no store to rate in, so the prompt is
// switched off (`setRateSupported`, off by default); its rules still hold.

#include <cstdint>
#include <optional>
#include <string>

#include "GameEngineAppConfig.h"
#include "Ref.h"
#include "Value.h"

class GameEngineStatistics : public Object, public AppConfigurationObserver {
public:
    static constexpr const char* kRatingMessage =
        "If you like this game please rate it to keep free updates coming. Thanks!";

    static GameEngineStatistics* Instance();
    GameEngineStatistics();

    void appConfigurationChanged() override;
    // The application became active: counters and the rating cycle.
    void updateStatistics();
    // The application resigns: adds the play time.
    void applicationWillResignActive() { updatePlayTime(); }
    void updatePlayTime();
    int32_t secondsGamePlayed() const;
    // One more started race.
    void incSpecialRatingCounter();

    // Shows the prompt when its rules allow; whether it was shown.
    bool showRatingAlert();
    // The prompt's buttons: 0 "No, thanks", 1 rate, 2 "Remind me later".
    void alertViewClickedButtonAtIndex(int buttonIndex);
    // The prompt's buttons while it is on screen; empty when it is not.
    const std::vector<std::string>& ratingAlert() const { return _ratingAlert; }
    // The store's review page of the game.
    static std::string reviewPageURL();

    int32_t getGameStartCount(bool overall) const;
    static std::string getCurrentVersion();
    // Tests stand in another version (nothing: the bundle's again).
    static void setCurrentVersion(const std::optional<std::string>& version);
    // Whether the platform can rate the game (NO on this platform).
    static void setRateSupported(bool supported);
    static bool isRateSupported();
    void updateLastPlayedVersion();

    double timeSinceAppInstall() const;
    double timeSinceAppVersionInstall() const;
    double timeSinceAppStart() const;
    double timeSinceAppResume() const;

    int appFirstInstallType() const { return _appFirstInstallType; }
    int requiredRateCounter() const { return _requiredRateCounter; }
    const std::string& lastPlayedVersion() const { return _lastPlayedVersion; }
    std::optional<double> dateInstall() const { return _dateInstall; }
    std::optional<double> dateInstallVersion() const { return _dateInstallVersion; }
    std::optional<double> dateStart() const { return _dateStart; }
    std::optional<double> dateResume() const { return _dateResume; }

private:
    int _appFirstInstallType = 0;  // 0 undecided, 1 paid, 2 free
    int _requiredRateCounter = 10;
    std::string _lastPlayedVersion;
    // Dates as Unix seconds.
    std::optional<double> _dateInstall;
    std::optional<double> _dateInstallVersion;
    std::optional<double> _dateStart;
    std::optional<double> _dateResume;
    std::vector<std::string> _ratingAlert;
};
