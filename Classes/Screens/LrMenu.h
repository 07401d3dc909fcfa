#pragma once
// The main menu: the logo, the main buttons (Play, Options, Scores, More
// games, the maker's pages), the options panel (Back, Ghost, Music, Sound,
// Control) that takes the main buttons' place, and the computer's demo
// bikes riding left to right over a static floor of edges behind them.
// It heads the back-key chain of every menu screen. While shown it holds
// the default sprite sheet's batch (z 3, so the demo bikes draw here) and
// gives it back to the race layer (z 1) when hidden. While shown it also
// watches the banner's visibility (the logo rests lower under a banner) and
// is the live race's listener: a connection takes it to pack selection as
// Play does.

#include <cstdint>
#include <vector>

#include "Bike.h"
#include "GameEngineAds.h"
#include "GameEngineFacebook.h"
#include "GameEngineImageButton.h"
#include "GameEnginePhysicObject.h"
#include "GameEngineSprite.h"
#include "LrBase.h"
#include "LrMatchListener.h"

class GameHelper;
class LrGame;

class LrMenu : public LrBase,
               public GameEngineAdsObserver,
               public LrMatchListener,
               public GameEngineFacebookLikeObserver {
public:
    // Ghost button images by ghost type 0, 1, 2.
    static constexpr const char* kGhostImages[3] = {"menuButtonGhostOff.png", "menuButtonGhostLast.png",
                                                    "menuButtonGhostBest.png"};

    void initLayer() override;
    void show() override;
    void hide() override;
    void onEnter() override;
    void onMenuShow(bool show) override;
    bool onBackKey() override;
    bool onControllerKeyDown(int key) override;
    void setProperty(const std::string& name, CCNode* node) override;
    SEL_CallFuncO clickHandler(std::string_view selector) const override;

    // The demo ride, every frame while shown.
    void tick(double dt);

    // Button handlers.
    void btnPlayClicked(Object* sender);
    void btnOptionsClicked(Object* sender);
    void btnBackClicked(Object* sender);
    void btnMultiplayerClicked(Object* sender);
    void btnMoreGamesClicked(Object* sender);
    void btnMusicClicked(Object* sender);
    void btnSoundClicked(Object* sender);
    void btnGhostClicked(Object* sender);
    void btnControlClicked(Object* sender);
    void btnFacebookClicked(Object* sender);
    void btnGooglePlusClicked(Object* sender);
    void btnGooglePlusSignInClicked(Object* sender);
    void btnGooglePlusLeaderboardClicked(Object* sender);
    void btnGooglePlusAchievementClicked(Object* sender);

    // Actions at the end of a click animation.
    void play();
    void showMoreGames();
    void showOptions();
    void showScores();

    // Scales the node up and back, then (0.3 s after the press) unlocks
    // touch and calls the method; nothing while touch is locked.
    void clickAnimation(CCNode* node, SEL_CallFunc method, float scale);
    void unlockTouch() { _touchLocked = false; }
    void updateButtonState();
    void updateGhostButton();
    void checkGoogleSignIn(float ignored);
    // The banner's visibility changed: the logo rests 50 points lower
    // while one shows. A logo still sliding in ends its slide at the new
    // height; one sliding out goes on.
    void adVisabilityChanged() override;

    // The live race's events while the menu is its listener: a connection
    // acts as a press of Play; a cancel or an end gives the layer its touch
    // back.
    void multiplayerConnected() override;
    void multiplayerCancelled() override;
    void multiplayerDisconnected() override;
    // The like state shows nowhere on the main menu.
    void facebookLikeChanged() override {}

    // The buttons that slide in with the menu: those of the table up to the
    // end, a missing one skipped.
    const std::vector<GameEngineImageButton*>& bottomNodes() const { return _bottomNodes; }
    Bike* bike() const { return _bike.get(); }
    void setBike(Bike* bike) { _bike = bike; }
    GameEnginePhysicObject* poFloor() const { return _poFloor.get(); }
    void setPoFloor(GameEnginePhysicObject* floor) { _poFloor = floor; }
    bool optionsVisible() const { return _optionsVisible; }
    bool googlePlusVisible() const { return _googlePlusVisible; }
    bool touchLocked() const { return _touchLocked; }
    float delayBeforeBikeRespawn() const { return _delayBeforeBikeRespawn; }
    float timeAfterCrash() const { return _timeAfterCrash; }
    float bikeLifeTime() const { return _bikeLifeTime; }
    bool firstSpawn() const { return _firstSpawn; }
    int32_t bikesCount() const { return _bikesCount; }
    int32_t logoOffset() const { return _logoOffset; }
    // Kept for the class's users; the menu itself neither sets nor reads it.
    const std::vector<Ref<Object>>& tires() const { return _tires; }
    void setTires(std::vector<Ref<Object>> tires) { _tires = std::move(tires); }
    // Releases the demo bike and sets the wait before the next one.
    void releaseBike(float nextDelay);

    GameEngineImageButton *btnPlay = nullptr, *btnOptions = nullptr, *btnMultiplayer = nullptr,
                          *btnMoreGames = nullptr, *btnWebsite = nullptr, *btnFacebook = nullptr,
                          *btnTwitter = nullptr, *btnMusic = nullptr, *btnSound = nullptr, *btnGhost = nullptr,
                          *btnBack = nullptr, *btnGooglePlus = nullptr, *btnGooglePlusSignIn = nullptr,
                          *btnGooglePlusLeaderboard = nullptr, *btnGooglePlusAchievement = nullptr,
                          *btnControl = nullptr;
    GameEngineSprite* spLogo = nullptr;

private:
    void buildFloor();
    void spawnBike();

    LrGame* _lrGame = nullptr;
    GameHelper* _gh = nullptr;
    bool _touchLocked = false;
    std::vector<GameEngineImageButton*> _bottomNodes;
    bool _optionsVisible = false;
    bool _googlePlusVisible = false;
    int32_t _logoOffset = 0;
    Ref<GameEnginePhysicObject> _poFloor;
    Ref<Bike> _bike;
    float _delayBeforeBikeRespawn = 0;
    float _timeAfterCrash = 0;
    bool _firstSpawn = true;
    float _bikeLifeTime = 0;
    int32_t _bikesCount = 0;
    std::vector<Ref<Object>> _tires;
};
