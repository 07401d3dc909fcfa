#pragma once
// The race layer: the layer of the game scene in which the level and the
// player's bike live. It stays in the scene for the whole process; in menu
// mode it has no level and no bike and only steps the physics world (for the
// main menu's demo bikes). Leaving menu mode builds the track's level and the
// bike and resets the race; every frame `tick` advances the race by the fixed
// step of 1/60 s: controls, bike, level, physics, camera follow and the race
// states:
//   0 level built, 1 ready, 2 start synchronisation (live race),
//   3 racing, 4 run ended, 5 countdown (live race), 6 summary.
// A run ends with a crash, at the goal or by falling out of the level; the
// summary follows 0.75 s after the goal or a fall, after a crash on a touch
// or key from 0.3 s on.

#include <cstdint>
#include <memory>
#include <string>

#include "CCTouch.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineMultiplayer.h"
#include "Geometry.h"
#include "Prefetch.h"
#include "Ref.h"

class Bike;
class GameEnginePhysicObject;
class GameEngineSpriteSheet;
class GameHelper;
class Ghost;
class Landscape;
class LrLevelHint;
class LrStats;
class MetalSoundPlayer;
class Track;
class ScGame;

class LrGame : public GameEngineMenuLayer, public CCTouchOneByOneCancelled, public GameEngineMultiplayerDelegate {
public:
    // Race states.
    static constexpr int32_t kStateLevelBuilt = 0;
    static constexpr int32_t kStateReady = 1;
    static constexpr int32_t kStateStartSync = 2;
    static constexpr int32_t kStateRacing = 3;
    static constexpr int32_t kStateRunEnded = 4;
    static constexpr int32_t kStateCountdown = 5;
    static constexpr int32_t kStateSummary = 6;
    // Bike control states.
    static constexpr int32_t kControlIdle = 1;
    static constexpr int32_t kControlAccelerate = 2;
    static constexpr int32_t kControlBrake = 3;
    // "No camera smoothing yet".
    static constexpr float kNoCameraValue = -10000.0f;
    // Where the bike starts without a level or without a start node.
    static constexpr CGPoint kDefaultStartPosition{100, 280};
    // After the goal (and of instant-summary time after a fall) before the
    // summary; after a crash before a touch or key may show it.
    static constexpr double kSummaryDelayGoal = 0.75;
    static constexpr double kSummaryDelayCrash = 0.3;

    LrGame();
    ~LrGame() override;

    // Set-up.
    void initLayer() override;
    void initResources();
    void initLayout();
    void initVariables();
    void initPhysics();
    void initEditorServer() {}
    void onEnter() override;
    void onExit() override;
    // The layer's own drawing, then the physics world's (which draws
    // nothing in the game).
    void draw() override;
    void onMenuShow(bool show) override;
    void createTrack();
    void initBike();
    void createBike();
    void setBikeToStartPosition();
    void setCameraStartScale();
    void setCameraStartPos();
    void reset();
    void showLevelHint();
    void hideLevelHint(bool animated);
    // Every bird of the level may perch again (at each reset).
    void allowBirdsToPerch();
    void onPause(bool pause) override;
    void onApplicationSuspend() override;
    bool onBackKey() override;
    void multiplayerDisconnected() override;
    void multiplayerReceiveGameFinish(const Value* data) override;
    bool hasCurrentBikeAnySuspension() const;

    // Tick and controls.
    void tick(double dt);
    // Lists the cache lines of the bike, effects and labels a tick touched,
    // to be asked for at the start of the next one (see Prefetch.h).
    void collectTickData();
    void updateBike(double step);
    void updateBikeControlState();
    // A throttle or brake key (1, 6, 2 or 8) is held.
    static bool isRideKeyDown();
    void tickGhost(bool playback);
    void updateCameraScaleFactor();
    void updatePlayerScreenX();
    void updateCamera(double step);
    bool handleAction();
    void showSummary();
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
    bool onControllerKeyDown(int key) override;
    bool onControllerKeyUp(int key) override;

    // The star times of the app configuration's "Levels" entry for the level
    // replace the level's own. Each is read as a number of seconds: a number
    // as it is (a negative one too), a text by its leading number ("45"
    // is 45). A value that is no number (NaN, a text without a leading
    // number, a boolean or any other kind) is logged and keeps the level's
    // own.
    static void applyConfiguredStarTimes(Landscape* landscape);

