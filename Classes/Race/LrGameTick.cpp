// The running race of the race layer: the fixed-step tick, the race states,
// the camera follow, touches and keys, and the hand-off to the summary.

#include <cmath>

#include "Bike.h"
#include "DirtParticleManager.h"
#include "GameEngineAudio.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineGL.h"
#include "GameEngineGameController.h"
#include "GameEngineKamcord.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicWorld.h"
#include "GameEngineStatistics.h"
#include "GameEngineStorage.h"
#include "GameHelper.h"
#include "Landscape.h"
#include "Log.h"
#include "LrGame.h"
#include "LrLevelHint.h"
#include "LrStats.h"
#include "MetalSoundPlayer.h"
#include "Multiplayer.h"
#include "Prefetch.h"
#include "ScGame.h"
#include "TrackManager.h"

namespace {
// The pause corner: the top-left 50 x 50 points.
constexpr double kPauseCorner = 50;
// Rounds of camera, bike and physics a restart runs within its tick.
constexpr int kRestartRounds = 10;
// Ticks between two collections of the prefetch line list.
constexpr int kTicksPerCollect = 4;

// What the tick calls in the system libraries every time: the sounds'
// OpenAL calls with the locks they take, and the float trigonometry.
const Prefetch::LibraryCode& systemCode() {
    static const Prefetch::LibraryCode code{"alSourcef",          "alGetSourcei",         "alGetError",
                                            "pthread_mutex_lock", "pthread_mutex_unlock", "pthread_getspecific",
                                            "sincosf",            "atan2f",               "atanf"};
    return code;
}

bool rectContains(const CGRect& r, const CGPoint& p) {
    return GameEngineMath::Instance()->rectContainsPoint(r, p);
}
}  // namespace

