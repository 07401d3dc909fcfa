#pragma once
// The one shared record of the running race, read and written by the race
// layer, the bike, the level objects and the screens instead of holding
// references to each other: race and star times, how the run ended, camera
// zoom targets, the bike's place on the screen, modifiers set by level
// objects, sound timers, the track's ambience and the ghost mode.
//
// `reset` (at every race reset) puts the per-race fields back; the others
// keep their last value: the level-build fields are set again with each
// level, the layer links live as long as their layers.

#include <cstdint>
#include <optional>
#include <string>

#include "BikeInfo.h"
#include "CCLayer.h"
#include "Geometry.h"
#include "Ref.h"

// A field with its getter `name()` and setter `Setter(v)`.
#define VM_HELPER_FIELD(Type, name, Setter, initial)        \
public:                                                     \
    const Type& name() const { return _##name; }            \
    void Setter(const Type& value) { _##name = value; }     \
                                                            \
private:                                                    \
    Type _##name = initial;

class GameHelper : public Object {
public:
    // Ghost modes.
    static constexpr int32_t kGhostNone = 0;
    static constexpr int32_t kGhostLastRun = 1;
    static constexpr int32_t kGhostBestRun = 2;
    // How a run ended (`deathReason`).
    static constexpr int32_t kDeathNone = 0;
    static constexpr int32_t kDeathCrash = 1;
    static constexpr int32_t kDeathGoal = 6;
    static constexpr int32_t kDeathFellOut = 7;
    // The stored best goal time of a track number meaning "none".
    static constexpr float kNoBestTime = 10000.0f;
    // Screen x of the bike from the left edge, in points, after a reset.
    static constexpr float kDefaultScreenPosX = 115.0f;

    static GameHelper* Instance();

    // Takes the selected bike and puts every per-race field back.
    void reset();
    // Returns `roundForce` and clears it.
    CGPoint getAndResetRoundForce();
    // A bird may cry again in 3 to 15 whole seconds.
    void resetTimeBeforeAllowCrowSound();

    static constexpr float kInGameMusicVolume = 0.55f;

    // The music switch at the end of a run: with music during races enabled
    // the playing music only turns to 0.55; otherwise the track's ambience
    // loops at its volume.
    void playIngameMusic();
    // When the race is built and when the run starts: stops the music
    // whatever the music-during-races setting.
    void stopIngameMusic();

    // The stored ghost mode ("ghostType"); when none is stored, 0 on devices
    // of performance class 1 and 2, else 2.
    int32_t ghostType() const;
    void setGhostType(int32_t type);

    // The best goal time kept in the shared store under the track's name
    // followed by "_best"; kNoBestTime when none is stored or the stored
    // value is not a finite positive number.
    static std::string bestTimeKey(const std::string& trackName) { return trackName + "_best"; }
    static float storedBestTime(const std::string& trackName);

    // The race layer, the main menu while shown and the scene's fixed
    // particle layer; they read null once their layer is gone.
    CCLayer* gameLayer() const { return _gameLayer.get(); }
    void setGameLayer(CCLayer* layer) { _gameLayer = layer; }
    CCLayer* menuLayer() const { return _menuLayer.get(); }
    void setMenuLayer(CCLayer* layer) { _menuLayer = layer; }
    CCLayer* fixedParticleLayer() const { return _fixedParticleLayer.get(); }
    void setFixedParticleLayer(CCLayer* layer) { _fixedParticleLayer = layer; }
    // The bike of this race.
    BikeInfo* bikeInfo() const { return _bikeInfo.get(); }
    void setBikeInfo(BikeInfo* bike) { _bikeInfo = bike; }

    VM_HELPER_FIELD(CGPoint, playerPosition, setPlayerPosition, CGPointZero)
    VM_HELPER_FIELD(int32_t, deathReason, setDeathReason, 0)
    VM_HELPER_FIELD(std::string, layerAfterShop, setLayerAfterShop, "")
    // The bike whose card the garage opens on; the garage clears it.
    VM_HELPER_FIELD(std::optional<std::string>, shopProductPurchase, setShopProductPurchase, std::nullopt)
    VM_HELPER_FIELD(float, timeBeforeAllowCrowSound, setTimeBeforeAllowCrowSound, 0.0f)
    VM_HELPER_FIELD(bool, goalTouched, setGoalTouched, false)
    VM_HELPER_FIELD(int32_t, cntStitches, setCntStitches, 0)
    VM_HELPER_FIELD(int32_t, stitchesToHandle, setStitchesToHandle, 0)
    VM_HELPER_FIELD(bool, requestPainSound, setRequestPainSound, false)
    VM_HELPER_FIELD(bool, stitchesOccured, setStitchesOccured, false)
    VM_HELPER_FIELD(float, playerAbsoluteSpeed, setPlayerAbsoluteSpeed, 0.0f)
    VM_HELPER_FIELD(int32_t, starsCollected, setStarsCollected, 0)
    VM_HELPER_FIELD(double, currentTime, setCurrentTime, 0.0)
    VM_HELPER_FIELD(bool, useSpecialCrashPlayerVelocity, setUseSpecialCrashPlayerVelocity, false)
    VM_HELPER_FIELD(CGPoint, ptSpecialCrashPlayerVelocity, setPtSpecialCrashPlayerVelocity, CGPointZero)
    VM_HELPER_FIELD(bool, bikeCrashed, setBikeCrashed, false)
    VM_HELPER_FIELD(bool, forceBikeCrash, setForceBikeCrash, false)
    VM_HELPER_FIELD(float, additionalAccelerationFactor, setAdditionalAccelerationFactor, 0.0f)
    VM_HELPER_FIELD(float, bikeCrashAudioVolume, setBikeCrashAudioVolume, 0.0f)
    VM_HELPER_FIELD(bool, levelStartsOnUpElevator, setLevelStartsOnUpElevator, false)
    VM_HELPER_FIELD(int32_t, particleBatchSize, setParticleBatchSize, 0)
    VM_HELPER_FIELD(bool, instantSummary, setInstantSummary, false)
    VM_HELPER_FIELD(CGPoint, roundForce, setRoundForce, CGPointZero)
    VM_HELPER_FIELD(std::string, ambienceSound, setAmbienceSound, "")
    VM_HELPER_FIELD(float, ambienceVolume, setAmbienceVolume, 0.0f)
    VM_HELPER_FIELD(float, cameraOverallScale, setCameraOverallScale, 0.0f)
    VM_HELPER_FIELD(float, cameraOverallScaleDestination, setCameraOverallScaleDestination, 0.0f)
    VM_HELPER_FIELD(float, cameraOverallScaleModifySpeed, setCameraOverallScaleModifySpeed, 0.0f)
    VM_HELPER_FIELD(float, cameraOverallScaleLastDynamic, setCameraOverallScaleLastDynamic, 0.0f)
    VM_HELPER_FIELD(bool, useAlternateParticleTexture, setUseAlternateParticleTexture, false)
    VM_HELPER_FIELD(float, nextFlapSoundTime, setNextFlapSoundTime, 0.0f)
    VM_HELPER_FIELD(float, shredSoundTime, setShredSoundTime, 0.0f)
    VM_HELPER_FIELD(float, breakModifier, setBreakModifier, 0.0f)
    VM_HELPER_FIELD(float, time3Stars, setTime3Stars, 0.0f)
    VM_HELPER_FIELD(float, time2Stars, setTime2Stars, 0.0f)
    VM_HELPER_FIELD(float, time1Stars, setTime1Stars, 0.0f)
    VM_HELPER_FIELD(bool, automaticGearShift, setAutomaticGearShift, false)
    VM_HELPER_FIELD(float, screenPosDestinationX, setScreenPosDestinationX, 0.0f)
    VM_HELPER_FIELD(float, screenPosModifySpeed, setScreenPosModifySpeed, 0.0f)
    VM_HELPER_FIELD(float, screenPosPlayerX, setScreenPosPlayerX, 0.0f)
    VM_HELPER_FIELD(int32_t, vehicleCount, setVehicleCount, 0)

private:
    WeakRef<CCLayer> _gameLayer;
    WeakRef<CCLayer> _menuLayer;
    WeakRef<CCLayer> _fixedParticleLayer;
    Ref<BikeInfo> _bikeInfo;
    // Written by `setGhostType`; `ghostType` answers from the store.
    int32_t _ghostType = 0;
};

#undef VM_HELPER_FIELD
