// Bike controls, motor and motion: the tick, the wheel motors and brakes,
// leaning, the assists (start help, hill holder, air brake, speed limits,
// spring softening and recoil) and the camera targets.

#include <cmath>

#include "Bike.h"
#include "DirtParticleManager.h"
#include "PlayerAudio.h"
#include "SmokeEmitter.h"
#include "GameEngineAccelerometer.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineMath.h"
#include "GameHelper.h"
#include "CDSoundEngine.h"
#include "Prefetch.h"

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

GameEngineMath* math() { return GameEngineMath::Instance(); }
// map and cmap forward to the engine math singleton with one argument order: the value, its source
// range, then its target range. cmap is the clamped form, so results past either end of the source
// range stay at the target's end value.
float map(float v, float a, float b, float x, float y) { return math()->scaleValueWithSource(v, a, b, x, y); }
float cmap(float v, float a, float b, float x, float y) { return math()->scaleValueWithSourceClamped(v, a, b, x, y); }

// Both damping helpers do nothing when the object or its physics body is missing, so callers can
// pass the wheels and frame without checking them first.
void setLinearDamping(GameEnginePhysicObject* po, float damping) {
    if (po && po->body()) po->body()->SetLinearDamping(damping);
}

void setAngularDamping(GameEnginePhysicObject* po, float damping) {
    if (po && po->body()) po->body()->SetAngularDamping(damping);
}

// A missing object or body reads as zero spin. isDrivingForward tests for a value not above zero,
// so it treats such a wheel as driving forward.
float angularVelocityOf(GameEnginePhysicObject* po) { return po && po->body() ? po->body()->GetAngularVelocity() : 0.0f; }

// The frame's velocity rescaled to a new length.
void rescaleVelocity(GameEnginePhysicObject* po, float length) {
    if (!po || !po->body()) return;
    b2Vec2 v = po->body()->GetLinearVelocity();
    const float l = v.Length();
    // Only the magnitude changes and the direction is kept. A frame at rest (zero length) or a
    // non-finite target leaves the velocity as it is, which also avoids dividing by zero.
    if (l <= 0 || !std::isfinite(length)) return;
    v *= length / l;
    po->body()->SetLinearVelocity(v);
}
}  // namespace

// --- the tick --------------------------------------------------------------

VM_TICK_CODE void Bike::collectTickData(Prefetch::LineList& lines) const {
    // Adds to the Prefetch line list the memory the tick reads: the bike, the game helper, each
    // physics part with its body and its sprite's move lines, the rider bodies, every audio stream
    // with its source, and the smoke emitter.
    lines.addObject(this);
    lines.addObject(_gh);
    auto part = [&lines](const GameEnginePhysicObject* po) {
        if (!po) return;
        lines.addObject(po);
        lines.addObject(po->body());
        // The body's pose reaches the sprite's geometry.
        if (po->sprite()) po->sprite()->listMoveLines(lines, false);
    };
    for (const GameEnginePhysicObject* po : {_poBikeFrame.get(), _poWheelRear.get(), _poWheelFront.get(),
                                             _poPedalHelper.get(), _poHead.get(), _poHelmet.get()})
        part(po);
    // The rider body array's own storage is added as one block, then each element's object through
    // the same lambda as the fixed parts.
    lines.add(_bikerBodies.data(), _bikerBodies.size() * sizeof(_bikerBodies[0]));
    for (const Ref<GameEnginePhysicObject>& po : _bikerBodies) part(po.get());
    for (const GameEngineAudioStream* s : {_sndIdle.get(), _sndEngine.get(), _sndUnderground.get(), _sndBrake.get(),
                                           _sndAir.get(), _sndRocket.get()}) {
        if (!s) continue;
        lines.addObject(s);
        lines.addObject(s->sndSource());
    }
    if (_smokeEmitter) _smokeEmitter->collectTickData(lines);
}