VM_TICK_CODE void LrGame::tick(double /*dt*/) {
    const double step = double(_tickDelta);
    MetalSoundPlayer::Instance()->tick(step);
    if (isPaused()) return;
    GameEnginePhysicWorld* world = GameEnginePhysicWorld::Instance();
    if (isMenuMode()) {
        world->tick(step);
        return;
    }
    GameEngineScene* s = sceneDelegate();
    if (s && s->isRestartRequested()) {
        _tickLines->clear();
        GameEngineKamcord::Instance()->stopRecordingAndDiscardVideo();
        if (s->isNewLevelRequested()) createTrack();
        reset();
        GameEngineStatistics::Instance()->incSpecialRatingCounter();
        if (GameEngineStorage::Instance()->getBoolValueForKey("Lean", false))
            if (ScGame* game = scene()) game->showTutorial();
        for (int i = 0; i < kRestartRounds; ++i) {
            updateCamera(step);
            updateBike(step);
            world->tick(step);
        }
        if (_landscape) _landscape->tick(step);
        return;
    }

    // The draw since the last tick has pushed the race out of the caches:
    // ask for the tick's code, the data the last ticks touched, the physics
    // step's code and the system calls the tick makes all at once, so the
    // misses overlap each other and the bike's tick and the physics step
    // instead of each stalling the code that needs it.
    Prefetch::issueTickCode();
    _tickLines->issue();
    GameEnginePhysicWorld::prefetchStepCode();
    systemCode().issue();
    tickGhost(false);
    updateCameraScaleFactor();
    updatePlayerScreenX();
    updateBike(step);
    if (_landscape) _landscape->tick(step);
    _gh->setTimeBeforeAllowCrowSound(_gh->timeBeforeAllowCrowSound() - _tickDelta);
    GameEngineCamera::Instance()->applyToLayer(this, 1.0f);
    world->tick(step);
    updateCamera(step);
    if (_gh->deathReason() != _loggedDeathReason) {
        _loggedDeathReason = _gh->deathReason();
        if (_loggedDeathReason != 0) VMLog("race: death reason %d in state %d", _loggedDeathReason, _gameState);
    }

    switch (_gameState) {
        case kStateStartSync:
            if (Multiplayer::Instance()->synchronizeGameStart(step)) setGameState(kStateCountdown);
            break;
        case kStateReady:
            // The bike fell out of the level before it ever stood at the start
            // (no ground under it): the run ends as a fall would while racing.
            if (_gh->deathReason() != GameHelper::kDeathFellOut) {
                // A throttle or brake key held while the bike settled starts
                // the run once the bike is ready, as a new press would.
                if (_gh->deathReason() == 0 && visible() && _bike && _bike->state() != 0 && isRideKeyDown())
                    handleAction();
                break;
            }
            [[fallthrough]];
        case kStateRacing:
            if (_gh->deathReason() != 0 || (_bike && _bike->isCrashed())) {
                hideLevelHint(false);
                _timeSinceDead = 0;
                setGameState(kStateRunEnded);
                logRunEnd();
                Multiplayer::Instance()->sendGameFinished();
                _gh->playIngameMusic();
            } else {
                _gh->setCurrentTime(_gh->currentTime() + step);
                if (_stats) _stats->tick(step);
                _gh->setShredSoundTime(_gh->shredSoundTime() - _tickDelta);
                _gh->setNextFlapSoundTime(_gh->nextFlapSoundTime() - _tickDelta);
            }
            break;
        case kStateRunEnded:
            _timeSinceDead += step;
            if (_gh->instantSummary()) {
                handleAction();
            } else if (_gh->deathReason() == GameHelper::kDeathGoal && _timeSinceDead > kSummaryDelayGoal) {
                showSummary();
            }
            break;
        case kStateCountdown:
            _timeCountDown -= step;
            if (_timeCountDown <= 0) {
                GameEngineAudio::Instance()->playEffect("click.wav");
                if (_stats) _stats->showCountdown(false);
                setGameState(kStateReady);
                hideLevelHint(false);
                if (Multiplayer::Instance()->isConnected()) {
                    setGameState(kStateRacing);
                    _gh->stopIngameMusic();
                }
            } else if (_stats) {
                _stats->showCountdown(true);
                _stats->updateCountdown(_timeCountDown);
            }
            break;
        default: break;
    }
    if (_bike) _bike->postTick(step);
    // The objects a tick touches change slowly (a particle or two a tick):
    // a list a few ticks old serves the prefetch nearly as well, and walking
    // them every tick cost more than the prefetch saved.
    if (++_ticksSinceCollect >= kTicksPerCollect || _tickLines->size() == 0) {
        _ticksSinceCollect = 0;
        collectTickData();
    }
}

VM_TICK_CODE void LrGame::collectTickData() {
    Prefetch::LineList& lines = *_tickLines;
    lines.clear();
    lines.addObject(this);
    if (_bike) _bike->collectTickData(lines);
    if (DirtParticleManager* dirt = DirtParticleManager::existing()) dirt->collectTickData(lines);
    if (_stats) _stats->collectTickData(lines);
    GameEnginePhysicWorld::Instance()->collectStepData(lines);
}

void LrGame::logRunEnd() {
    VMLog("race: run ended, death reason %d, time %.4f", _gh->deathReason(), _gh->currentTime());
}

VM_TICK_CODE void LrGame::updateBike(double step) {
    updateBikeControlState();
    if (_bike) _bike->tick(step);
}

VM_TICK_CODE bool LrGame::isRideKeyDown() {
    const GameEngineGameController* keys = GameEngineGameController::Instance();
    return keys->isKeyDown(1) || keys->isKeyDown(6) || keys->isKeyDown(2) || keys->isKeyDown(8);
}

