#pragma once
// The local game service's two screens, shown modally over the running
// scene: a leaderboard (rank, name and formatted value; the local player's
// row marked) and the achievement list (icon, title, text and a done mark
// for completed ones). Both are paged by a tap on the panel or the Left and
// Right keys; the close button, Escape or the back key closes the screen and
// runs its did-finish action. One screen is shown at a time.

#include <functional>
#include <string>
#include <vector>

#include "CCLabelBMFont.h"
#include "CCLayer.h"
#include "GameEngineGameController.h"
#include "Geometry.h"

class GameServiceScreen : public CCLayerColor, public GameEngineGameControllerDelegate {
public:
    static constexpr const char* kPanelImage = "gameServicePanel.png";
    static constexpr const char* kCloseImage = "gameServiceClose.png";
    static constexpr const char* kDoneImage = "achievementDone.png";
    static constexpr const char* kFont = "arial10w.fnt";
    static constexpr const char* kTitleFont = "Arial20.fnt";
    static constexpr int kLeaderboardRowsPerPage = 8;
    static constexpr int kAchievementRowsPerPage = 5;

    // Shows the screen over the running scene; nothing without one.
    static GameServiceScreen* showLeaderboard(const std::string& board, std::function<void()> didFinish);
    static GameServiceScreen* showAchievements(std::function<void()> didFinish);
    // The screen on show, or null.
    static GameServiceScreen* shown();
    // Takes the screen off the scene (its did-finish action calls this).
    static void closeShown();

    // Runs the did-finish action (the close button, Escape, back).
    void close();
    void nextPage();
    void previousPage();
    int page() const { return _page; }
    int pageCount() const { return _pageCount; }
    // What the current page lists, one text per row ("#1 NAME VALUE" or
    // "TITLE: TEXT [done]"), the local player's row prefixed with "> ".
    const std::vector<std::string>& rowTexts() const { return _rowTexts; }
    const CGRect& closeButtonRect() const { return _closeRect; }

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    bool onControllerKeyDown(int key) override;
    bool onControllerKeyUp(int key) override;
    void gameControllerConnectionChanged() override {}
    void onExit() override;

private:
    bool initScreen(bool leaderboard, const std::string& board, std::function<void()> didFinish);
    void buildPage();

    bool _leaderboard = true;
    std::string _board;
    std::function<void()> _didFinish;
    int _page = 0;
    int _pageCount = 1;
    std::vector<std::string> _rowTexts;
    CGRect _panelRect{};
    CGRect _closeRect{};
    CCNode* _pageNode = nullptr;
};
