// Bike sounds and effects: engine, wind, brake, ground and slide streams,
// bumps, rider sounds, the rocket, the exhaust and the future bike's glow.
//
// Everything here runs every tick, so sound names are made once and nothing
// is formatted or allocated in steady state.

#include <algorithm>
#include "Prefetch.h"
#include <cmath>
#include <string>

#include "Bike.h"
#include "DirtParticleManager.h"
#include "GameEngineAudio.h"
#include "GameEngineCamera.h"
#include "GameEngineGL.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicWorld.h"
#include "GameHelper.h"
#include "Log.h"
#include "PlayerAudio.h"
#include "SmokeEmitter.h"

namespace {

GameEngineMath* math() { return GameEngineMath::Instance(); }
// map(v; s0..s1 -> o0..o1), not clamped.
float map(float v, float s0, float s1, float o0, float o1) { return math()->scaleValueWithSource(v, s0, s1, o0, o1); }
// The same with v clamped into s0..s1.
float cmap(float v, float s0, float s1, float o0, float o1) {
    // With the clamp, cmap(100, 0, 85, 0, 1) gives 1 where map gives about 1.18.
    return math()->scaleValueWithSourceClamped(v, s0, s1, o0, o1);
}

const std::string kImpactGravel = "impactGravel.wav";
// playImpactSound indexes this with a random value from 1 to 4 minus one.
const std::string kBodyImpact[4] = {"bodyImpact1.wav", "bodyImpact2.wav", "bodyImpact3.wav", "bodyImpact4.wav"};
const std::string kRocketLoad = "rocketLoad.wav";
const std::string kRocket = "rocket.wav";

// After a forced engine switch the countdown starts here, so no further forced recheck comes in
// practice. After an unforced switch it starts at kRecheckSoon, and updateAudio forces one on the
// fifth following call (counter 5, 4, 3, 2, then 1 is below 2).
constexpr int32_t kRecheckNever = 10000000;
constexpr int32_t kRecheckSoon = 5;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
// Rocket: load time, start and top power, growth per tick, waits.
constexpr float kRocketLoadTime = 0.9f;
// _rocketPower is the force applied along the frame each firing tick. From 700 it grows by 50 per
// tick and reaches 2900 after 44 ticks, then stays there.
constexpr float kRocketStartPower = 700.0f;
constexpr float kRocketTopPower = 2900.0f;
constexpr float kRocketPowerStep = 50.0f;
// Seconds of held accelerate needed before loading may start after a release. Together with
// kRocketLoadTime that is about 2.15 s from pressing to firing.
constexpr float kRocketWaitAfterRelease = 1.25f;
constexpr float kRocketWaitAfterFire = 1.5f;
// How long the flame node stays attached after stopSystem before checkRemoveRocketParticle
// detaches it.
constexpr float kRocketRemoveDelay = 0.75f;
// Distance of the flame from the frame's screen position, along the frame angle plus
// _rocketAngleFromBikeR.
constexpr float kRocketFlameDistance = 29.0f;
// Ground types with their own thresholds for the landing bump.
constexpr int kSoftBumpType = 15;

// The gears of the automatic shift: speed from, speed to, pitch from, pitch to.
struct Gear {
    float speedFrom, speedTo, pitchFrom, pitchTo;
};
// Example: speed 100 lies in (90, 120], so it is gear 3 with pitch 1.1 + (10 / 30) * 0.6 = 1.3.
// Each range excludes its lower end.
constexpr Gear kGears[5] = {
    {0, 60, 1.0f, 1.9f}, {60, 90, 1.2f, 1.7f}, {90, 120, 1.1f, 1.7f}, {120, 140, 1.3f, 1.8f}, {140, 150, 1.5f, 1.8f},
};

// These helpers accept null, so streams that failed to load need no check at the call sites.
bool isPlaying(GameEngineAudioStream* s) { return s && s->isPlaying(); }
void playUnlessPlaying(GameEngineAudioStream* s) {
    if (s && !s->isPlaying()) s->play();
}
void stopIfPlaying(GameEngineAudioStream* s) {
    if (s && s->isPlaying()) s->stop();
}

}  // namespace