// A ghost bike skips the whole tick, including the audio update at the end. The state moves from
// placing to ready to riding. Placing waits until both wheels have found their start positions.
// Ready waits for the first accelerate input. Riding runs the full per-frame sequence.
VM_TICK_CODE void Bike::tick(double dt) {
    if (_isGhost) return;
    // This countdown runs in every state, placing included, and may go below zero.
    _timeBeforeAllowBumpSound -= static_cast<float>(dt);

    if (_state == kStatePlacing) {
        // Damping is zeroed on every placing tick so the parts can drop freely until the wheels
        // find their start.
        setLinearDamping(_poWheelRear, 0);
        setLinearDamping(_poWheelFront, 0);
        setLinearDamping(_poBikeFrame, 0);
        updatePermanents();
        _gh->setPlayerPosition(getPosition());
        // A bike that finds no ground under its start (a level without
        // terrain there, or no level at all) never becomes ready: the fall
        // check runs while placing too, so the run still ends.
        if (getPositionY() < kFallOutY) checkCrash();
        if (_rearWheelFoundStartPosition && _frontWheelFoundStartPosition) {
            // With both wheels settled, a frame damping of 10000 holds the bike. The ready branch
            // also zeroes the velocities each tick.
            setLinearDamping(_poBikeFrame, 10000);
            _state = kStateReady;
        }
    } else if (_state == kStateReady) {
        updatePermanents();
        updateWheelieState();
        // Zeroing these velocities every ready tick keeps the bike still until the player
        // accelerates.
        for (GameEnginePhysicObject* po : {_poWheelFront.get(), _poWheelRear.get(), _poBikeFrame.get()})
            if (po) po->setLinearVelocity(CGPointZero);
        // Only accelerate leaves the ready state. Damping returns to zero first, so the motor can
        // move the bike on the first riding tick.
        if (_controlState == kControlAccelerate) {
            setLinearDamping(_poWheelRear, 0);
            setLinearDamping(_poWheelFront, 0);
            setLinearDamping(_poBikeFrame, 0);
            _state = kStateRiding;
        }
        _gh->setPlayerPosition(getPosition());
    } else if (_state == kStateRiding) {
        // Setting both wheel states to zero empties the per-tick air cache in wheelInAir, so the
        // first air query of this tick asks the physics again.
        _wheelStateRear = 0;
        _wheelStateFront = 0;
        _driveTime += static_cast<float>(dt);
        checkCrash();
        // This must run before updateToControls and the assists, since they read _absoluteSpeed,
        // _prevAbsoluteSpeed and _changedControlState set here.
        updatePermanents();
        updateAirTime(dt);
        updateToControls();
        updateMotion();
        preventWheelie();
        applyStartHelp();
        updateRotation();
        checkAirBrake();
        checkGroundBreak();
        checkHillHolder();
        updateWheelieState();
        updateUndergroundSound();
        _gh->setPlayerPosition(getPosition());
        // Saved only after every control-dependent step, so a change of input stays visible for
        // the whole tick and the next updatePermanents compares against this tick.
        _prevControlState = _controlState;
        // The request is cleared only when the sound plays. At the goal the flag stays set and no
        // sound plays.
        if (_gh->requestPainSound() && _gh->deathReason() != GameHelper::kDeathGoal) {
            if (_audio) _audio->playBoneSound(_demoType != 0);
            _gh->setRequestPainSound(false);
        }
        if (_gh->deathReason() == GameHelper::kDeathGoal) _timeAfterFinish += static_cast<float>(dt);
        checkSpringRecoil();
        updateWheelsAngularDamping();
        checkSoftenSprings();
        checkBackDamping();
        checkAfterCrashParts();
        checkSpeedCrash();
        updateRocket(dt);
        // These timers and the air infos advance only after a crash, while the bike is still in
        // the riding state.
        if (_isCrashed) {
            _timeSinceCrash += static_cast<float>(dt);
            _rearWheelAirTimeAfterCrash += static_cast<float>(dt);
            _frontWheelAirTimeAfterCrash += static_cast<float>(dt);
            tickAirInfos(dt);
            playSlideAudio(dt);
        }
    }
    updateAudio();
}

VM_TICK_CODE void Bike::updatePermanents() {
    // The last speed is kept before the new one is read, so the speed-growth caps compare
    // consecutive ticks. A wheel found in the air also loses its contact type.
    _prevAbsoluteSpeed = _absoluteSpeed;
    _changedControlState = _prevControlState != _controlState;
    _absoluteSpeed = getSpeed();
    _gh->setPlayerAbsoluteSpeed(_absoluteSpeed);
    if (isRearWheelInAir()) _rearWheelContactType = 0;
    if (isFrontWheelInAir()) _frontWheelContactType = 0;
    if (_poBikeFrame) _vVelocityPreCollision = _poBikeFrame->getVelocity();
}

// --- wheel motors ----------------------------------------------------------

void Bike::enableMotor(int which, bool enable) {
    // Only wheel and revolute joints are handled. A missing joint or any other joint type is
    // ignored without error.
    b2Joint* j = motorJoint(which);
    if (!j) return;
    if (j->GetType() == e_wheelJoint) static_cast<b2WheelJoint*>(j)->EnableMotor(enable);
    else if (j->GetType() == e_revoluteJoint) static_cast<b2RevoluteJoint*>(j)->EnableMotor(enable);
}