    // Accessors.
    GameHelper* gh() const { return _gh; }
    LrStats* stats() const { return _stats; }
    int32_t gameState() const { return _gameState; }
    void setGameState(int32_t state);
    Bike* bike() const { return _bike.get(); }
    void setBike(Bike* bike);
    Bike* ghost() const { return _ghost.get(); }
    void setGhost(Bike* ghost);
    Landscape* landscape() const { return _landscape.get(); }
    void setLandscape(Landscape* landscape);
    // A physic object the game never sets.
    GameEnginePhysicObject* poTestLine() const { return _poTestLine.get(); }
    void setPoTestLine(GameEnginePhysicObject* object);
    CCTouch* touchAccel() const { return _touchAccel.get(); }
    CCTouch* touchBrake() const { return _touchBrake.get(); }
    CCTouch* touchLeanFore() const { return _touchLeanFore.get(); }
    CCTouch* touchLeanBack() const { return _touchLeanBack.get(); }
    float tickDelta() const { return _tickDelta; }
    float transitionTime() const { return _transitionTime; }
    float prevPlayerSightX() const { return _prevPlayerSightX; }
    float prevPlayerCamY() const { return _prevPlayerCamY; }
    double timeSinceDead() const { return _timeSinceDead; }
    LrLevelHint* lrLevelHint() const { return _lrLevelHint; }
    double timeCountDown() const { return _timeCountDown; }
    bool controlLean() const { return _controlLean; }
    const CGRect& controlRectLeanFore() const { return _controlRectLeanFore; }
    const CGRect& controlRectLeanBack() const { return _controlRectLeanBack; }
    const CGRect& controlRectAccel() const { return _controlRectAccel; }
    const CGRect& controlRectBrake() const { return _controlRectBrake; }
    float timeSinceOutOfScreen() const { return _timeSinceOutOfScreen; }

    // The race layer of the running game scene, or null.
    static LrGame* current();

    // --- ghosts: a recorder of the player's bike, saved under the track's
    // name, and a player loaded from the track's best run (ghost mode 2) or
    // last run, made with the bike; both tick in states 3 and 4.
    Ghost* ghostPlayback() const;
    Ghost* ghostRecord() const;
    void setGhostPlayback(Ghost* ghost);
    void setGhostRecord(Ghost* ghost);
    void createGhosts();
    // The summary's saves: the recorder under the track's name and, when
    // asBest (no best time stored yet, or the run beat it), again under the
    // track's name followed by "_best".
    void saveRunGhosts(bool asBest);

private:
    ScGame* scene() const;
    bool isMenuMode() const;
    bool isPaused() const;
    // A race state in which the pause corner and key 9 pause.
    bool isPausableState() const;
    void pauseFromRace();
    // Lets go of the control a touch held.
    void releaseTouch(CCTouch* touch);
    void logRunEnd();

    GameHelper* _gh = nullptr;
    LrStats* _stats = nullptr;
    int32_t _gameState = kStateReady;
    Ref<Bike> _bike;
    // A ghost bike that the ghost player poses; the game sets none.
    Ref<Bike> _ghost;
    Ref<GameEnginePhysicObject> _poTestLine;
    Ref<Landscape> _landscape;
    // The level's sheet 1: images that stand behind the terrain.
    Ref<GameEngineSpriteSheet> _scenerySheet;
    Ref<CCTouch> _touchAccel, _touchBrake, _touchLeanFore, _touchLeanBack;
    float _tickDelta = 1.0f / 60.0f;
    float _transitionTime = 0;
    float _cinematicTime = 0, _cinematicTimeLeft = 0;
    float _prevPlayerSightX = kNoCameraValue, _prevPlayerCamY = kNoCameraValue;
    double _timeSinceDead = 0;
    LrLevelHint* _lrLevelHint = nullptr;
    double _timeCountDown = 0;
    bool _controlLean = false;
    CGRect _controlRectLeanFore{}, _controlRectLeanBack{}, _controlRectAccel{}, _controlRectBrake{};
    float _timeSinceOutOfScreen = 0;
    MetalSoundPlayer* _metalSoundPlayer = nullptr;
    bool _scheduled = false;
    Ref<Ghost> _ghostPlayback, _ghostRecord;
    int32_t _loggedDeathReason = 0;
    // What the last tick touched, asked for at the start of the next.
    std::unique_ptr<Prefetch::LineList> _tickLines = std::make_unique<Prefetch::LineList>();
    // Ticks since the line list was last collected (see collectTickData).
    int _ticksSinceCollect = 0;
};