void Bike::setSmokeEmitter(SmokeEmitter* emitter) { _smokeEmitter = emitter; }

// ---------------------------------------------------------------------------
// Engine streams

void Bike::initAudio() {
    // Without bike info no engine stream is made, and every later use is guarded for null.
    BikeInfo* info = _bikeInfo.get();
    if (!info) return;
    _sndIdle = GameEngineAudioStream::streamWithFile(info->audioIdle());
    if (_sndIdle) {
        _sndIdle->setLooping(true);
        _sndIdle->setPitch(info->idlePitch());
        _sndIdle->setGain(info->idleGain());
    }
    _sndEngine = GameEngineAudioStream::streamWithFile(info->audioEngine());
    if (_sndEngine) {
        _sndEngine->setLooping(true);
        _sndEngine->setGain(info->engineGain());
        _sndEngine->setPitch(info->enginePitchMin());
    }
    // The wind stays silent until its first update. OpenAL refuses a pitch
    // of 0, so the pitch waits for that update as well.
    if (_sndAir) _sndAir->setGain(0);
}

// Forced: stops the engine, calls play on idle unconditionally and pushes the next forced recheck
// out of reach. Unforced: acts on the engine only if it is playing, then schedules a forced
// recheck a few ticks later to confirm the state.
void Bike::setEngineIdle(bool force) {
    if (force || isPlaying(_sndEngine.get())) {
        if (_sndEngine) _sndEngine->stop();
        _ticksBeforeReCheckSound = force ? kRecheckNever : kRecheckSoon;
    }
    if (!_sndIdle) return;
    if (force) _sndIdle->play();
    else playUnlessPlaying(_sndIdle.get());
}

// Mirror of setEngineIdle: the engine stream plays and the idle stream stops, with the same
// countdown rules.
void Bike::setEngineRun(bool force) {
    if (force || !isPlaying(_sndEngine.get())) {
        if (_sndEngine) _sndEngine->play();
        _ticksBeforeReCheckSound = force ? kRecheckNever : kRecheckSoon;
    }
    if (!_sndIdle) return;
    if (force) _sndIdle->stop();
    else stopIfPlaying(_sndIdle.get());
}

// Leaves _ticksBeforeReCheckSound alone, so the next updateAudio may start a stream again.
void Bike::setEngineOff() {
    stopIfPlaying(_sndEngine.get());
    stopIfPlaying(_sndIdle.get());
}

