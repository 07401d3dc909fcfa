#pragma once
// A piece of scenery with a body that hangs in place until a trigger names
// it or something touches it, then drops as a dynamic body after
// `dynamicToStaticDelay` seconds: it may push a force and a spin into itself
// as it starts, play a sound, stop colliding with the bike, fade out a while
// after the bike's first contact (the body goes at the end of the fade),
// crash the bike on contact or let the rider hit it unharmed.
//
// Contacts only set flags; body type, groups, force, spin and the body's
// release happen in `tick`.

#include <string>

#include "GameEngineLandscapeSprite.h"
#include "TriggerTarget.h"

class GameHelper;

class DynamicEx : public GameEngineLandscapeSprite, public TriggerTarget {
public:
    // Collision groups: the terrain's, the one shared with the bike's loose
    // parts, and the one of objects that pass through each other.
    static constexpr int kGroupTerrain = -7;
    static constexpr int kGroupBike = -2;
    static constexpr int kGroupOtherDynamicEx = -4;
    static constexpr float kMinimumDensity = 0.5f;

    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& dynamicExParameters();
    const LandscapeParameterTable& parameters() const override { return dynamicExParameters(); }

    void onCreate() override;
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;
    void tick(double dt) override;
    bool allowedToRemove() override;
    void onRemove() override;
    void triggeredBy(Trigger* trigger) override;

    // The body's position while the physic object exists, else the level
    // position.
    CGPoint position() const override;
    void switchOffCollisionWithBike();
    void removeSpriteFromPhysicObject();

    int32_t collisionType() const { return _collisionType; }
    int32_t dynamicOnBikeContact() const { return _dynamicOnBikeContact; }
    int32_t dynamicOnAnyContact() const { return _dynamicOnAnyContact; }
    int32_t dieOnContact() const { return _dieOnContact; }
    int32_t minPlayerDistanceToRemove() const { return _minPlayerDistanceToRemove; }
    float fadeOutDelayAfterBikeContact() const { return _fadeOutDelayAfterBikeContact; }
    float fadeOutTime() const { return _fadeOutTime; }
    float dynamicToStaticDelay() const { return _dynamicToStaticDelay; }
    const std::string& soundOnDynamicSwitch() const { return _soundOnDynamicSwitch; }
    void setSoundOnDynamicSwitch(const std::string& s) { _soundOnDynamicSwitch = s; }
    float angularVelocityOnDynamicSwitch() const { return _angularVelocityOnDynamicSwitch; }
    float forceXOnSwitch() const { return _forceXOnSwitch; }
    float forceYOnSwitch() const { return _forceYOnSwitch; }
    int32_t collideWithLandscape() const { return _collideWithLandscape; }
    float linearDamping() const { return _linearDamping; }
    int32_t collideWithOtherDynamicEx() const { return _collideWithOtherDynamicEx; }

    bool hasContactedOnce() const { return _hasContactedOnce; }
    bool switchOffPending() const { return _switchOffPending; }
    bool switchedNoCollisionWithBike() const { return _switchedNoCollisionWithBike; }
    bool isTriggered() const { return _isTriggered; }
    bool triggerNextTick() const { return _triggerNextTick; }
    bool countDownStaticToDynamic() const { return _countDownStaticToDynamic; }
    bool isFading() const { return _isFading; }
    float timeAfterContact() const { return _timeAfterContact; }
    float timeBeforeStaticToDynamicSwitch() const { return _timeBeforeStaticToDynamicSwitch; }
    float fadeOpacity() const { return _fadeOpacity; }
    float fadeStep() const { return _fadeStep; }
    CGPoint initPos() const { return _initPos; }

private:
    void switchToDynamic();

    int32_t _collisionType = 0;
    int32_t _dynamicOnBikeContact = 0;
    int32_t _dynamicOnAnyContact = 0;
    int32_t _dieOnContact = 0;
    int32_t _minPlayerDistanceToRemove = 750;
    float _fadeOutDelayAfterBikeContact = 100000;
    float _fadeOutTime = 1.5f;
    float _dynamicToStaticDelay = 0.05f;
    std::string _soundOnDynamicSwitch;
    float _angularVelocityOnDynamicSwitch = 0;
    float _forceXOnSwitch = 0, _forceYOnSwitch = 0;
    int32_t _collideWithLandscape = 1;
    float _linearDamping = 0;
    int32_t _collideWithOtherDynamicEx = 1;

    GameHelper* _gh = nullptr;
    bool _hasContactedOnce = false;
    bool _switchOffPending = false;
    bool _switchedNoCollisionWithBike = false;
    bool _isTriggered = false;
    bool _triggerNextTick = false;
    bool _countDownStaticToDynamic = false;
    bool _isFading = false;
    float _timeAfterContact = 0;
    float _timeBeforeStaticToDynamicSwitch = 0;
    float _fadeOpacity = 255;
    float _fadeStep = 0;
    CGPoint _initPos{0, 0};
};