VM_TICK_CODE void LrGame::updateBikeControlState() {
    if (!_bike) return;
    int32_t control = kControlIdle;
    // While the bike waits at the start it takes neither throttle nor brake:
    // a key held then must not ride it off before the run (and its clock)
    // has started. A live race's start synchronisation and countdown are
    // such waits too: a throttle held through them would have the bike ride
    // for free before both clocks start.
    if (_gameState != kStateReady && _gameState != kStateStartSync && _gameState != kStateCountdown) {
        const GameEngineGameController* keys = GameEngineGameController::Instance();
        if (_touchBrake || keys->isKeyDown(2) || keys->isKeyDown(8))
            control = kControlBrake;
        else if (_touchAccel || keys->isKeyDown(1) || keys->isKeyDown(6))
            control = kControlAccelerate;
    }
    _bike->setControlState(control);
}

VM_TICK_CODE void LrGame::updateCameraScaleFactor() {
    const float value = _gh->cameraOverallScale();
    const float destination = _gh->cameraOverallScaleDestination();
    const float speed = _gh->cameraOverallScaleModifySpeed();
    if (destination > value)
        _gh->setCameraOverallScale(std::min(value + speed, destination));
    else if (destination < value)
        _gh->setCameraOverallScale(std::max(value - speed, destination));
}

VM_TICK_CODE void LrGame::updatePlayerScreenX() {
    const float speed = _gh->screenPosModifySpeed();
    if (speed == 0) return;
    const float x = _gh->screenPosPlayerX();
    const float destination = _gh->screenPosDestinationX();
    const float moved = destination > x ? x + std::fabs(speed) : x - std::fabs(speed);
    if ((destination >= x && moved >= destination) || (destination <= x && moved <= destination)) {
        _gh->setScreenPosPlayerX(destination);
        _gh->setScreenPosModifySpeed(0);
    } else {
        _gh->setScreenPosPlayerX(moved);
    }
}

VM_TICK_CODE void LrGame::updateCamera(double step) {
    if (_gh->deathReason() == GameHelper::kDeathGoal || !_bike) return;
    if (_bike->hasAcceleratedOnce()) _transitionTime += float(step);
    const float sight = 480.0f / _bike->getCameraScale();
    if (_prevPlayerSightX == kNoCameraValue) _prevPlayerSightX = sight;
    _prevPlayerSightX = sight * 0.075f + _prevPlayerSightX * 0.925f;
    const CGPoint p = _bike->getCameraPosition();
    if (_prevPlayerCamY == kNoCameraValue) _prevPlayerCamY = float(p.y);
    _prevPlayerCamY = float(p.y) * 0.075f + _prevPlayerCamY * 0.925f;
    GameEngineCamera* camera = GameEngineCamera::Instance();
    camera->setScale(480.0f / _prevPlayerSightX);
    camera->setPosition(CGPoint{p.x, _prevPlayerCamY});
    camera->applyToLayer(this, 1.0f);
}

bool LrGame::handleAction() {
    switch (_gameState) {
        case kStateReady:
            if (!_bike || _bike->state() == 0) return true;
            if (ScGame* game = scene()) game->fadeOutTutorial();
            setGameState(kStateRacing);
            _gh->stopIngameMusic();
            hideLevelHint(true);
            return false;
        case kStateRunEnded:
            if (_gh->instantSummary()) {
                _timeSinceOutOfScreen += 1.0f / 60.0f;
                if (_timeSinceOutOfScreen > kSummaryDelayGoal) showSummary();
                return true;
            }
            if (_timeSinceDead >= kSummaryDelayCrash) showSummary();
            return true;
        default: return false;
    }
}

void LrGame::showSummary() {
    if (_gameState == kStateSummary) return;
    ScGame* game = scene();
    if (game) game->hideTutorial();
    Track* track = TrackManager::Instance()->selectedTrack();
    if (track) track->setTime(float(_gh->currentTime()));
    setGameState(kStateSummary);
    if (_stats) _stats->hide();
    VMLog("race: summary after %.4f s, death reason %d", _timeSinceDead, _gh->deathReason());

    if (track) {
        GameEngineStorage* store = GameEngineStorage::Instance();
        const std::string bestKey = GameHelper::bestTimeKey(track->name());
        const float best = store->getFloatValueForKey(bestKey, GameHelper::kNoBestTime);
        const bool improved = _gh->goalTouched() && track->time() < best;
        saveRunGhosts(best == GameHelper::kNoBestTime || improved);
        if (improved) {
            store->setValueForKeyFloatValue(bestKey, track->time());
            store->save();
            VMLog("race: new best time %.4f for %s", double(track->time()), track->name().c_str());
        }
    }
    GameEngineKamcord::Instance()->stopRecording();
    if (sceneDelegate()) sceneDelegate()->showLayerWithNameHideLayersWithName("LrSummary", {});
    if (_bike) _bike->setEngineOff();
}