VM_TICK_CODE void Bike::updateAudio() {
    // Only the wind is stopped for a crashed or demo bike; the engine streams keep whatever state
    // they had.
    if (_isCrashed || _demoType != 0) {
        stopIfPlaying(_sndAir.get());
        return;
    }
    // The value is read before the decrement, so due is true on the call where the counter still
    // holds 1 or less.
    const int32_t t = _ticksBeforeReCheckSound;
    --_ticksBeforeReCheckSound;
    const bool due = t < 2;
    if (_controlState == kControlIdle || _controlState == kControlBrake) {
        // Braking uses the idle sound just like idling.
        if (due || _changedControlState) setEngineIdle(due);
    } else if (_controlState == kControlAccelerate) {
        if (due || _changedControlState) setEngineRun(due);
    }

    GameHelper* gh = GameHelper::Instance();
    BikeInfo* info = _bikeInfo.get();
    const float speed = _absoluteSpeed;
    if (info && _sndEngine) {
        if (gh->automaticGearShift()) {
            // On the ground the gear comes from speed. With the rear wheel in the air the pitch
            // drifts within the last gear.
            if (!isRearWheelInAir()) {
                // Speeds above 150 match no range and keep gear 5. So does speed 0, which the
                // first range excludes. It then gives pitch 1.5, because cmap clamps 0 up to 140.
                int gear = 5;
                for (int g = 0; g < 5; ++g)
                    if (kGears[g].speedFrom < speed && kGears[g].speedTo >= speed) {
                        gear = g + 1;
                        break;
                    }
                const Gear& G = kGears[gear - 1];
                _destinationMotorPitch = cmap(speed, G.speedFrom, G.speedTo, G.pitchFrom, G.pitchTo);
                _currentGear = gear;
                VMLog("speed: %.2f, gear: %d  pitch: %.2f", speed, gear, _destinationMotorPitch);
            } else {
                // The clamp keeps the table index valid whatever _currentGear holds. In the air,
                // accelerating raises the pitch by 0.015 per tick toward pitchTo and idling lowers
                // it toward pitchFrom. For example, 1.3 in gear 3 reaches 1.7 after 27 ticks.
                // Braking leaves it as it is.
                const Gear& G = kGears[std::clamp(_currentGear, 1, 5) - 1];
                if (_controlState == kControlAccelerate)
                    _destinationMotorPitch = std::min(_destinationMotorPitch + 0.015f, G.pitchTo);
                else if (_controlState == kControlIdle)
                    _destinationMotorPitch = std::max(_destinationMotorPitch - 0.015f, G.pitchFrom);
            }
            _sndEngine->setPitch(_destinationMotorPitch);
        } else {
            // Unclamped, so above maxOverallSpeed the pitch goes past enginePitchMax.
            _sndEngine->setPitch(map(speed, 0, info->maxOverallSpeed(), info->enginePitchMin(), info->enginePitchMax()));
        }
    }

    // Wind. Below speed 45 the gain formula turns negative; OpenAL refuses
    // that every tick, so the wind is simply silent there.
    if (_sndAir) {
        // Both mappings are unclamped. The pitch is 1 at speed 55, 2 at 240, and about 0.95 at 45.
        // The gain is 0.5 at 132.5 and exceeds 1 above 220.
        const float pitch = map(speed, 55, 240, 1, 2);
        float gain = std::max(0.0f, map(speed, 45, 220, 0, 1));
        // After reaching the goal the wind fades out over 5 s of _timeAfterFinish; at 2.5 s it is
        // halved.
        if (gh->deathReason() == GameHelper::kDeathGoal) gain *= cmap(_timeAfterFinish, 0, 5, 1, 0);
        _sndAir->setPitch(pitch);
        _sndAir->setGain(gain);
        if (gain > 0) playUnlessPlaying(_sndAir.get());
        else stopIfPlaying(_sndAir.get());
    }
}

// ---------------------------------------------------------------------------
// Ground, bumps and the rider