void Bike::setMotorTorque(int which, float torque) {
    b2Joint* j = motorJoint(which);
    // Non-finite torques are dropped instead of being passed to the joint; setMotorSpeed does the
    // same with speeds.
    if (!j || !std::isfinite(torque)) return;
    if (j->GetType() == e_wheelJoint) static_cast<b2WheelJoint*>(j)->SetMaxMotorTorque(torque);
    else if (j->GetType() == e_revoluteJoint) static_cast<b2RevoluteJoint*>(j)->SetMaxMotorTorque(torque);
}

void Bike::setMotorSpeed(int which, float speed) {
    b2Joint* j = motorJoint(which);
    if (!j || !std::isfinite(speed)) return;
    if (j->GetType() == e_wheelJoint) static_cast<b2WheelJoint*>(j)->SetMotorSpeed(speed);
    else if (j->GetType() == e_revoluteJoint) static_cast<b2RevoluteJoint*>(j)->SetMotorSpeed(speed);
}

void Bike::setWheelFriction(float friction) {
    if (_poWheelRear) _poWheelRear->setFriction(friction);
    if (_poWheelFront) _poWheelFront->setFriction(friction);
}

float Bike::getBrakeWheelFriction() const {
    // Below speed 15 the friction rises as the bike slows, up to 10 at standstill. From 15 upward
    // it is 1.
    if (_absoluteSpeed < 15) return cmap(_absoluteSpeed, 0, 15, 10, 1);
    return 1;
}

void Bike::resetWheelDamping() {
    setLinearDamping(_poWheelRear, 0);
    setLinearDamping(_poWheelFront, 0);
}

// --- wheel queries -----------------------------------------------------------

VM_TICK_CODE bool Bike::wheelInAir(GameEnginePhysicObject* wheel, int32_t& cache) {
    // A bike without a model has no wheel to lift off.
    if (cache == 0) cache = !wheel || wheel->hasContact(false) ? 1 : 2;
    // The cache holds 0 for unknown, 1 for contact and 2 for in the air; a missing wheel counts as
    // contact. Only the riding branch of tick resets it to 0, so in placing and ready the first
    // answer is kept.
    return cache == 2;
}

VM_TICK_CODE bool Bike::isRearWheelInAir() { return wheelInAir(_poWheelRear, _wheelStateRear); }

VM_TICK_CODE bool Bike::isFrontWheelInAir() { return wheelInAir(_poWheelFront, _wheelStateFront); }

// A rear spin of zero or below counts as forward. That sign matches the accelerate branch, which
// drives motor 1 at the negated motor speed.
bool Bike::isDrivingForward() const { return angularVelocityOf(_poWheelRear) <= 0; }

VM_TICK_CODE bool Bike::isDrivingForwardExact() const {
    // While braking, the front wheel's spin decides the direction; otherwise the rear wheel's
    // does.
    if (_controlState == kControlBrake) return angularVelocityOf(_poWheelFront) <= 0;
    return angularVelocityOf(_poWheelRear) <= 0;
}

// --- controls ----------------------------------------------------------------