bool LrGame::ccTouchBegan(CCTouch* touch, CCEvent* /*event*/) {
    if (isMenuMode() || isPaused()) return false;
    const CGPoint p = GameEngineGL::Instance()->getGLPointFromTouch(touch);
    if (_gameState == kStateSummary) return false;
    const double height = GameEngineDevice::Instance()->logicalScreenSize().height;
    if (p.x < kPauseCorner && p.y > height - kPauseCorner && isPausableState()) {
        pauseFromRace();
        return true;
    }
    if (handleAction()) return true;
    if (_gameState != kStateReady && _gameState != kStateRacing) return true;
    if (_controlLean) {
        if (rectContains(_controlRectAccel, p)) {
            _touchAccel = touch;
        } else if (rectContains(_controlRectBrake, p)) {
            _touchBrake = touch;
        } else if (rectContains(_controlRectLeanFore, p)) {
            _touchLeanFore = touch;
            if (_bike) _bike->setLeanForeDown(true);
        } else if (rectContains(_controlRectLeanBack, p)) {
            _touchLeanBack = touch;
            if (_bike) _bike->setLeanBackDown(true);
        }
        return true;
    }
    const float half = float(GameEngineDevice::Instance()->logicalScreenSize().width) / 2.0f;
    if (float(p.x) < half)
        _touchBrake = touch;
    else
        _touchAccel = touch;
    return true;
}

void LrGame::ccTouchMoved(CCTouch* /*touch*/, CCEvent* /*event*/) {}

void LrGame::releaseTouch(CCTouch* touch) {
    if (touch == _touchAccel.get()) _touchAccel = nullptr;
    if (touch == _touchBrake.get()) _touchBrake = nullptr;
    if (touch == _touchLeanBack.get()) {
        _touchLeanBack = nullptr;
        if (_bike) _bike->setLeanBackDown(false);
    }
    if (touch == _touchLeanFore.get()) {
        _touchLeanFore = nullptr;
        if (_bike) _bike->setLeanForeDown(false);
    }
}

void LrGame::ccTouchEnded(CCTouch* touch, CCEvent* /*event*/) { releaseTouch(touch); }

void LrGame::ccTouchCancelled(CCTouch* touch, CCEvent* /*event*/) { releaseTouch(touch); }

void LrGame::pauseFromRace() {
    if (sceneDelegate()) sceneDelegate()->pauseGame("LrPause");
    GameEngineAudio::Instance()->playEffect("click.wav");
}

bool LrGame::onControllerKeyDown(int key) {
    if (isMenuMode() || isPaused() || !visible()) return false;
    if (_gameState == kStateSummary) return false;
    if (key == 9 && isPausableState()) {
        pauseFromRace();
        return true;
    }
    if (_gameState == kStateRacing && _bike) {
        if (key == 11 || key == 15) {
            _bike->setLeanBackDown(true);
            return false;
        }
        if (key == 14 || key == 16) {
            _bike->setLeanForeDown(true);
            return false;
        }
    }
    return handleAction();
}

bool LrGame::onControllerKeyUp(int key) {
    if (isMenuMode() || isPaused() || !visible() || _gameState != kStateRacing || !_bike) return false;
    if (key == 11 || key == 15) _bike->setLeanBackDown(false);
    if (key == 14 || key == 16) _bike->setLeanForeDown(false);
    return false;
}