VM_TICK_CODE void Bike::updateUndergroundSound() {
    if (!_sndUnderground) return;
    const float speed = _absoluteSpeed;
    const bool rearTouches = !isRearWheelInAir();
    // The rear wheel contributes 0.2 and the front 0.1, scaled by speed up to 85. Example: both
    // wheels down at speed 42.5 give 0.3 * 0.5 = 0.15.
    float target = ((rearTouches ? 0.2f : 0.0f) + (isFrontWheelInAir() ? 0.0f : 0.1f)) * cmap(speed, 0, 85, 0, 1);

    bool spinning = false;
    // Spin only counts for a slow bike (below 10) with the rear wheel down, driven for over 1 s
    // while accelerating.
    if (speed < 10 && rearTouches && _driveTime > 1 && _controlState == kControlAccelerate && !_isCrashed &&
        _poWheelRear && _poWheelRear->body()) {
        const float w = std::fabs(_poWheelRear->getAngularVelocity());
        // The wheel spins when its angular speed exceeds half the linear speed. Example: speed 4
        // with w 3. Then s = cmap(w, 1, 55, 0, 0.3), for instance 0.15 at w 28.
        if (w > speed * 0.5f) {
            const float s = cmap(w, 1, 55, 0, 0.3f);
            if (_demoType == 0) {
                DirtParticleManager* dirt = DirtParticleManager::Instance();
                const int type = _lastRearWheelContactPhysicType;
                // One spin particle for each rear-wheel contact that has at least one point. It is
                // placed at the first point with its coordinates multiplied by 8.
                for (b2ContactEdge* edge = _poWheelRear->body()->GetContactList(); edge; edge = edge->next) {
                    b2Contact* contact = edge->contact;
                    if (contact->GetManifold()->pointCount <= 0) continue;
                    b2WorldManifold manifold;
                    contact->GetWorldManifold(&manifold);
                    dirt->setNextPhysicType(type);
                    dirt->createSpinParticleAt(CGPoint{manifold.points[0].x * 8.0, manifold.points[0].y * 8.0},
                                               _undergroundAngleD, w * 3, type == kTypeTerrain);
                }
            }
            // The higher spinning pitch applies only when the spin level outweighs the ground
            // level.
            spinning = s > target;
            target = std::max(target, s);
        }
    }
    if (_isCrashed) target *= 0.1f;

    const float g = _sndUnderground->gain();
    // The gain moves 20% of the way toward a higher target and 12.5% toward a lower one. Example:
    // gain 0 with target 0.3 gives 0.06.
    const float k = g > target ? 0.125f : 0.2f;
    float gain = target * k + g * (1 - k);
    if (GameHelper::Instance()->deathReason() == GameHelper::kDeathGoal) gain *= cmap(_timeAfterFinish, 0, 5, 1, 0);
    float pitch = cmap(speed, 0, 180, 0.8f, 1.35f);
    // Spin raises the pitch by half, capped at 2.
    if (spinning) pitch = std::min(pitch * 1.5f, 2.0f);
    _sndUnderground->setGain(gain);
    _sndUnderground->setPitch(pitch);
    // The smoothed gain is set before stopping, so the next call starts from that value.
    if (gain < 0.025f) stopIfPlaying(_sndUnderground.get());
    else playUnlessPlaying(_sndUnderground.get());
}

void Bike::checkPlayBump(int physicType) {
    if (_demoType != 0 || _isCrashed || _timeBeforeAllowBumpSound > 0) return;
    // For kSoftBumpType both thresholds are lower: speed 17.5 instead of 22.5, air time 0.1375
    // instead of 0.275.
    const bool soft = physicType == kSoftBumpType;
    if (_absoluteSpeed < (soft ? 17.5f : 22.5f)) return;
    if (_prevAirTime <= (soft ? 0.1375f : 0.275f)) return;
    const float pitch = cmap(_absoluteSpeed, 22.5f, 60, 0.9f, 1.05f);
    // Example: speed 65 after 0.5 s in the air gives 0.75 * about 0.88 * 0.8, about 0.53.
    const float gain =
        std::min(cmap(_absoluteSpeed, 25, 105, 0.5f, 1) * cmap(_prevAirTime, 0.275f, 0.75f, 1, 0.75f) * 0.8f, 1.0f);
    GameEngineAudio::Instance()->playEffectPitchGain(kImpactGravel, pitch, gain);
    // Further bumps are refused while this stays above zero.
    _timeBeforeAllowBumpSound = 0.09f;
}

void Bike::playImpactSound() {
    if (_demoType != 0) return;
    GameEngineAudio::Instance()->playEffectGain(kBodyImpact[math()->getRandomFrom(1, 4) - 1], 0.55f);
}

void Bike::playBoneSound() {
    if (_demoType != 0) return;
    PlayerAudio::Instance()->playBoneSound(false);
}

void Bike::playPainSound() {
    PlayerAudio::Instance()->playPainSound(false, _bikeInfo && _bikeInfo->isFemale());
}

