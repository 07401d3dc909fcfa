/*
 * Holds a scenery body static until a trigger or a contact arms it, then turns it dynamic after a
 * countdown. Contact callbacks and triggeredBy only set flags. tick does the work in order: the
 * deferred group change, the static-to-dynamic countdown, the fade after bike contact and finally
 * releasing the body. onCreate resets all run state, so a removed and recreated node starts
 * static, opaque and untriggered again. position() and allowedToRemove() read the body while it
 * exists.
 */
#include "DynamicEx.h"

#include <algorithm>
#include <cmath>

#include "GameEngineAudio.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicObject.h"
#include "GameHelper.h"
#include "LevelObjectZone.h"
#include "Log.h"
#include "SceneryKeys.h"

Ref<GameEngineLandscapeNode> DynamicEx::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<DynamicEx>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

bool DynamicEx::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    // Defaults are set first; values the base init reads from the dict replace them.
    _collisionType = 0;
    _dynamicOnBikeContact = 0;
    _dynamicOnAnyContact = 0;
    _dieOnContact = 0;
    _minPlayerDistanceToRemove = 750;
    _fadeOutDelayAfterBikeContact = 100000;
    _fadeOutTime = 1.5f;
    _dynamicToStaticDelay = 0.05f;
    _soundOnDynamicSwitch.clear();
    _angularVelocityOnDynamicSwitch = 0;
    _forceXOnSwitch = _forceYOnSwitch = 0;
    _collideWithLandscape = 1;
    _linearDamping = 0;
    _collideWithOtherDynamicEx = 1;
    if (!GameEngineLandscapeSprite::initWithDict(dict, landscape)) return false;
    _gh = GameHelper::Instance();
    // Taken after the base init has set _position; position() falls back to it once the body is
    // gone.
    _initPos = _position;
    // Density is raised to at least kMinimumDensity, e.g. 0.1 becomes 0.5.
    _density = std::max(_density, kMinimumDensity);
    if (!_soundOnDynamicSwitch.empty()) GameEngineAudio::Instance()->preloadEffect(_soundOnDynamicSwitch);
    return true;
}

const LandscapeParameterTable& DynamicEx::dynamicExParameters() {
    using T = DynamicEx;
    using P = LandscapeParameterType;
    using Table = LandscapeParameterTable;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeSprite::spriteParameters(),
        {
            {"collisionType", P::Integer,
             Table::setter<T>([](T& n, const Value& v) { n._collisionType = SceneryKeys::integer(v); })},
            {"dynamicOnBikeContact", P::Integer,
             Table::setter<T>([](T& n, const Value& v) { n._dynamicOnBikeContact = SceneryKeys::integer(v); })},
            {"dynamicOnAnyContact", P::Integer,
             Table::setter<T>([](T& n, const Value& v) { n._dynamicOnAnyContact = SceneryKeys::integer(v); })},
            {"dieOnContact", P::Integer,
             Table::setter<T>([](T& n, const Value& v) { n._dieOnContact = SceneryKeys::integer(v); })},
            {"minPlayerDistanceToRemove", P::Integer,
             Table::setter<T>([](T& n, const Value& v) { n._minPlayerDistanceToRemove = SceneryKeys::integer(v); })},
            {"fadeOutDelayAfterBikeContact", P::Float, Table::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "DynamicEx", "fadeOutDelayAfterBikeContact", n._fadeOutDelayAfterBikeContact);
             })},
            {"fadeOutTime", P::Float, Table::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "DynamicEx", "fadeOutTime", n._fadeOutTime);
             })},
            {"dynamicToStaticDelay", P::Float, Table::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "DynamicEx", "dynamicToStaticDelay", n._dynamicToStaticDelay);
             })},
            {"soundOnDynamicSwitch", P::String,
             Table::setter<T>([](T& n, const Value& v) { n._soundOnDynamicSwitch = v.asString(); })},
            {"angularVelocityOnDynamicSwitch", P::Float, Table::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "DynamicEx", "angularVelocityOnDynamicSwitch",
                                          n._angularVelocityOnDynamicSwitch);
             })},
            {"forceXOnSwitch", P::Float, Table::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "DynamicEx", "forceXOnSwitch", n._forceXOnSwitch);
             })},
            {"forceYOnSwitch", P::Float, Table::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "DynamicEx", "forceYOnSwitch", n._forceYOnSwitch);
             })},
            {"collideWithLandscape", P::Integer,
             Table::setter<T>([](T& n, const Value& v) { n._collideWithLandscape = SceneryKeys::integer(v); })},
            {"linearDamping", P::Float, Table::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "DynamicEx", "linearDamping", n._linearDamping);
             })},
            {"collideWithOtherDynamicEx", P::Integer,
             Table::setter<T>([](T& n, const Value& v) { n._collideWithOtherDynamicEx = SceneryKeys::integer(v); })},
        });
    return table;
}

