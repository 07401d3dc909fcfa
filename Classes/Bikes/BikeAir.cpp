// Air time, jumps, flips and wheelies: what the bike measures while riding,
// the counters and achievements it reports, and the air records of the
// rider's loose bodies after a crash.

#include <cmath>
#include "Prefetch.h"

#include "Bike.h"
#include "GameEngineGameCenter.h"
#include "GameEngineStorage.h"

namespace {
// Points per metre of the game's own distance scale.
constexpr float kPointsPerGameMeter = 26.0f;

void count(const char* key) { GameEngineStorage::Instance()->addToValueForKeyAddInt(key, 1); }

// Whole flips in a rotation of that many degrees: one more once the rest
// passes 225 degrees.
int32_t flipsIn(float degrees) {
    const int32_t whole = static_cast<int32_t>(degrees / 360.0f);
    return whole + (static_cast<int32_t>(degrees) % 360 > 225 ? 1 : 0);
}
}  // namespace

// Called once per tick. Both per-wheel air timers grow on every call; only wheel contacts set them
// back to zero. Once crashed, the frame and wheel air timers feed the dust and gravel checks, and
// no jump or flip is measured. While a crash is pending but not yet applied, nothing past the
// shared timers runs.
VM_TICK_CODE void Bike::updateAirTime(double dt) {
    const float step = static_cast<float>(dt);
    _airTimeFront += step;
    _airTimeBack += step;
    if (_isCrashed) _bikeFrameAirTimeAfterCrash += step;
    if (_crashNextTick && !_isCrashed) return;
    if (_isCrashed) {
        if (isFrontWheelInAir()) _airTimeAfterCrashWheelFront += step;
        if (isRearWheelInAir()) _airTimeAfterCrashWheelRear += step;
        return;
    }
    if (_state != kStateReady && _state != kStateRiding) return;
    if (!_poBikeFrame) return;

    // A landing counts as a jump only after more than 0.15 s in the air. The distance is
    // horizontal only. For example, 130 points from the take-off point gives 5 game metres, which
    // is reported. Anything under 0.5 m is dropped.
    if (hasAnyWheelContact()) {
        if (_airTime > 0.15f) {
            const float d = std::fabs(static_cast<float>(getPosition().x - _ptJumpOff.x)) / kPointsPerGameMeter;
            if (d >= 0.5f) performedJumpMeters(d);
        }
        _prevAirTime = _airTime;
        _airTime = 0;
        // Backward flips go out as negative counts. Both directions can be reported for one jump
        // if the frame swung to either side of its take-off angle.
        if (_reportedBackwardFlips > 0) performedFlipCount(-_reportedBackwardFlips);
        if (_reportedForwardFlips > 0) performedFlipCount(_reportedForwardFlips);
        _reportedBackwardFlips = 0;
        _reportedForwardFlips = 0;
        return;
    }

    // Zero air time marks the first airborne tick, so take-off position and angle are captured
    // once per jump.
    if (_airTime == 0) {
        _ptJumpOff = getPosition();
        _jumpOffRotation = _poBikeFrame->getAngleD();
    }
    // The best count is kept with max, so turning back does not lower it. For example, with
    // take-off at 10° and the frame now at 380°, the difference of 370° gives one back flip.
    const float a = _poBikeFrame->getAngleD();
    const float r = _jumpOffRotation;
    // Turning counter-clockwise lifts the nose up and over: a back flip.
    if (a > r) _reportedBackwardFlips = std::max(_reportedBackwardFlips, flipsIn(a - r));
    else _reportedForwardFlips = std::max(_reportedForwardFlips, flipsIn(r - a));
    _airTime += step;
    // While airborne this mirrors the air time. On landing it keeps the final value after the air
    // time is reset to zero.
    _prevAirTime = _airTime;
}