void Bike::playSlideAudio(double dt) {
    if (_demoType != 0) return;
    // The brake stream is the slide sound here; its gain and pitch are set at the end of this
    // method.
    playUnlessPlaying(_sndBrake.get());
    _timeSinceCharacterBoneSound += float(dt);
    _timeSinceCharacterImpactSound += float(dt);

    float slide = 0, pitch = 1.6f;
    for (const Ref<ComponentAirInfo>& info : _componentAirInfos) {
        // The loop stops at the first inactive record, so active records must come before inactive
        // ones in _componentAirInfos.
        if (!info->isActive()) break;
        GameEnginePhysicObject* po = info->poComponent();
        if (!po || !po->body()) continue;
        const float v = po->getSpeed();
        // The negated comparison also skips a NaN speed.
        if (!(v > 5) || !info->hasContact()) continue;

        // Example: mass 0.35 at speed 10 gives 0.375 * 0.575, about 0.22.
        float gain = cmap(po->body()->GetMass(), 0, 0.7f, 0.15f, 0.6f) * cmap(v, 5, 15, 0.3f, 0.85f);
        if (info->isSilent()) gain *= 0.1f;
        slide = std::min(std::max(slide, gain), 0.8f);
        const float p = cmap(v, 6, 85, 1.15f, 1.65f);
        // The pitch starts at 1.6. A sliding body whose own p is under 1.2 sets it to 1.2; any
        // other body raises it to p if p is higher.
        if (p < 1.2f) pitch = 1.2f;
        else pitch = std::max(pitch, p);
        // Silent bodies feed only the slide level and pitch, never impact, pain or bone sounds.
        if (info->isSilent()) continue;

        if (info->airTimeBeforeImpact() > 0.15f && info->airSpeedBeforeImpact() > 35 &&
            _timeSinceCharacterImpactSound >= 1) {
            if (info->isHead() || math()->getRandomBoolWithChance(25) ||
                (info->airSpeedBeforeImpact() > 75 && info->airTimeBeforeImpact() > 0.5f)) {
                playImpactSound();
                // The flight data is cleared only when a sound played, so a body that missed its
                // chance can try again after the 1 s wait.
                info->resetBeforeImpactData();
            }
            // The wait restarts even when no sound played.
            _timeSinceCharacterImpactSound = 0;
            if (math()->getRandomBoolWithChance(7) && _timeSinceCrash > 2.5f) playPainSound();
        }
        if ((v > 25 && info->airTimeBeforeImpact() > 0.15f && _timeSinceCharacterBoneSound > 3.5f) ||
            (_timeSinceCharacterBoneSound > 0.5f && info->airSpeedBeforeImpact() > 100)) {
            // Only a draw of 0 or 1 plays the bone sound, so it stays rare even when the timing
            // conditions hold every tick.
            if (math()->getRandomFrom(0, 275) <= 1) {
                playBoneSound();
                _timeSinceCharacterBoneSound = 0;
            }
        }
    }
    if (!_sndBrake) return;
    // Rising toward a louder slide moves 30% per call; falling moves 5%. Example: from 0 toward
    // 0.5 gives 0.15.
    const float k = slide > _sndBrake->gain() ? 0.7f : 0.95f;
    _prevSlideGain = std::min(_prevSlideGain * k + slide * (1 - k), 0.8f);
    _sndBrake->setGain(_prevSlideGain);
    _sndBrake->setPitch(pitch);
}

// ---------------------------------------------------------------------------
// Rocket