void DynamicEx::onCreate() {
    GameEngineLandscapeSprite::onCreate();
    _isTriggered = false;
    _triggerNextTick = false;
    _hasContactedOnce = false;
    _switchOffPending = false;
    _switchedNoCollisionWithBike = false;
    _isFading = false;
    _timeAfterContact = 0;
    if (_physicObject && _physicObject->sprite()) _physicObject->sprite()->setOpacity(255);
    _fadeOpacity = 255;
    // The countdown restarts from `dynamicToStaticDelay` on every activation.
    _timeBeforeStaticToDynamicSwitch = _dynamicToStaticDelay;
    _countDownStaticToDynamic = false;
    if (!_physicObject) return;
    // A rider part hitting it is no crash; or it never meets the bike.
    if (_collisionType == 4) _physicObject->setUserData2(1);
    if (_collisionType == 1) switchOffCollisionWithBike();
    if (_dieOnContact != 0) _physicObject->setUserData4(true);
    // With both flags zero only the terrain group is set, because the landscape check comes first.
    if (_collideWithLandscape == 0)
        _physicObject->setGroupIndex(kGroupTerrain);
    else if (_collideWithOtherDynamicEx == 0)
        _physicObject->setGroupIndex(kGroupOtherDynamicEx);
    // Damping is applied only when positive, so zero or negative values leave the body's own
    // damping in place.
    if (_linearDamping > 0 && _physicObject->body()) _physicObject->body()->SetLinearDamping(_linearDamping);
}

void DynamicEx::switchOffCollisionWithBike() {
    // Guarded so that repeated calls, from onCreate and from a deferred contact switch, change the
    // group once.
    if (_switchedNoCollisionWithBike || !_physicObject) return;
    _physicObject->setGroupIndex(kGroupBike);
    _switchedNoCollisionWithBike = true;
}

void DynamicEx::removeSpriteFromPhysicObject() {
    if (!_physicObject) return;
    _physicObject->setEnableSpriteUpdate(false);
    _physicObject->setSprite(nullptr);
}

void DynamicEx::triggeredBy(Trigger*) {
    // Once the body has dropped, later triggers are ignored.
    if (!_isTriggered) _triggerNextTick = true;
}

void DynamicEx::collisionWith(GameEnginePhysicObject* other, b2Contact*) {
    // After a first bike contact that counted (types 2 and 3), every later contact is ignored,
    // including non-bike ones. Types 0, 1 and 4 never set _hasContactedOnce, so they never fade.
    if (_hasContactedOnce) return;
    const bool bikePart = LevelObjectZone::isBikePart(other);
    if (_dynamicOnAnyContact != 0) _triggerNextTick = true;
    if (!bikePart) return;
    if (_dynamicOnBikeContact != 0) _triggerNextTick = true;
    // Type 3 only starts the fade clock. Type 2 also asks tick to stop bike collisions, because
    // the group is not changed inside the contact callback.
    if (_collisionType == 3) {
        _hasContactedOnce = true;
    } else if (_collisionType == 2) {
        _hasContactedOnce = true;
        _switchOffPending = true;
    }
}

