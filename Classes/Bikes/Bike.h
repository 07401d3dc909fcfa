#pragma once
// The player's motorbike with its jointed rider, and each demo bike of the
// main menu. Bodies, fixtures, joints and sprites come from the bike's
// physics model; the bike takes over the named parts, drives the wheel
// motors from the control state, leans, helps with a set of assists, tests
// for crashes, turns the rider into a ragdoll when it crashes, measures air
// time, flips and wheelies, and plays its sounds and effects.
//
// The definitions are split by concern: Bike.cpp (construction, reset,
// show), BikeControls.cpp (tick, motor, motion, camera), BikeContacts.cpp
// (contacts, crash, the rider's fall), BikeAir.cpp (air time, flips,
// wheelies, air records) and BikeSounds.cpp (sounds and effects).
//
// Units: Box2D metres, metres per second and radians unless a name says
// otherwise; positions handed to the camera and the race-wide state are
// points (8 per metre); ground angles are degrees, positive where the ground
// rises to the right.

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "BikeInfo.h"
#include "CCLayer.h"
#include "CCParticleSystem.h"
#include "CCSprite.h"
#include "ComponentAirInfo.h"
#include "GameEngineAnimatedCharacterComponent.h"
#include "GameEngineAudioStream.h"
#include "GameEnginePhysicJointRef.h"
#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicObjectDelegate.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEnginePhysicWorld.h"
#include "Prefetch.h"
#include "Geometry.h"
#include "Ref.h"
#include "Value.h"

class GameHelper;
class GameEngineAccelerometer;
class GameEngineAnimatedCharacterComponent;
class GameEnginePhysicShapeDefinitionStorage;
class DirtParticleManager;
class PlayerAudio;
class SmokeEmitter;