VM_TICK_CODE void Bike::updateRocket(double dt) {
    // _rocketState 0 waits for a held accelerate, 1 plays the load sound for kRocketLoadTime, and
    // 2 pushes the frame.
    if (!_bikeInfo || !_bikeInfo->isRocket() || _isCrashed || _demoType != 0) return;
    const bool accelerating = _controlState == kControlAccelerate;
    const float engineGain = _bikeInfo->engineGain();
    switch (_rocketState) {
        case 0:
            checkRemoveRocketParticle(dt);
            // Any release in state 0 restarts the 1.25 s wait, so the accelerate must be held
            // without a break.
            if (!accelerating) {
                resetRocketLoading();
                return;
            }
            if (_timeBeforeAllowRocketLoad > 0) {
                _timeBeforeAllowRocketLoad -= float(dt);
                return;
            }
            _rocketState = 1;
            // The load stream is made only when none is kept. After an aborted load the same
            // stream is played again.
            if (!_isRocketLoadSoundActive) {
                if (_sndRocket) _sndRocket->stop();
                _sndRocket = GameEngineAudioStream::streamWithFile(kRocketLoad);
                if (_sndRocket) _sndRocket->setGain(0.9f);
                _isRocketLoadSoundActive = true;
                if (_sndEngine) _sndEngine->setGain(engineGain * 0.75f);
            }
            if (_sndRocket) _sndRocket->play();
            break;
        case 1:
            if (accelerating) {
                _rocketLoadingTime += float(dt);
                // While loading, the removal countdown of an earlier flame keeps running.
                if (_rocketLoadingTime <= kRocketLoadTime) {
                    checkRemoveRocketParticle(dt);
                    return;
                }
                _rocketState = 2;
                _rocketPower = kRocketStartPower;
                if (_sndRocket) _sndRocket->stop();
                // Replacing the stream releases the load stream, so the next load must create a
                // new one.
                _sndRocket = GameEngineAudioStream::streamWithFile(kRocket);
                // The loading stream is gone; the next load makes it again.
                _isRocketLoadSoundActive = false;
                if (_sndRocket) {
                    _sndRocket->setLooping(true);
                    _sndRocket->setGain(1);
                    _sndRocket->play();
                }
                // The exhaust smoke is off while firing, and the engine is lowered to 60% under
                // the rocket.
                if (_smokeEmitter) _smokeEmitter->setIsEmitting(false);
                if (_sndEngine) _sndEngine->setGain(engineGain * 0.6f);
                if (_particleRocket) {
                    // The flame node is attached to the fixed particle layer only once. It stays
                    // attached until removeRocketParticle, and resetSystem restarts its emission.
                    if (!_isRocketParticleAdded) {
                        if (CCLayer* layer = GameHelper::Instance()->fixedParticleLayer()) {
                            layer->addChild(_particleRocket.get());
                            _isRocketParticleAdded = true;
                        }
                    }
                    _particleRocket->resetSystem();
                }
            } else {
                // Releasing during the load only stops the load stream, keeping it for the next
                // attempt, and restores the engine gain.
                _rocketState = 0;
                if (_sndRocket) _sndRocket->stop();
                resetRocketLoading();
                checkRemoveRocketParticle(dt);
                if (_sndEngine) _sndEngine->setGain(engineGain);
            }
            break;
        case 2:
            if (accelerating) {
                if (_poBikeFrame) {
                    const float a = _poBikeFrame->getAngleInRadians();
                    _poBikeFrame->applyForce(CGPoint{_rocketPower * std::cos(a), _rocketPower * std::sin(a)});
                }
                // Power grows only while accelerate is held and is never reset during one firing.
                if (_rocketPower < kRocketTopPower) _rocketPower += kRocketPowerStep;
            } else {
                // turnOffRocket sets the 1.5 s wait, which resetRocketLoading then replaces with
                // 1.25 s on this path.
                turnOffRocket();
                resetRocketLoading();
                if (_sndEngine) _sndEngine->setGain(engineGain);
            }
            break;
        default: break;
    }
}