VM_TICK_CODE void Bike::updateToControls() {
    if (_isCrashed || !_bikeInfo) return;
    const BikeInfo& info = *_bikeInfo;
    const float speed = _absoluteSpeed;
    // Any change of input other than into brake clears the brake's wheel damping.
    if (_changedControlState && _controlState != kControlBrake) resetWheelDamping();
    const bool rearInAir = isRearWheelInAir();
    const bool frontInAir = isFrontWheelInAir();
    // A wheel in the air gets no linear damping, so the brake damping below only acts on grounded
    // wheels.
    if (rearInAir) setLinearDamping(_poWheelRear, 0);
    if (frontInAir) setLinearDamping(_poWheelFront, 0);

    // The brake sound starts and stops only on a change of input. Its gain follows speed up to
    // 0.55 at 120, and it is silent while the rear wheel is airborne.
    if (_changedControlState && _sndBrake) {
        if (_controlState == kControlBrake) _sndBrake->play();
        else _sndBrake->stop();
    }
    if (_sndBrake && _sndBrake->isPlaying()) _sndBrake->setGain(rearInAir ? 0.0f : cmap(speed, 0, 120, 0, 0.55f));

    if (_controlState == kControlAccelerate) {
        enableMotor(1, true);
        setMotorSpeed(1, -info.motorSpeed());
        float torque = info.maxTorque();
        // Torque stays at maxTorque up to speedToStartTorqueReduction, then falls to zero at
        // speedWithNoTorque and stays there above it.
        if (speed > info.speedToStartTorqueReduction())
            torque = cmap(speed, info.speedToStartTorqueReduction(), info.speedWithNoTorque(), info.maxTorque(), 0);
        setMotorTorque(1, torque);
        _hasAcceleratedOnce = true;
        setWheelFriction(info.wheelFriction());
    } else if (_controlState == kControlIdle) {
        // Accelerate sets the wheel friction on every tick. Idle restores it only on entry,
        // undoing any brake friction.
        if (_changedControlState) setWheelFriction(info.wheelFriction());
        enableMotor(1, true);
        setMotorSpeed(1, 0);
        float torque = rearInAir ? 0.0f : 15.0f;
        // Idle holds the rear motor with 15 (0 in the air). Above speed 50 on a negative ground
        // angle, the hold ramps from 15 toward 2500 at 120.
        if (speed > 50 && _undergroundAngleD < 0) torque = cmap(speed, 50, 120, 15, 2500);
        setMotorTorque(1, torque);
        enableMotor(0, true);
        setMotorSpeed(0, 0);
        setMotorTorque(0, 2.5f);
    } else if (_controlState == kControlBrake) {
        enableMotor(1, true);
        enableMotor(0, true);
        setMotorSpeed(1, 0);
        setMotorSpeed(0, 0);
        // This path returns before the linear damping below. It is also the only place
        // getBrakeWheelFriction is applied.
        if (_rearWheelContactType == 1 || _frontWheelContactType == 1) {
            // On a moving body the wheels are held by the motors alone.
            setMotorTorque(1, info.brakeStrength() * 50000);
            setMotorTorque(0, 500);
            setWheelFriction(getBrakeWheelFriction());
            return;
        }
        // Below speed 15 the rear motor holds with 100000 and the front with half of a value
        // falling from 500, so 250 at standstill. From 15 upward the torques are 50000 and 25.
        if (speed < 15) {
            setMotorTorque(1, 100000);
            setMotorTorque(0, map(speed, 0, 15, 500, 50) * 0.5f);
        } else {
            setMotorTorque(1, 50000);
            setMotorTorque(0, 25);
        }
        const float angle = _undergroundAngleD;
        // Damping starts at 100, and an angle of exactly 0 or beyond ±90 keeps it. It is then
        // scaled by speed (1 to 1.35), tripled at standstill and multiplied by brakeStrength. The
        // rear wheel gets 65% and the front 10%.
        float l = 100;
        if (angle >= -90 && angle < 0) l = map(angle, -90, 0, 50, 100);
        else if (angle > 0 && angle <= 90) l = map(angle, 0, 90, 100, 5);
        l *= cmap(speed, 0.55f, 105, 1, 1.35f);
        if (speed < 15) l *= map(speed, 0, 15, 3, 1);
        l *= info.brakeStrength();
        if (!rearInAir) setLinearDamping(_poWheelRear, l * 0.65f);
        if (!frontInAir) setLinearDamping(_poWheelFront, l * 0.1f);
    }
}

void Bike::updateMotion() {
    if (_isCrashed || !_bikeInfo) return;
    // The old value is saved before any early return, so in the demo-2 wait _prevY equals _accelY.
    _prevY = _accelY;
    float t = _useAccel && _accelerometer ? _accelerometer->getDataY() : 0.0f;
    if (_demoType == 2 && !_hadRearWheelContactOnce && !_hadFrontWheelContactOnce) return;
    const float agility = _bikeInfo->agility();
    t *= agility;
    const float a = std::fabs(t);
    // Tilt below 0.04 after agility is ignored, and 0.04 to 0.08 is remapped to start from zero,
    // so there is no jump at the dead zone's edge.
    if (a < 0.04f) t = 0;
    else if (a <= 0.08f) t = (t < 0 ? -1.0f : 1.0f) * map(a, 0.04f, 0.08f, 0, 0.08f);
    // The new tilt is 40% of the input plus 60% of the last value, clamped. For example, agility 2
    // gives a limit of 1.1, and agility 1 or less keeps 0.55.
    const float limit = agility > 1 ? 0.55f * agility : 0.55f;
    _accelY = math()->clamp(0.4f * t + 0.6f * _prevY, -limit, limit);
}

VM_TICK_CODE void Bike::updateRotation() {
    if (_isCrashed || _demoType == 3) return;
    if (_demoType == 2 && !_hadRearWheelContactOnce && !_hadFrontWheelContactOnce) return;
    // The lean buttons override the tilt. With ±0.385 the frame spins at ±2.8875 (0.385 × 7.5),
    // well inside the 13.5 clamp.
    if (_leanForeDown) _accelY = -0.385f;
    else if (_leanBackDown) _accelY = 0.385f;
    // The frame's spin is recorded before it may be overwritten below.
    _angularVelocity = angularVelocityOf(_poBikeFrame);
    const bool bothDown = hasRearWheelContact() && hasFrontWheelContact();
    // A forward (negative) lean is not applied while both wheels touch the ground; leaning back is
    // always applied.
    if (!(_accelY < 0 && bothDown) && _poBikeFrame)
        _poBikeFrame->setAngularVelocity(math()->clamp(_accelY * 7.5f, -13.5f, 13.5f));
}