VM_TICK_CODE void Bike::updateWheelieState() {
    if (_demoType != 0 || _isCrashed || !_poWheelRear) return;
    const bool was = _isDoingWheelie;
    const CGPoint p = _poWheelRear->getPosition();
    _isDoingWheelie = isFrontWheelInAir() && (hasRearWheelContact() || (was && _airTime < 0.3f));
    if (_state == kStateRiding) {
        if (was && _isDoingWheelie && _airTime < 0.1f)
            _wheelieDistance += static_cast<float>(std::hypot(p.x - _prevRearWheelPosition.x,
                                                              p.y - _prevRearWheelPosition.y)) /
                                kPointsPerGameMeter;
        // When a wheelie ends, it is reported only from 1 m on, and the distance then starts again
        // from zero.
        if (was && !_isDoingWheelie) {
            if (_wheelieDistance >= 1) performedWheelieMeters(_wheelieDistance);
            _wheelieDistance = 0;
        }
    }
    // Stored on every call, so the next step is measured from the latest rear wheel point.
    _prevRearWheelPosition = p;
}

// Bands are exclusive and only the highest one unlocks. For example, 120 m unlocks only the 100
// band, and 50 m or less unlocks nothing.
void Bike::performedJumpMeters(float meters) {
    if (meters > 200) unlockAchievement("com.vlq.Velmoratrix.UnlockJump200");
    else if (meters > 100) unlockAchievement("com.vlq.Velmoratrix.UnlockJump100");
    else if (meters > 50) unlockAchievement("com.vlq.Velmoratrix.UnlockJump50");
}

// Positive counts are forward flips and negative ones backward. Counts beyond ±2 change nothing.
void Bike::performedFlipCount(int flips) {
    if (_demoType != 0) return;
    switch (flips) {
        case 1:
            count("FrontFlip360");
            unlockAchievement("com.vlq.Velmoratrix.UnlockFront360");
            break;
        case 2:
            count("FrontFlip720");
            unlockAchievement("com.vlq.Velmoratrix.UnlockFront720");
            break;
        case -1:
            count("BackFlip360");
            unlockAchievement("com.vlq.Velmoratrix.UnlockBack360");
            break;
        case -2:
            count("BackFlip720");
            unlockAchievement("com.vlq.Velmoratrix.UnlockBack720");
            break;
        default:
            break;
    }
}

// Counters are cumulative. A 150 m wheelie adds one to both the 100 and 50 counters.
void Bike::performedWheelieMeters(float meters) {
    if (_demoType != 0) return;
    if (meters > 200) {
        count("Wheelie200");
        count("Wheelie100");
        count("Wheelie50");
        unlockAchievement("com.vlq.Velmoratrix.UnlockWheelie200");
        unlockAchievement("com.vlq.Velmoratrix.UnlockWheelie100");
        unlockAchievement("com.vlq.Velmoratrix.UnlockWheelie50");
    } else if (meters > 100) {
        count("Wheelie100");
        count("Wheelie50");
        unlockAchievement("com.vlq.Velmoratrix.UnlockWheelie50");
        unlockAchievement("com.vlq.Velmoratrix.UnlockWheelie100");
    } else if (meters > 50) {
        count("Wheelie50");
        unlockAchievement("com.vlq.Velmoratrix.UnlockWheelie50");
    }
}

void Bike::unlockAchievement(const std::string& identifier) {
    if (_demoType != 0) return;
    GameEngineGameCenter::Instance()->unlockAchievement(identifier);
}

// Pairs rider bodies with air infos by index, up to the shorter list. Each body holds its info as
// user data 3, and the info points back to its body.
void Bike::createAirInfos() {
    const size_t n = std::min(_bikerBodies.size(), _componentAirInfos.size());
    for (size_t i = 0; i < n; ++i) {
        GameEnginePhysicObject* body = _bikerBodies[i];
        ComponentAirInfo* info = _componentAirInfos[i];
        body->setUserData3(info);
        info->setPoComponent(body);
        info->setComponent(nullptr);
        info->setIsHead(body == _poHead.get());
        info->activate();
    }
}

void Bike::tickAirInfos(double dt) {
    for (const Ref<ComponentAirInfo>& info : _componentAirInfos) {
        // Stops at the first inactive info, so the active ones must form a prefix.
        // `createAirInfos` activates them from index 0 on.
        if (!info->isActive()) break;
        info->tick(dt);
    }
}