void Bike::turnOffRocket() {
    // Acts only while firing, so calling it in other states does nothing.
    if (_rocketState != 2) return;
    _rocketState = 0;
    _timeBeforeAllowRocketLoad = kRocketWaitAfterFire;
    // The flame stays attached for 0.75 s after stopSystem; then checkRemoveRocketParticle, called
    // in states 0 and 1, detaches it.
    _timeUntilRemoveRocket = kRocketRemoveDelay;
    // A looping stream must not play on once its owner lets it go.
    if (_sndRocket) _sndRocket->stop();
    _sndRocket = nullptr;
    if (_particleRocket) _particleRocket->stopSystem();
    if (_smokeEmitter) _smokeEmitter->setIsEmitting(true);
}

void Bike::resetRocketLoading() {
    _timeBeforeAllowRocketLoad = kRocketWaitAfterRelease;
    _rocketLoadingTime = 0;
}

// The countdown runs only while positive, and the node is removed on the call that takes it to
// zero or below.
void Bike::checkRemoveRocketParticle(double dt) {
    if (_timeUntilRemoveRocket <= 0) return;
    _timeUntilRemoveRocket -= float(dt);
    if (_timeUntilRemoveRocket <= 0) removeRocketParticle();
}

void Bike::removeRocketParticle() {
    // Zeroing the timer also cancels a pending countdown when this is called directly.
    _timeUntilRemoveRocket = 0;
    if (!_isRocketParticleAdded) return;
    // The node is detached but kept in _particleRocket for the next firing.
    if (_particleRocket) _particleRocket->removeFromParentAndCleanup(false);
    _isRocketParticleAdded = false;
}

VM_TICK_CODE void Bike::setRocketFlamePosition() {
    if (!_isRocketParticleAdded || !_particleRocket || !_poBikeFrame || !_poBikeFrame->body()) return;
    const float frameAngle = _poBikeFrame->getAngleInRadians();
    const float a = frameAngle + _rocketAngleFromBikeR;
    const CGPoint centre = GameEngineCamera::Instance()->getScreenPos(_poBikeFrame->getPosition());
    _particleRocket->setPosition(
        CGPoint{centre.x + kRocketFlameDistance * std::cos(a), centre.y + kRocketFlameDistance * std::sin(a)});
    // The angle is converted to degrees and negated for the sprite rotation, then offset by 90. A
    // level frame gives -90.
    _particleRocket->setRotation(-90.0f - frameAngle * kRadToDeg);
    // The flame follows the camera zoom like the other effects.
    _particleRocket->setScale(GameHelper::Instance()->cameraOverallScaleLastDynamic());
}

VM_TICK_CODE void Bike::setFutureEffectPosition() {
    GameEngineCamera* camera = GameEngineCamera::Instance();
    const float scale = GameHelper::Instance()->cameraOverallScaleLastDynamic();
    if (_particleFutureRear && _poWheelRear && _poWheelRear->body()) {
        _particleFutureRear->setPosition(camera->getScreenPos(_poWheelRear->getPosition()));
        _particleFutureRear->setScale(scale);
    }
    if (_particleFutureFront && _poWheelFront && _poWheelFront->body()) {
        _particleFutureFront->setPosition(camera->getScreenPos(_poWheelFront->getPosition()));
        _particleFutureFront->setScale(scale);
    }
}

// ---------------------------------------------------------------------------
// After each physics step

VM_TICK_CODE void Bike::updateExhauster(double dt) {
    if (!_smokeEmitter) return;
    // After a crash the emitter stops emitting but is still ticked below.
    if (_isCrashed) _smokeEmitter->setIsEmitting(false);
    if (_poBikeFrame && _poBikeFrame->body()) {
        // The emit point lies _emitterDistanceFromCenter behind the frame centre, at the frame
        // angle plus _emitterAngleDFromCenter.
        const float a = _poBikeFrame->getAngleInRadians() + _emitterAngleDFromCenter * kDegToRad;
        const CGPoint origin = _poBikeFrame->getPos();
        _smokeEmitter->setEmitPos(GameEngineCamera::Instance()->getScreenPos(
            CGPoint{origin.x - _emitterDistanceFromCenter * std::cos(a),
                    origin.y - _emitterDistanceFromCenter * std::sin(a)}));
        const float out = a + _emitterAngleOffsetR;
        // The smoke leaves at 125 against the direction out.
        _smokeEmitter->setEmitSpeed(CGPoint{-125.0f * std::cos(out), -125.0f * std::sin(out)});
    }
    _smokeEmitter->tick(dt);
}