// A field with its getter `name()` and setter `Setter(v)`.
#define VM_BIKE_STATE(Type, name, Setter, initial)          \
public:                                                     \
    const Type& name() const { return _##name; }            \
    void Setter(const Type& value) { _##name = value; }     \
                                                            \
private:                                                    \
    Type _##name = initial;

// The bike last built is also the delegate of the animated characters'
// parts in physics mode: a part that bumps into something throws dust.
class Bike : public GameEnginePhysicModel,
             public GameEnginePhysicExtendedCollisionDelegate,
             public GameEngineAnimatedCharacterCollisionDelegate {
public:
    // Control states set by the race layer.
    static constexpr int kControlNone = 0;
    static constexpr int kControlIdle = 1;
    static constexpr int kControlAccelerate = 2;
    static constexpr int kControlBrake = 3;
    // Start states.
    static constexpr int kStatePlacing = 0;
    static constexpr int kStateReady = 1;
    static constexpr int kStateRiding = 2;
    // Below this frame y (points) the bike has fallen out of the level.
    static constexpr double kFallOutY = -35;
    // Physic types of the bike's parts.
    static constexpr int kTypeRearWheel = 1;
    static constexpr int kTypeFrontWheel = 2;
    static constexpr int kTypeRider = 4;
    static constexpr int kTypeFrame = 5;
    // Physic types of other bodies with a meaning for the bike.
    static constexpr int kTypeTerrain = 3;
    static constexpr int kTypeGoal = 10;
    static constexpr int kTypePlank = 27;
    static constexpr int kTypeLevelVehicleFrame = 28;
    // Fixture user data that marks a rider fixture.
    static constexpr uintptr_t kRiderFixtureTag = 1000;
    // Air records made at construction.
    static constexpr int kAirInfoCount = 13;
    // "No ground seen yet".
    static constexpr float kNoGroundAngle = -10000.0f;

    // --- construction ------------------------------------------------------
    // A full bike from the bike table entry, in the shared physics world. The
    // position is not applied (the caller uses setPosition). Null, with a log
    // line, when the model cannot be read or lacks a part the bike needs.
    static Ref<Bike> bikeWithDefinition(BikeInfo* definition, const CGPoint& position, CCLayer* parentLayer);
    // Bikes without a model (a plain bike and a replay ghost).
    static Ref<Bike> bike();
    static Ref<Bike> ghost();

    Bike();
    ~Bike() override;

    bool initWithDefinition(BikeInfo* definition, const CGPoint& position, CCLayer* parentLayer);
    bool initAsGhost(bool isGhost);
    // Takes over the model's parts. False, with the model's and the missing
    // part's names in the log, when a required part is absent.
    bool createWithBikeInfo(BikeInfo* definition, const CGPoint& position);
    void setObjectAsBikerBody(GameEnginePhysicObject* object);
    void setAsBikerBody(const std::string& bodyName);

    // The model moves there; all bodies stop.
    void setPosition(const CGPoint& position) override;
    // Degrees, on frame, torso and head.
    void setRotation(float degrees);
    void show(bool visible);
    // Back to the start state (placing).
    void reset();
    void destroy();

    // Replay-ghost hooks; the game's ghosts ride the player's bike itself.
    void setGhostConfiguration(const Value& configuration);
    void createGhost() {}
    void updateGhostAppearance() {}
    void updateCharacterRider(Object*) {}
    void animationEnded(Object*) {}
    void updateAnimationSpeed() {}

    CGPoint getPosition() const;
    float getPositionY() const;
    // Frame speed, m/s.
    float getSpeed() const;
    // Frame velocity components; 0 after a crash.
    float getSpeedX() const;
    float getSpeedY() const;
    // Used by the menu to launch demo bikes.
    void applyLinearVelocity(const CGPoint& velocity);
    void applyAngularVelocity(float angularVelocity);
    CGPoint convertPointsToMeters(const CGPoint& p) const { return CGPoint{p.x * 0.125, p.y * 0.125}; }

    // --- controls, motor and motion ---------------------------------------
    void tick(double dt);
    void postTick(double dt);
    // Lists the cache lines a tick of the bike touches (its parts, bodies,
    // sprites, sounds and smoke), to be asked for at the start of the next
    // tick (see Prefetch.h).
    void collectTickData(Prefetch::LineList& lines) const;
    // which: 1 the rear, 0 the front wheel joint. Revolute and wheel joints
    // only; other kinds and destroyed joints are left alone.
    void enableMotor(int which, bool enable);
    void setMotorTorque(int which, float torque);
    void setMotorSpeed(int which, float speed);
    b2Joint* motorJoint(int which) const { return which == 1 ? _motorRear.get() : _motorFront.get(); }
    void setWheelFriction(float friction);
    float getBrakeWheelFriction() const;
    void resetWheelDamping();

    bool isRearWheelInAir();
    bool isFrontWheelInAir();
    bool hasRearWheelContact() { return !isRearWheelInAir(); }
    bool hasFrontWheelContact() { return !isFrontWheelInAir(); }
    bool hasAnyWheelContact() { return hasRearWheelContact() || hasFrontWheelContact(); }
    bool isInAir() const { return _airTime > 0; }
    bool isDrivingForward() const;
    bool isDrivingForwardExact() const;

    float getCameraScale();
    CGPoint getCameraPosition() const;
    float getCameraDestY() const;

    void updatePermanents();
    void updateToControls();
    void updateMotion();
    void preventWheelie();
    void applyStartHelp();
    void updateRotation();
    void checkAirBrake();
    void checkGroundBreak();
    void checkHillHolder();
    void checkSpringRecoil();
    void updateWheelsAngularDamping();
    void checkSoftenSprings();
    void checkBackDamping();

    // --- contacts, crash and the rider's fall ------------------------------
    void physicObjectCollidesWith(GameEnginePhysicObject* object, GameEnginePhysicObject* other,
                                  b2Contact* contact) override;
    void checkCrash();
    void checkSpeedCrash();
    void checkAfterCrashParts();
    void crash();
    void calculateBodySplitChance();
    void cloneLimbs();
    void switchToPhysics();
    void setBikerFixturesDensity(float density);
    void setBikerFixturesFriction(float friction);
    bool createCrashParticleForBumpingObject(GameEnginePhysicObject* object, GameEnginePhysicObject* other,
                                             b2Contact* contact);
    void animatedCharacterCollision(GameEngineAnimatedCharacterComponent* component, GameEnginePhysicObject* other,
                                    b2Contact* contact) override;
    float getUndergroundAngleDFromFixture(b2Fixture* fixture, bool invertedWinding) const;
    // First contact point in points, or (-1000, -1000) without one.
    CGPoint getPointForContact(b2Contact* contact, bool isSensorInvolved) const;
    bool isOtherPhysicTypeAllowedToCountWheelContact(int type, b2Contact* contact) const;
    bool allowDriveParticlesOnPhysicType(int type) const;
    // Whether contacts with that physic type are ignored altogether.
    static bool isIgnoredPhysicType(int type);
    void createHelmet();

    // --- air time, jumps, flips and wheelies -------------------------------
    void updateAirTime(double dt);
    void updateWheelieState();
    void performedJumpMeters(float meters);
    void performedFlipCount(int count);
    void performedWheelieMeters(float meters);
    void unlockAchievement(const std::string& identifier);
    void createAirInfos();
    void tickAirInfos(double dt);

    // --- sounds and effects (BikeSounds.cpp) --------------------------------
    void initAudio();
    void setEngineIdle(bool force);
    void setEngineRun(bool force);
    void setEngineOff();
    void updateAudio();
    void updateUndergroundSound();
    void checkPlayBump(int physicType);
    void playImpactSound();
    void playBoneSound();
    void playPainSound();
    void playSlideAudio(double dt);
    void updateRocket(double dt);
    void turnOffRocket();
    void resetRocketLoading();
    void checkRemoveRocketParticle(double dt);
    void removeRocketParticle();
    void setRocketFlamePosition();
    void setFutureEffectPosition();
    void updateExhauster(double dt);
    void onGamePause();
    void onGameContinue();

    // --- links and owned objects --------------------------------------------
    CCLayer* lrGame() const { return _lrGame; }
    void setLrGame(CCLayer* layer) { _lrGame = layer; }
    BikeInfo* bikeInfo() const { return _bikeInfo.get(); }
    GameEnginePhysicObject* poBikeFrame() const { return _poBikeFrame.get(); }
    void setPoBikeFrame(GameEnginePhysicObject* po) { _poBikeFrame = po; }
    GameEnginePhysicObject* poWheelRear() const { return _poWheelRear.get(); }
    void setPoWheelRear(GameEnginePhysicObject* po) { _poWheelRear = po; }
    GameEnginePhysicObject* poWheelFront() const { return _poWheelFront.get(); }
    void setPoWheelFront(GameEnginePhysicObject* po) { _poWheelFront = po; }
    GameEnginePhysicObject* poPedalHelper() const { return _poPedalHelper.get(); }
    void setPoPedalHelper(GameEnginePhysicObject* po) { _poPedalHelper = po; }
    GameEnginePhysicObject* poHead() const { return _poHead.get(); }
    void setPoHead(GameEnginePhysicObject* po) { _poHead = po; }
    GameEnginePhysicObject* poHelmet() const { return _poHelmet.get(); }
    void setPoHelmet(GameEnginePhysicObject* po) { _poHelmet = po; }
    const std::vector<Ref<GameEnginePhysicObject>>& bikerBodies() const { return _bikerBodies; }
    const std::vector<Ref<ComponentAirInfo>>& componentAirInfos() const { return _componentAirInfos; }
    b2Body* wheelRear() const { return _wheelRear; }
    b2Body* wheelFront() const { return _wheelFront; }
    SmokeEmitter* smokeEmitter() const { return _smokeEmitter.get(); }
    CCParticleSystem* particleRocket() const { return _particleRocket.get(); }
    CCParticleSystem* particleFutureRear() const { return _particleFutureRear.get(); }
    CCParticleSystem* particleFutureFront() const { return _particleFutureFront.get(); }
    CCSprite* spGhostBody() const { return _spGhostBody.get(); }
    CCSprite* spGhostWheelFront() const { return _spGhostWheelFront.get(); }
    CCSprite* spGhostWheelRear() const { return _spGhostWheelRear.get(); }
    GameEngineAudioStream* sndIdle() const { return _sndIdle.get(); }
    GameEngineAudioStream* sndEngine() const { return _sndEngine.get(); }
    GameEngineAudioStream* sndUnderground() const { return _sndUnderground.get(); }
    GameEngineAudioStream* sndBrake() const { return _sndBrake.get(); }
    GameEngineAudioStream* sndAir() const { return _sndAir.get(); }
    GameEngineAudioStream* sndRocket() const { return _sndRocket.get(); }
    void setSndIdle(GameEngineAudioStream* s) { _sndIdle = s; }
    void setSndEngine(GameEngineAudioStream* s) { _sndEngine = s; }
    void setSndUnderground(GameEngineAudioStream* s) { _sndUnderground = s; }
    void setSndBrake(GameEngineAudioStream* s) { _sndBrake = s; }
    void setSndAir(GameEngineAudioStream* s) { _sndAir = s; }
    void setSndRocket(GameEngineAudioStream* s) { _sndRocket = s; }
    void setBikeInfo(BikeInfo* info) { _bikeInfo = info; }
    void setSmokeEmitter(SmokeEmitter* emitter);
    void setParticleRocket(CCParticleSystem* p) { _particleRocket = p; }
    void setParticleFutureRear(CCParticleSystem* p) { _particleFutureRear = p; }
    void setParticleFutureFront(CCParticleSystem* p) { _particleFutureFront = p; }
    GameEnginePhysicShapeDefinitionStorage* physicShapeDefintionStorage() const {
        return _physicShapeDefintionStorage.get();
    }
    void setPhysicShapeDefintionStorage(GameEnginePhysicShapeDefinitionStorage* s) {
        _physicShapeDefintionStorage = s;
    }

    // --- configuration copied from the bike table -------------------------
    VM_BIKE_STATE(float, emitterAngleDFromCenter, setEmitterAngleDFromCenter, 0.0f)
    VM_BIKE_STATE(float, emitterDistanceFromCenter, setEmitterDistanceFromCenter, 0.0f)
    VM_BIKE_STATE(float, emitterAngleOffsetR, setEmitterAngleOffsetR, 0.0f)
    VM_BIKE_STATE(int32_t, spawnYOffset, setSpawnYOffset, 0)
    VM_BIKE_STATE(float, rocketAngleFromBikeR, setRocketAngleFromBikeR, 0.0f)
    VM_BIKE_STATE(float, minimumCameraScale, setMinimumCameraScale, 0.15f)
    VM_BIKE_STATE(float, demoAccelerationPower, setDemoAccelerationPower, 0.8f)
    // The wheel springs as the model gives them, scaled by the stiffness.
    VM_BIKE_STATE(float, originalSpringFreqFront, setOriginalSpringFreqFront, 0.0f)
    VM_BIKE_STATE(float, originalSpringDampingFront, setOriginalSpringDampingFront, 0.0f)
    VM_BIKE_STATE(float, originalSpringFreqRear, setOriginalSpringFreqRear, 0.0f)
    VM_BIKE_STATE(float, originalSpringDampingRear, setOriginalSpringDampingRear, 0.0f)

    // --- flags and modes ----------------------------------------------------
    VM_BIKE_STATE(std::string, playerName, setPlayerName, "")
    VM_BIKE_STATE(bool, isGhost, setIsGhost, false)
    VM_BIKE_STATE(int32_t, demoType, setDemoType, 0)
    VM_BIKE_STATE(bool, useAccel, setUseAccel, false)
    VM_BIKE_STATE(int32_t, state, setState, 0)
    VM_BIKE_STATE(CGPoint, startPos, setStartPos, CGPointZero)
    VM_BIKE_STATE(float, motionAccelY, setMotionAccelY, 0.0f)

    // --- controls -----------------------------------------------------------
    VM_BIKE_STATE(int32_t, controlState, setControlState, 0)
    VM_BIKE_STATE(int32_t, prevControlState, setPrevControlState, 0)
    VM_BIKE_STATE(bool, changedControlState, setChangedControlState, false)
    VM_BIKE_STATE(bool, leanForeDown, setLeanForeDown, false)
    VM_BIKE_STATE(bool, leanBackDown, setLeanBackDown, false)
    VM_BIKE_STATE(bool, hasAcceleratedOnce, setHasAcceleratedOnce, false)
    VM_BIKE_STATE(float, accelY, setAccelY, 0.0f)
    VM_BIKE_STATE(float, prevY, setPrevY, 0.0f)
    VM_BIKE_STATE(float, angularVelocity, setAngularVelocity, 0.0f)
    VM_BIKE_STATE(float, absoluteSpeed, setAbsoluteSpeed, 0.0f)
    VM_BIKE_STATE(float, prevAbsoluteSpeed, setPrevAbsoluteSpeed, 0.0f)
    VM_BIKE_STATE(float, driveTime, setDriveTime, 0.0f)
    VM_BIKE_STATE(float, undergroundAngleD, setUndergroundAngleD, kNoGroundAngle)
    VM_BIKE_STATE(float, undergroundAngleR, setUndergroundAngleR, 0.0f)
    VM_BIKE_STATE(CGPoint, undergroundAnglePT, setUndergroundAnglePT, CGPointZero)
    VM_BIKE_STATE(float, undergroundAngleDFront, setUndergroundAngleDFront, kNoGroundAngle)
    VM_BIKE_STATE(int32_t, wheelStateRear, setWheelStateRear, 0)
    VM_BIKE_STATE(int32_t, wheelStateFront, setWheelStateFront, 0)
    VM_BIKE_STATE(int32_t, rearWheelContactType, setRearWheelContactType, 0)
    VM_BIKE_STATE(int32_t, frontWheelContactType, setFrontWheelContactType, 0)
    VM_BIKE_STATE(bool, rearWheelFoundStartPosition, setRearWheelFoundStartPosition, false)
    VM_BIKE_STATE(bool, frontWheelFoundStartPosition, setFrontWheelFoundStartPosition, false)
    VM_BIKE_STATE(bool, hadRearWheelContactOnce, setHadRearWheelContactOnce, false)
    VM_BIKE_STATE(bool, hadFrontWheelContactOnce, setHadFrontWheelContactOnce, false)
    VM_BIKE_STATE(float, prevJointTranslationRear, setPrevJointTranslationRear, 0.0f)
    VM_BIKE_STATE(float, prevJointTranslationFront, setPrevJointTranslationFront, 0.0f)
    VM_BIKE_STATE(int32_t, backDampTicksLeftRear, setBackDampTicksLeftRear, 0)
    VM_BIKE_STATE(int32_t, backDampTicksLeftFront, setBackDampTicksLeftFront, 0)
    VM_BIKE_STATE(CGPoint, backDampForceRear, setBackDampForceRear, CGPointZero)
    VM_BIKE_STATE(CGPoint, backDampForceFront, setBackDampForceFront, CGPointZero)
    VM_BIKE_STATE(b2Vec2, vVelocityPreCollision, setVVelocityPreCollision, b2Vec2(0, 0))

    // --- contacts and crash -------------------------------------------------
    VM_BIKE_STATE(bool, isCrashed, setIsCrashed, false)
    VM_BIKE_STATE(bool, crashNextTick, setCrashNextTick, false)
    VM_BIKE_STATE(bool, isHeadCrash, setIsHeadCrash, false)
    VM_BIKE_STATE(bool, splitHead, setSplitHead, false)
    VM_BIKE_STATE(bool, splitHip, setSplitHip, false)
    VM_BIKE_STATE(bool, splitFeet, setSplitFeet, false)
    VM_BIKE_STATE(CGPoint, ptVelocityOnCrash, setPtVelocityOnCrash, CGPointZero)
    VM_BIKE_STATE(CGPoint, impactPoint, setImpactPoint, CGPointZero)
    VM_BIKE_STATE(CGPoint, impactNormal, setImpactNormal, CGPointZero)
    VM_BIKE_STATE(float, impactForce, setImpactForce, 0.0f)
    VM_BIKE_STATE(float, impactUndergroundAngleD, setImpactUndergroundAngleD, 0.0f)
    VM_BIKE_STATE(bool, hasValidDataForImpactParticleEffect, setHasValidDataForImpactParticleEffect, false)
    VM_BIKE_STATE(int32_t, lastRearWheelContactPhysicType, setLastRearWheelContactPhysicType, 0)
    VM_BIKE_STATE(int32_t, lastFrontWheelContactPhysicType, setLastFrontWheelContactPhysicType, 0)
    VM_BIKE_STATE(bool, drivingOnLandscape, setDrivingOnLandscape, false)
    VM_BIKE_STATE(bool, allowCreateDriveParticles, setAllowCreateDriveParticles, false)
    VM_BIKE_STATE(CGPoint, ptWay, setPtWay, CGPointZero)
    VM_BIKE_STATE(CGPoint, lastImpactPointRear, setLastImpactPointRear, CGPointZero)
    VM_BIKE_STATE(CGPoint, lastImpactPointFront, setLastImpactPointFront, CGPointZero)
    VM_BIKE_STATE(float, timeSinceCrash, setTimeSinceCrash, 0.0f)
    VM_BIKE_STATE(float, rearWheelAirTimeAfterCrash, setRearWheelAirTimeAfterCrash, 0.0f)
    VM_BIKE_STATE(float, frontWheelAirTimeAfterCrash, setFrontWheelAirTimeAfterCrash, 0.0f)
    VM_BIKE_STATE(float, airTimeAfterCrashWheelRear, setAirTimeAfterCrashWheelRear, 0.0f)
    VM_BIKE_STATE(float, airTimeAfterCrashWheelFront, setAirTimeAfterCrashWheelFront, 0.0f)
    VM_BIKE_STATE(float, bikeFrameAirTimeAfterCrash, setBikeFrameAirTimeAfterCrash, 0.0f)

    // --- air time, jumps, flips, wheelies -----------------------------------
    VM_BIKE_STATE(float, airTime, setAirTime, 0.0f)
    VM_BIKE_STATE(float, prevAirTime, setPrevAirTime, 0.0f)
    VM_BIKE_STATE(float, airTimeFront, setAirTimeFront, 0.0f)
    VM_BIKE_STATE(float, airTimeBack, setAirTimeBack, 0.0f)
    VM_BIKE_STATE(CGPoint, ptJumpOff, setPtJumpOff, CGPointZero)
    VM_BIKE_STATE(float, jumpOffRotation, setJumpOffRotation, 0.0f)
    VM_BIKE_STATE(int32_t, reportedForwardFlips, setReportedForwardFlips, 0)
    VM_BIKE_STATE(int32_t, reportedBackwardFlips, setReportedBackwardFlips, 0)
    VM_BIKE_STATE(bool, isDoingWheelie, setIsDoingWheelie, false)
    VM_BIKE_STATE(float, wheelieDistance, setWheelieDistance, 0.0f)
    VM_BIKE_STATE(CGPoint, prevRearWheelPosition, setPrevRearWheelPosition, CGPointZero)
    VM_BIKE_STATE(bool, performingAirStunt, setPerformingAirStunt, false)

    // --- sounds and effects -------------------------------------------------
    VM_BIKE_STATE(int32_t, ticksBeforeReCheckSound, setTicksBeforeReCheckSound, 0)
    VM_BIKE_STATE(float, destinationMotorPitch, setDestinationMotorPitch, 1.0f)
    VM_BIKE_STATE(int32_t, currentGear, setCurrentGear, 0)
    VM_BIKE_STATE(float, timeAfterFinish, setTimeAfterFinish, 0.0f)
    VM_BIKE_STATE(float, timeBeforeAllowBumpSound, setTimeBeforeAllowBumpSound, 0.0f)
    VM_BIKE_STATE(float, timeSinceCharacterBoneSound, setTimeSinceCharacterBoneSound, 0.0f)
    VM_BIKE_STATE(float, timeSinceCharacterImpactSound, setTimeSinceCharacterImpactSound, 0.0f)
    VM_BIKE_STATE(float, prevSlideGain, setPrevSlideGain, 0.0f)
    VM_BIKE_STATE(float, gainEngineBeforePause, setGainEngineBeforePause, -1.0f)
    VM_BIKE_STATE(float, gainIdleBeforePause, setGainIdleBeforePause, -1.0f)
    VM_BIKE_STATE(float, gainBrakeBeforePause, setGainBrakeBeforePause, -1.0f)
    VM_BIKE_STATE(float, gainUndergroundBeforePause, setGainUndergroundBeforePause, -1.0f)
    VM_BIKE_STATE(float, gainRocketBeforePause, setGainRocketBeforePause, -1.0f)
    VM_BIKE_STATE(float, gainAirBeforePause, setGainAirBeforePause, -1.0f)
    VM_BIKE_STATE(int32_t, rocketState, setRocketState, 0)
    VM_BIKE_STATE(float, rocketLoadingTime, setRocketLoadingTime, 0.0f)
    VM_BIKE_STATE(float, timeBeforeAllowRocketLoad, setTimeBeforeAllowRocketLoad, 0.0f)
    VM_BIKE_STATE(float, rocketPower, setRocketPower, 0.0f)
    VM_BIKE_STATE(bool, isRocketLoadSoundActive, setIsRocketLoadSoundActive, false)
    VM_BIKE_STATE(bool, isRocketParticleAdded, setIsRocketParticleAdded, false)
    VM_BIKE_STATE(float, timeUntilRemoveRocket, setTimeUntilRemoveRocket, 0.0f)

public:
    // The singletons the bike works with (not owned).
    GameHelper* gh() const { return _gh; }
    GameEngineAccelerometer* accelerometer() const { return _accelerometer; }
    DirtParticleManager* dirtParticleManager() const { return _dirtParticleManager; }
    PlayerAudio* audio() const { return _audio; }

private:
    // The model's body or joint of that name, logging model and name when a
    // required one is missing.
    GameEnginePhysicObject* requiredBody(const std::string& name, bool& ok) const;
    b2Joint* requiredJoint(const std::string& name, bool& ok) const;
    // Whether a wheel is in the air this tick (cached per riding tick).
    bool wheelInAir(GameEnginePhysicObject* wheel, int32_t& cache);
    // Spring values of a wheel joint, and writing them.
    static bool readSpring(b2Joint* joint, float& frequencyHz, float& dampingRatio);
    void writeSpring(int which, float frequencyHz, float dampingRatio);
    // A revolute joint between two bodies at a world anchor (points), limits
    // in radians, reference angle as given.
    b2Joint* createLimbJoint(GameEnginePhysicObject* a, GameEnginePhysicObject* b, const b2Vec2& anchor,
                             float lower, float upper, float referenceAngle);
    // Whether the race's bike never breaks (the bike's own table entry when
    // the race has none).
    bool isNeverBreak() const;
    void handleWheelContact(bool rear, GameEnginePhysicObject* own, GameEnginePhysicObject* other,
                            b2Fixture* ownFixture, b2Fixture* otherFixture, b2Contact* contact);
    // Dust where the object hits the other; only on screen when asked.
    bool createCrashDust(GameEnginePhysicObject* object, GameEnginePhysicObject* other, b2Contact* contact,
                         bool onScreenOnly);

    CCLayer* _lrGame = nullptr;
    Ref<BikeInfo> _bikeInfo;
    GameHelper* _gh = nullptr;
    GameEngineAccelerometer* _accelerometer = nullptr;
    DirtParticleManager* _dirtParticleManager = nullptr;
    PlayerAudio* _audio = nullptr;
    Ref<GameEnginePhysicShapeDefinitionStorage> _physicShapeDefintionStorage;

    Ref<GameEnginePhysicObject> _poBikeFrame;
    Ref<GameEnginePhysicObject> _poWheelRear;
    Ref<GameEnginePhysicObject> _poWheelFront;
    Ref<GameEnginePhysicObject> _poPedalHelper;
    Ref<GameEnginePhysicObject> _poHead;
    Ref<GameEnginePhysicObject> _poHelmet;
    std::vector<Ref<GameEnginePhysicObject>> _bikerBodies;
    std::vector<Ref<ComponentAirInfo>> _componentAirInfos;
    // The wheel joints; read null once the crash destroyed them.
    GameEnginePhysicJointRef _motorRear;
    GameEnginePhysicJointRef _motorFront;
    // The model's wrappers of the wheel joints, whose springs the bike sets.
    Ref<GameEnginePhysicModelJoint> _modelJointRear;
    Ref<GameEnginePhysicModelJoint> _modelJointFront;
    b2Body* _wheelRear = nullptr;
    b2Body* _wheelFront = nullptr;

    Ref<SmokeEmitter> _smokeEmitter;
    Ref<CCParticleSystem> _particleRocket;
    Ref<CCParticleSystem> _particleFutureRear;
    Ref<CCParticleSystem> _particleFutureFront;
    Ref<CCSprite> _spGhostBody;
    Ref<CCSprite> _spGhostWheelFront;
    Ref<CCSprite> _spGhostWheelRear;
    Ref<GameEngineAudioStream> _sndIdle;
    Ref<GameEngineAudioStream> _sndEngine;
    Ref<GameEngineAudioStream> _sndUnderground;
    Ref<GameEngineAudioStream> _sndBrake;
    Ref<GameEngineAudioStream> _sndAir;
    Ref<GameEngineAudioStream> _sndRocket;
};

#undef VM_BIKE_STATE