// --- assists -----------------------------------------------------------------

VM_TICK_CODE void Bike::preventWheelie() {
    if (!_bikeInfo || _bikeInfo->automaticWheelie() || _controlState != kControlAccelerate) return;
    if (!_poWheelFront || !_poWheelRear) return;
    // Applies only without automatic wheelie and under accelerate. The front wheel gets a y force
    // of -4000 when it is off the ground, the rear has contact and the front lies at a greater x.
    if (isFrontWheelInAir() && hasRearWheelContact() && _poWheelFront->getPosition().x > _poWheelRear->getPosition().x)
        _poWheelFront->applyForce(CGPoint{0, -4000});
}

VM_TICK_CODE void Bike::applyStartHelp() {
    if (!_bikeInfo || _controlState != kControlAccelerate) return;
    const float force = _bikeInfo->additionalStartForce();
    const float maxSpeed = _bikeInfo->additionalStartForceMaxSpeed();
    // The force points along _undergroundAnglePT and falls from additionalStartForce at standstill
    // to zero at additionalStartForceMaxSpeed. It is skipped without a ground angle, when rolling
    // backward, or when the rear wheel lacks contact after 0.01 s in the air.
    if (force <= 0 || _absoluteSpeed > maxSpeed || !isDrivingForward() || _undergroundAngleD == kNoGroundAngle) return;
    if (!hasRearWheelContact() && !(_airTime < 0.01f)) return;
    const float f = cmap(_absoluteSpeed, 0, maxSpeed, force, 0);
    if (_poBikeFrame) _poBikeFrame->applyForce(CGPoint{f * _undergroundAnglePT.x, f * _undergroundAnglePT.y});
}

VM_TICK_CODE void Bike::checkAirBrake() {
    if (_isCrashed || !_bikeInfo || !_poBikeFrame || _airTime < 0.15f) return;
    // Nothing is applied while a recoil push from checkSpringRecoil still has ticks left.
    if (_backDampTicksLeftRear > 0 || _backDampTicksLeftFront > 0) return;
    const float percent = _bikeInfo->airBrakePercent();
    if (percent == 0) return;
    const float s = getSpeed();
    const float vy = getSpeedY();
    const float vx = getSpeedX();
    // Drag only starts after 0.25 s and never while _rocketState is 2. The factor is capped at 1,
    // so the air brake never adds speed, and a percent of 100 sits at the midpoint of the 0 to 200
    // offset range.
    if (_airTime > 0.25f && _rocketState != 2) {
        bool apply = true;
        float factor = 1;
        if (s > 20 && vy > -50)
            factor = cmap(s, 20, 120, 1, 0.9995f) + cmap(percent, 0, 200, -0.00035f, 0.00035f);
        else if (std::fabs(vx) > 50)
            factor = cmap(s, 50, 150, 1, 0.999875f) + cmap(percent, 0, 200, -0.000275f, 0.000275f);
        else
            apply = false;
        if (apply) _poBikeFrame->adjustVelocityByRatio(std::min(factor, 1.0f));
    }
    if (_airTime > 0.15f) {
        // g is a force of -g along y on all three parts. Rising, it moves from 275 toward percent
        // × 20 at vy 120 (2000 for percent 100); otherwise it eases from 275 to 50.
        const float g = vy > 0 ? cmap(vy, 0, 120, 275, percent * 0.01f * 2000) : cmap(std::fabs(vy), 0, 100, 275, 50);
        for (GameEnginePhysicObject* po : {_poBikeFrame.get(), _poWheelRear.get(), _poWheelFront.get()})
            if (po) po->applyForce(CGPoint{0, -g});
    }
    // Above maxOverallSpeed and still speeding up, only airSpeedIncAllowedPercent of the growth is
    // kept. For example, 100 then 110 at 50% keeps 5 of the 10, so the frame is rescaled to 105.
    if (isInAir() && _bikeInfo->airSpeedIncAllowedPercent() < 100 && _absoluteSpeed > _bikeInfo->maxOverallSpeed() &&
        _absoluteSpeed > _prevAbsoluteSpeed) {
        const float growth = _absoluteSpeed - _prevAbsoluteSpeed;
        rescaleVelocity(_poBikeFrame,
                        _prevAbsoluteSpeed + map(growth, 0, 100, 0, _bikeInfo->airSpeedIncAllowedPercent()));
    }
}