VM_TICK_CODE void Bike::postTick(double dt) {
    // Order each step: exhaust, dirt, rocket flame, future glow, then the pedal sprite.
    updateExhauster(dt);

    DirtParticleManager* dirt = DirtParticleManager::Instance();
    // Drive or brake dirt is made only on a known ground angle, with the rear wheel down at speed
    // 15 or more, outside demo, and not on a level vehicle frame.
    if (_allowCreateDriveParticles && _undergroundAngleD != kNoGroundAngle && _poWheelRear &&
        _poWheelRear->body() && !isRearWheelInAir() && _absoluteSpeed >= 15 && _demoType == 0 &&
        _lastRearWheelContactPhysicType != kTypeLevelVehicleFrame) {
        const CGPoint wheel = _poWheelRear->getPosition();
        const CGPoint point{wheel.x - _ptWay.x, wheel.y - _ptWay.y};
        dirt->setNextPhysicType(_lastRearWheelContactPhysicType);
        if (_controlState == kControlBrake)
            dirt->createBrakeParticleAt(point, _undergroundAngleD, _absoluteSpeed, _drivingOnLandscape,
                                        isDrivingForwardExact());
        else
            dirt->createDriveParticleAt(point, _undergroundAngleD, _absoluteSpeed, _drivingOnLandscape,
                                        _controlState == kControlAccelerate, isDrivingForwardExact());
    }
    // The dirt pool is ticked even on steps that create no particle, so live particles keep
    // moving.
    dirt->tick(dt);

    setRocketFlamePosition();
    setFutureEffectPosition();

    if (_poPedalHelper && _poPedalHelper->sprite() && _poWheelRear && _bikeInfo) {
        // The pedal sprite is turned toward the helper as seen from the rear wheel, negated for
        // the sprite rotation and corrected by the fork offset.
        const float angle = GameEngineGL::Instance()->getAngleFrom(_poWheelRear->getPosition(),
                                                                   _poPedalHelper->getPosition());
        _poPedalHelper->sprite()->setRotation(-(angle + _bikeInfo->rearForkAngleOffset()));
    }
}

// ---------------------------------------------------------------------------
// Pause

void Bike::onGamePause() {
    // Gains are saved and zeroed, and the streams are not stopped, so they resume in place when
    // the gains are restored.
    auto remember = [](GameEngineAudioStream* s, float& slot) {
        if (!s) return;
        slot = s->gain();
        s->setGain(0);
    };
    remember(_sndEngine.get(), _gainEngineBeforePause);
    remember(_sndIdle.get(), _gainIdleBeforePause);
    remember(_sndBrake.get(), _gainBrakeBeforePause);
    remember(_sndUnderground.get(), _gainUndergroundBeforePause);
    remember(_sndRocket.get(), _gainRocketBeforePause);
    remember(_sndAir.get(), _gainAirBeforePause);
}

void Bike::onGameContinue() {
    // -1 marks a gain never remembered (a stream that did not exist at the
    // pause, or no pause since the reset); it is no gain to restore.
    auto restore = [](GameEngineAudioStream* s, float slot) {
        if (s && slot >= 0) s->setGain(slot);
    };
    restore(_sndEngine.get(), _gainEngineBeforePause);
    restore(_sndIdle.get(), _gainIdleBeforePause);
    restore(_sndBrake.get(), _gainBrakeBeforePause);
    restore(_sndUnderground.get(), _gainUndergroundBeforePause);
    restore(_sndRocket.get(), _gainRocketBeforePause);
    restore(_sndAir.get(), _gainAirBeforePause);
}