void DynamicEx::switchToDynamic() {
    VMLog("DynamicEx: \"%s\" drops", _name.c_str());
    // Callers must ensure a body exists; tick calls this only when it has one.
    b2Body* body = _physicObject->body();
    body->SetType(b2_dynamicBody);
    body->SetAwake(true);
    if (_angularVelocityOnDynamicSwitch != 0) _physicObject->setAngularVelocity(_angularVelocityOnDynamicSwitch);
    if (_forceXOnSwitch != 0 || _forceYOnSwitch != 0) _physicObject->applyForce(CGPoint{_forceXOnSwitch, _forceYOnSwitch});
    if (!_soundOnDynamicSwitch.empty()) {
        // The pitch lies near 1, e.g. a roll of 100 gives 1.0 and 95 gives 0.95.
        const float pitch = float(GameEngineMath::Instance()->getRandomFrom(95, 105)) * 0.01f;
        GameEngineAudio::Instance()->playEffectPitch(_soundOnDynamicSwitch, pitch);
    }
    // Clearing the request stops tick from restarting the countdown, and _isTriggered blocks new
    // triggers.
    _triggerNextTick = false;
    _isTriggered = true;
    // From now on the body moves and turns the image.
    if (_sprite) {
        _physicObject->setSprite(_sprite.get());
        _physicObject->setEnableSpriteUpdate(true);
    }
    _countDownStaticToDynamic = false;
}

void DynamicEx::tick(double dt) {
    if (!_physicObject) return;
    // The fade clock runs only after a bike contact that counted.
    if (_hasContactedOnce) _timeAfterContact += float(dt);
    if (_switchOffPending) {
        switchOffCollisionWithBike();
        _switchOffPending = false;
    }
    b2Body* body = _physicObject->body();
    // The countdown starts only while the body is still static; a body already dynamic needs no
    // switch.
    if (_triggerNextTick && body && body->GetType() == b2_staticBody) _countDownStaticToDynamic = true;
    if (_countDownStaticToDynamic) {
        _timeBeforeStaticToDynamicSwitch -= float(dt);
        // With the default 0.05 s and 1/60 s ticks, the switch happens on the third tick of
        // counting.
        if (_timeBeforeStaticToDynamicSwitch <= 0) {
            if (body)
                switchToDynamic();
            else
                _countDownStaticToDynamic = false;
        }
    }
    if (_hasContactedOnce && !_isFading && _timeAfterContact > _fadeOutDelayAfterBikeContact) {
        _isFading = true;
        // A fade of no length (or a nonsense one) is over in one tick.
        _fadeStep = _fadeOutTime > 0 && std::isfinite(_fadeOutTime) ? 255.0f / _fadeOutTime / 60.0f : 256.0f;
        if (!std::isfinite(_fadeStep) || _fadeStep > 256.0f) _fadeStep = 256.0f;
    }
    if (_isFading) {
        _fadeOpacity -= _fadeStep;
        if (_fadeOpacity <= 0) {
            _fadeOpacity = 0;
            // The body goes; the image stays where it is at its last opacity.
            removeSpriteFromPhysicObject();
            // With no physic object, every later tick returns at the top and position() reports
            // _initPos.
            _physicObject = nullptr;
            return;
        }
        // The float opacity is clamped before it is narrowed to a byte.
        if (CCSprite* s = _physicObject->sprite()) s->setOpacity(uint8_t(std::clamp(int(_fadeOpacity), 0, 255)));
    }
    // The base tick runs only while a body exists.
    if (body) GameEngineLandscapeSprite::tick(dt);
}

CGPoint DynamicEx::position() const {
    if (_physicObject && _physicObject->hasBody()) return _physicObject->getPos();
    return _initPos;
}

bool DynamicEx::allowedToRemove() {
    // Measured from the body; once the body is gone, from (0, 0).
    const CGPoint at = _physicObject ? _physicObject->getPos() : CGPointZero;
    const CGPoint player = _gh->playerPosition();
    const double dx = at.x - player.x, dy = at.y - player.y;
    // A plain distance check: a body at (1000, 0) with the player at (200, 0) is 800 away, which
    // beats the default 750, so it may be removed.
    return std::sqrt(dx * dx + dy * dy) > double(_minPlayerDistanceToRemove);
}

void DynamicEx::onRemove() {
    // The sprite is detached from the physic object before the base removal, so the body no longer
    // drives the image.
    removeSpriteFromPhysicObject();
    GameEngineLandscapeSprite::onRemove();
}