VM_TICK_CODE void Bike::checkGroundBreak() {
    if (_isCrashed || !_bikeInfo || !_poBikeFrame || isInAir() || _controlState == kControlBrake) return;
    const BikeInfo& info = *_bikeInfo;
    const int method = info.groundBrakeMethode();
    const float maxSpeed = info.maxOverallSpeed();
    // groundBrakeMethode 0 caps the speed growth, 1 applies drag, and 2 does both. Braking and
    // being in the air skip all three.
    if (_absoluteSpeed > maxSpeed && (method == 0 || method == 2) && _absoluteSpeed > _prevAbsoluteSpeed) {
        const float growth = _absoluteSpeed - _prevAbsoluteSpeed;
        rescaleVelocity(_poBikeFrame, _prevAbsoluteSpeed + map(growth, 0, 100, 0, info.groundSpeedIncAllowedPercent()));
    }
    if (method == 1 || method == 2) {
        const float angle = _undergroundAngleD;
        float k;
        if (angle < 0) k = cmap(std::fabs(angle), 0, 70, info.groundBrakeFactor(), info.groundBrakeFactorDownhill());
        else k = cmap(angle, 0, 35, info.groundBrakeFactor(), 1);
        // f moves from 1 at maxOverallSpeed to the slope's k at 1.5 times that speed. Idle
        // multiplies in another 0.9995, and only ratios below 1 slow the frame.
        float f = cmap(_absoluteSpeed, maxSpeed, 1.5f * maxSpeed, 1, k);
        if (_controlState == kControlIdle) f *= 0.9995f;
        if (f < 1) _poBikeFrame->adjustVelocityByRatio(f);
    }
}

VM_TICK_CODE void Bike::checkHillHolder() {
    if (!_bikeInfo || !_poBikeFrame || _controlState != kControlAccelerate) return;
    if (!hasRearWheelContact() || !(_undergroundAngleD > 10)) return;
    const float uphill = _bikeInfo->uphillPowerPercent();
    // p is uphillPowerPercent × 100, so 100% gives 10000. The force grows from 0 at 10° of slope
    // to p at 90°.
    const float p = uphill * 0.01f * 10000;
    const float a = cmap(_undergroundAngleD, 10, 90, 0, p);
    const float v = getSpeed();
    const float w = angularVelocityOf(_poWheelRear);
    float force;
    // With positive rear spin (not forward by isDrivingForward) the force grows with speed up to
    // 1.5 times. With forward spin it shrinks toward zero and stops at the limit: 20, or 23 for
    // uphill 200. Zero spin pushes nothing.
    if (w > 0) {
        force = a * cmap(v, 0, 50, 1, 1.5f);
    } else if (w < 0) {
        const float limit = uphill > 100 ? 20 + uphill * 0.015f : 20.0f;
        if (v >= limit) return;
        force = a * map(v, 0, limit + 5, 1, 0);
    } else {
        return;
    }
    if (b2Body* frame = _poBikeFrame->body())
        frame->ApplyForceToCenter(b2Vec2(force * static_cast<float>(_undergroundAnglePT.x),
                                         force * static_cast<float>(_undergroundAnglePT.y)),
                                  true);
}

void Bike::updateWheelsAngularDamping() {
    if (_isCrashed || !_bikeInfo) return;
    const float angle = _undergroundAngleD;
    float d = 0;
    // Rear damping is rebuilt from zero each tick. Uphill drag grows with speed and slope and
    // shrinks with uphill power, reaching no drag at 200%.
    if (hasRearWheelContact() && isDrivingForward() && angle > 10 && _absoluteSpeed > 10)
        d = cmap(_absoluteSpeed, 10, 100, 0, 5) * cmap(angle, 10, 90, 0, 2) *
            cmap(_bikeInfo->uphillPowerPercent(), 0, 200, 2, 0);
    if (_controlState == kControlIdle) {
        if (isRearWheelInAir() && _airTime > 0.05f) d += 0.05f;
        // Idle adds 0.05 for a rear wheel airborne over 0.05 s, plus up to 10 when
        // wheelGreasePercent is below 100.
        if (_bikeInfo->wheelGreasePercent() != 100) d += cmap(_bikeInfo->wheelGreasePercent(), 0, 100, 10, 0);
    }
    setAngularDamping(_poWheelRear, d);
    // The front wheel is damped only in the air, from 0 up to 1.25 at a spin of 75, and is reset
    // to 0 once grounded.
    setAngularDamping(_poWheelFront,
                      isFrontWheelInAir() ? cmap(std::fabs(angularVelocityOf(_poWheelFront)), 0, 75, 0, 1.25f) : 0.0f);
}

