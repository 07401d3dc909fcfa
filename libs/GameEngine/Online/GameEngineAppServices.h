#pragma once
// The application services the screens call. On this platform only opening
// an address does anything (http and https, in the desktop's browser); the
// other services answer with nothing.

#include <optional>
#include <string>

#include "Ref.h"

class GameEngineAppServices : public Object {
public:
    static GameEngineAppServices* Instance();

    // Opens the address in the browser; whether the platform took it.
    bool openURL(const std::string& url);

    // Services other platforms have; nothing here.
    std::optional<std::string> getAppUrl(const std::string&) { return std::nullopt; }
    bool isGooglePlayUserSignedIn() { return false; }
    void showNewsfeed(const std::string&) {}
    void openURLWithMessageBox(const std::string& title, const std::string& msg, const std::string& buttonOk,
                               const std::string& buttonCancel, const std::string& url) {
        (void)title, (void)msg, (void)buttonOk, (void)buttonCancel, (void)url;
    }
    void showMessage(const std::string& title, const std::string& msg, const std::string& buttonOk,
                     const std::string& notification) {
        (void)title, (void)msg, (void)buttonOk, (void)notification;
    }
    void showRatingAlert(const std::string& title, const std::string& url, int showTreshold) {
        (void)title, (void)url, (void)showTreshold;
    }
    void askExit() {}
    void signInGooglePlus() {}
    void showLeaderboardWithID(const std::string&) {}
    void showLeaderboards() {}
    void showAchievements() {}
    void submitScore(const std::string&, int64_t) {}
    void unlockAchievement(const std::string&) {}
    void playVideo(const std::string&) {}
};
