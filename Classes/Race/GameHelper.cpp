/*
 * Implements the shared race record. Instance comes from the engine singleton registry under
 * "GameHelper". reset restores only the per-race fields, leaving star times, ambience, gear shift,
 * vehicle count, layer links and the other level-build fields alone. The ghost mode is read from
 * persistent storage on every call, and stored best times are checked before use.
 */
#include "GameHelper.h"
#include "Prefetch.h"

#include <cmath>
#include <limits>

#include "BikeInfoManager.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineMath.h"
#include "GameEngineStorage.h"
#include "EngineSingleton.h"

VM_TICK_CODE GameHelper* GameHelper::Instance() { return EngineSingleton<GameHelper>::instance("GameHelper"); }

void GameHelper::reset() {
    // The bike is taken from the current selection at each reset, so a bike change applies from
    // the next race on.
    _bikeInfo = BikeInfoManager::Instance()->selectedBike();
    _deathReason = kDeathNone;
    _goalTouched = false;
    _cntStitches = 0;
    _stitchesToHandle = 0;
    _requestPainSound = false;
    _stitchesOccured = false;
    _starsCollected = 0;
    _currentTime = 0.0;
    _useSpecialCrashPlayerVelocity = false;
    _ptSpecialCrashPlayerVelocity = CGPointZero;
    _bikeCrashed = false;
    _forceBikeCrash = false;
    // Several fields reset to 1 here, or to kDefaultScreenPosX below, while their declared initial
    // value is 0, so they read 0 until the first reset.
    _additionalAccelerationFactor = 1.0f;
    _bikeCrashAudioVolume = 1.0f;
    _instantSummary = false;
    _roundForce = CGPointZero;
    _cameraOverallScale = 1.0f;
    _cameraOverallScaleDestination = 1.0f;
    _cameraOverallScaleModifySpeed = 0.0f;
    _cameraOverallScaleLastDynamic = 1.0f;
    _useAlternateParticleTexture = false;
    _nextFlapSoundTime = 0.0f;
    _shredSoundTime = 0.0f;
    _breakModifier = 1.0f;
    // The bike starts at 115 points from the left, with no screen move pending.
    _screenPosDestinationX = kDefaultScreenPosX;
    _screenPosModifySpeed = 0.0f;
    _screenPosPlayerX = kDefaultScreenPosX;
}

CGPoint GameHelper::getAndResetRoundForce() {
    const CGPoint force = _roundForce;
    _roundForce = CGPointZero;
    return force;
}

void GameHelper::resetTimeBeforeAllowCrowSound() {
    _timeBeforeAllowCrowSound = float(GameEngineMath::Instance()->getRandomFrom(3, 15));
}

void GameHelper::playIngameMusic() {
    GameEngineAudio* audio = GameEngineAudio::Instance();
    // With in-game music on, only the volume changes and the ambience is not started.
    if (audio->backgroundMusicInGameEnabled()) {
        audio->setBackgroundMusicVolume(kInGameMusicVolume);
        return;
    }
    // The volume is set before the ambience starts looping.
    audio->setBackgroundMusicVolume(_ambienceVolume);
    audio->playBackgroundMusic(_ambienceSound, true);
}

void GameHelper::stopIngameMusic() { GameEngineAudio::Instance()->stopBackgroundMusic(false); }

int32_t GameHelper::ghostType() const {
    const int32_t fallback = GameEngineDevice::Instance()->devicePerformance() <= 2 ? kGhostNone : kGhostBestRun;
    return GameEngineStorage::Instance()->getIntValueForKey("ghostType", fallback);
}

void GameHelper::setGhostType(int32_t type) {
    GameEngineStorage::Instance()->setValueForKeyIntValue("ghostType", type);
    // The field is written, but ghostType answers from the store, so only the stored value takes
    // effect.
    _ghostType = type;
}

float GameHelper::storedBestTime(const std::string& trackName) {
    const Value* stored = GameEngineStorage::Instance()->preferences().find(bestTimeKey(trackName));
    // A missing entry, or one that is not a number, counts as no best time.
    if (!stored || !stored->isNumber()) return kNoBestTime;
    const double t = stored->doubleValue();
    // For example, a stored 0, -3, NaN or 1e40 each give kNoBestTime; 1e40 would overflow a float.
    if (!std::isfinite(t) || t <= 0 || t > std::numeric_limits<float>::max()) return kNoBestTime;
    return float(t);
}