// --- springs -----------------------------------------------------------------

void Bike::writeSpring(int which, float frequencyHz, float dampingRatio) {
    // which 1 selects the rear joint; any other value selects the front.
    GameEnginePhysicModelJoint* j = which == 1 ? _modelJointRear.get() : _modelJointFront.get();
    if (!j || !j->joint()) return;
    // Unchanged values skip the writes, since checkSoftenSprings calls this every riding tick.
    if (j->frequencyHz() == frequencyHz && j->dampingRatio() == dampingRatio) return;
    j->setFrequencyHz(frequencyHz);
    j->setDampingRatio(dampingRatio);
}

VM_TICK_CODE void Bike::checkSoftenSprings() {
    if (_isCrashed || !_motorRear || !_motorFront) return;
    GameEnginePhysicModelJoint* rear = _modelJointRear.get();
    GameEnginePhysicModelJoint* front = _modelJointFront.get();
    if (!rear || !front) return;
    // After 0.1 s in the air both springs move from their original values toward half of them at 4
    // s of air time.
    if (_airTime > 0.1f) {
        // Softer the longer the jump; never below a slack spring.
        auto soft = [this](float o) { return std::max(0.0f, map(_airTime, 0.1f, 4, o, 0.5f * o)); };
        writeSpring(1, soft(_originalSpringFreqRear), soft(_originalSpringDampingRear));
        writeSpring(0, soft(_originalSpringFreqFront), soft(_originalSpringDampingFront));
        return;
    }
    // On the ground, each tick raises a value below its original by 7.5% of the original, capped
    // at the original. From half it takes 7 ticks (0.5 + 7 × 0.075 ≥ 1). Values above the original
    // are left as they are.
    auto recover = [](float current, float o) { return current < o ? std::min(o, current + 0.075f * o) : current; };
    writeSpring(1, recover(rear->frequencyHz(), _originalSpringFreqRear),
                recover(rear->dampingRatio(), _originalSpringDampingRear));
    writeSpring(0, recover(front->frequencyHz(), _originalSpringFreqFront),
                recover(front->dampingRatio(), _originalSpringDampingFront));
}

VM_TICK_CODE void Bike::checkSpringRecoil() {
    if (_isCrashed || !_bikeInfo || !_poBikeFrame) return;
    const b2Vec2 v = _poBikeFrame->getVelocity();
    const float dir = std::atan2(v.y, v.x) * kRadToDeg;
    const float weight = _bikeInfo->weightPercent() * 0.01f;
    auto translation = [](b2Joint* j) {
        if (j && j->GetType() == e_wheelJoint) return static_cast<b2WheelJoint*>(j)->GetJointTranslation();
        return 0.0f;
    };
    // The last translation is stored every tick, except while the last contact is a plank, when
    // the old value stays.
    if (_lastRearWheelContactPhysicType != kTypePlank) {
        const float tr = translation(_motorRear.get());
        const float prev = _prevJointTranslationRear;
        // A drop of more than 0.1 in one tick, while the translation stays above 0.8 and the wheel
        // has contact, queues a push for two ticks. Its size grows with the drop, with the gap
        // between ground angle and velocity direction, and with weightPercent.
        if (tr > 0.8f && tr < prev && hasRearWheelContact() && prev - tr > 0.1f) {
            const float a = _undergroundAngleD;
            const float f = cmap(prev - tr, 0.1f, 0.5f, 0, tr * 200) * cmap(std::fabs(a - dir), 0, 90, 0.75f, 2) * weight;
            const float k = f * 0.5f * cmap(std::fabs(a), 0, 15, 2.5f, 0.9f);
            // Adding 90° to the ground angle gives the ground's perpendicular; flat ground (0°)
            // gives a push of about (0, k).
            _backDampForceRear = CGPoint{k * std::cos((a + 90) * kDegToRad), k * std::sin((a + 90) * kDegToRad)};
            _backDampTicksLeftRear = 2;
        }
        _prevJointTranslationRear = tr;
    }
    if (_lastFrontWheelContactPhysicType != kTypePlank) {
        const float tr = translation(_motorFront.get());
        const float prev = _prevJointTranslationFront;
        if (tr > 0.8f && tr < prev && hasFrontWheelContact() && prev - tr > 0.1f) {
            const float a = _undergroundAngleDFront;
            // Unlike the rear, the front caps tr × 200 at 2000 and uses its own ground angle and
            // smaller factors.
            const float f = cmap(prev - tr, 0.1f, 0.5f, 0, std::min(tr * 200, 2000.0f)) * weight *
                            cmap(std::fabs(a - dir), 0, 90, 0.55f, 1.75f);
            const float k = f * 0.5f * cmap(std::fabs(a), 0, 15, 1.3f, 0.95f);
            _backDampForceFront = CGPoint{k * std::cos((a + 90) * kDegToRad), k * std::sin((a + 90) * kDegToRad)};
            _backDampTicksLeftFront = 2;
        }
        _prevJointTranslationFront = tr;
    }
}

VM_TICK_CODE void Bike::checkBackDamping() {
    // Each queued force goes to the wheel's centre and, equally, to the frame at that same point.
    // The tick counter drops even when the wheel is missing, so a push never outlasts two ticks.
    auto push = [this](int32_t& ticks, const CGPoint& force, GameEnginePhysicObject* wheel) {
        if (ticks <= 0) return;
        --ticks;
        if (!wheel || !wheel->body()) return;
        const b2Vec2 f(static_cast<float>(force.x), static_cast<float>(force.y));
        wheel->body()->ApplyForceToCenter(f, true);
        if (_poBikeFrame && _poBikeFrame->body()) _poBikeFrame->body()->ApplyForce(f, wheel->body()->GetWorldCenter(), true);
    };
    push(_backDampTicksLeftRear, _backDampForceRear, _poWheelRear);
    push(_backDampTicksLeftFront, _backDampForceFront, _poWheelFront);
}

// --- camera targets ----------------------------------------------------------

VM_TICK_CODE float Bike::getCameraScale() {
    float a;
    // After a crash the zoom follows the head's speed and the shortest air time among active air
    // infos; m stays 0 if none is active. While riding, it follows speed and shrinks the longer
    // the bike is in the air.
    if (_isCrashed) {
        float m = 0;
        bool first = true;
        for (const Ref<ComponentAirInfo>& info : _componentAirInfos) {
            if (!info->isActive()) continue;
            if (first || info->airTime() < m) m = info->airTime();
            first = false;
        }
        a = cmap(_poHead ? _poHead->getSpeed() : 0.0f, 0, 125, 1.5f, 0.75f) * cmap(m, 0, 5, 1, 0.675f);
    } else {
        a = cmap(_absoluteSpeed, 0, 125, 1.45f, 0.75f);
        if (isInAir()) a *= cmap(_airTime, 0, 5, 1, 0.1f);
    }
    // The result is never below _minimumCameraScale.
    float s = std::max(a * _gh->cameraOverallScale(), _minimumCameraScale);
    GameEngineDevice* device = GameEngineDevice::Instance();
    // Below 1 on non-iPad devices the scale is remapped so 0 becomes 0.15 (4-inch) or 0.075, while
    // 1 stays 1.
    if (s < 1 && !device->isIPad()) s = device->is4InchDevice() ? map(s, 0, 1, 0.15f, 1) : map(s, 0, 1, 0.075f, 1);
    _gh->setCameraOverallScaleLastDynamic(s);
    return s;
}

VM_TICK_CODE CGPoint Bike::getCameraPosition() const {
    // The camera follows the head after a crash if it exists, otherwise the frame. With neither,
    // it uses the origin.
    GameEnginePhysicObject* base = _isCrashed && _poHead ? _poHead.get() : _poBikeFrame.get();
    const CGPoint p = base ? base->getPosition() : CGPointZero;
    const float scale = GameEngineCamera::Instance()->scale();
    const float x = static_cast<float>(p.x) - _gh->screenPosPlayerX() / (1.4f * scale);
    const float vy = math()->clamp(getSpeedY(), -70, 70);
    const float height = std::floor(static_cast<float>(GameEngineDevice::Instance()->logicalScreenSize().height));
    // The clamped vertical speed sets where the bike sits on screen: height − 30 at −70 and 80 at
    // +70, divided by the camera scale. Up to ±80 of speed lead is then added, and y never drops
    // below 0.
    float h = map(vy, -70, 70, height - 30, 80);
    if (scale != 0) h /= scale;
    const float y = std::max(static_cast<float>(p.y) - h + cmap(getSpeedY(), -100, 100, -80, 80), 0.0f);
    return CGPoint{x, y};
}

float Bike::getCameraDestY() const {
    const float height = std::floor(static_cast<float>(GameEngineDevice::Instance()->logicalScreenSize().height));
    // This mirrors getCameraPosition's height mapping with 60 and 95 as the ends, divided by
    // scaleY unless that is zero.
    const float y = map(math()->clamp(getSpeedY(), -70, 70), -70, 70, height - 60, 95);
    const float scaleY = GameEngineCamera::Instance()->scaleY();
    return scaleY != 0 ? y / scaleY : y;
}
