// Bike contacts, crashes and the rider's fall: what each contact of a bike
// part does, the crash tests, the crash itself and the ragdoll the rider
// becomes. Contacts arrive during the physics step: they only record data,
// change damping and play effects; the crash, which destroys and creates
// bodies and joints, runs in the next tick.

#include <cmath>
#include "Prefetch.h"
#include <string>

#include "Bike.h"
#include "DirtParticleManager.h"
#include "PlayerAudio.h"
#include "SmokeEmitter.h"
#include "GameEngineAudio.h"
#include "GameEngineCamera.h"
#include "GameEngineMath.h"
#include "GameEnginePhysic.h"
#include "GameEnginePhysicContact.h"
#include "GameEnginePhysicShapeDefinitionStorage.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;
// Physic types 8, 11-14 and 17-20 (birds, triggers, zones and the like).
constexpr uint32_t kIgnoredTypesMask = 0x1E7900;
// No contact point.
constexpr CGPoint kNoPoint{-1000, -1000};

GameEngineMath* math() { return GameEngineMath::Instance(); }
// `map` scales a value from one range to another; `cmap` does the same but clamps to the target
// range.
float map(float v, float a, float b, float x, float y) { return math()->scaleValueWithSource(v, a, b, x, y); }
float cmap(float v, float a, float b, float x, float y) { return math()->scaleValueWithSourceClamped(v, a, b, x, y); }

bool isNoPoint(const CGPoint& p) { return p.x == kNoPoint.x && p.y == kNoPoint.y; }

// Direction of the edge in degrees. For example, going from (0,0) to (1,1) gives 45°, and with
// `inverted` set it gives -135°.
float edgeAngleD(const b2Vec2& first, const b2Vec2& second, bool inverted) {
    const b2Vec2 d = inverted ? first - second : second - first;
    return std::atan2(d.y, d.x) * kRadToDeg;
}

void playGravel(float speed) {
    // Made once: loose parts bump often after a crash.
    static const std::string kGravel = "impactGravel.wav";
    // Pitch varies between 0.9 and 1.1. Gain is 0 up to speed 20 and 0.35 from speed 80; for
    // example, speed 50 gives 0.175.
    GameEngineAudio::Instance()->playEffectPitchGain(kGravel, math()->getRandomFrom(90, 110) * 0.01f,
                                                     cmap(speed, 20, 80, 0, 0.35f));
}

// The ground angle under a wheel: the terrain's edge, or the contact's edge;
// a round other body is seen from the other side.
float groundAngleFor(const Bike& bike, int otherType, GameEnginePhysicObject* other, b2Fixture* otherFixture,
                     b2Contact* contact, float& radians) {
    float angle;
    if (otherType == Bike::kTypeTerrain)
        angle = bike.getUndergroundAngleDFromFixture(otherFixture, other && other->isWindingInverted());
    else
        angle = GameEnginePhysicContact::getContactEdgeAngleForFixture(otherFixture, contact);
    // Radians are taken before the circle flip. For a circle they therefore differ from the
    // returned degrees by half a turn.
    radians = angle * kDegToRad;
    // For a circle, the angle is turned half a turn toward the other sign. For example, 30 becomes
    // -150 and -30 becomes 150.
    if (otherFixture->GetType() == b2Shape::e_circle) angle += angle <= 0 ? 180.0f : -180.0f;
    return angle;
}
}  // namespace

// --- contact begin ---------------------------------------------------------

bool Bike::isIgnoredPhysicType(int type) {
    // Only types 0 to 20 can be in the set.
    if (type < 0 || type > 20) return false;
    return ((kIgnoredTypesMask >> type) & 1u) != 0;
}

bool Bike::isOtherPhysicTypeAllowedToCountWheelContact(int type, b2Contact* contact) const {
    (void)contact;
    // Types below 8 and above 20 count, plus 9, 15 and 16; the contact itself is not looked at.
    return type < 8 || type > 20 || type == 9 || type == 15 || type == 16;
}

bool Bike::allowDriveParticlesOnPhysicType(int type) const { return type == kTypeTerrain; }

bool Bike::isNeverBreak() const {
    // A bike from the helper takes precedence over the bike's own info.
    BikeInfo* raceBike = _gh ? _gh->bikeInfo() : nullptr;
    if (raceBike) return raceBike->neverBreak();
    return _bikeInfo && _bikeInfo->neverBreak();
}

void Bike::physicObjectCollidesWith(GameEnginePhysicObject* object, GameEnginePhysicObject* other,
                                    b2Contact* contact) {
    if (!object || !contact || !_gh) return;
    b2Fixture* ownFixture = contact->GetFixtureA();
    b2Fixture* otherFixture = contact->GetFixtureB();
    // Reorders the fixtures so that `ownFixture` is on `object`'s body. With `other` known, it
    // swaps when A belongs to `other`; otherwise it swaps when A is not on `object`'s body.
    if (other ? ownFixture->GetBody() == other->body() : ownFixture->GetBody() != object->body())
        std::swap(ownFixture, otherFixture);
    const int otherType = other ? other->physicType() : 0;

    if (isIgnoredPhysicType(otherType)) return;
    if (otherType == kTypeGoal) {
        // A goal sets its reason only if no reason exists yet and the bike has not crashed.
        if (_gh->deathReason() == 0 && !_isCrashed) _gh->setDeathReason(GameHelper::kDeathGoal);
        return;
    }
    if (other && other->userData4()) {
        // The crash flag is set even for never-break bikes; `checkCrash` clears it for them on the
        // next tick.
        _crashNextTick = true;
        if (_gh->deathReason() == 0 && !isNeverBreak()) _gh->setDeathReason(GameHelper::kDeathCrash);
        return;
    }

    bool validImpact = true;
    switch (object->physicType()) {
        case kTypeRearWheel:
            handleWheelContact(true, object, other, ownFixture, otherFixture, contact);
            break;
        case kTypeFrontWheel:
            handleWheelContact(false, object, other, ownFixture, otherFixture, contact);
            break;
        case kTypeRider:
            // After a crash, the rider only raises slide dust, and only on real touching contacts
            // with a different type outside demos.
            if (_isCrashed) {
                if (otherType != object->physicType() && !ownFixture->IsSensor() && !otherFixture->IsSensor() &&
                    contact->GetManifold()->pointCount > 0 && _demoType == 0) {
                    if (_dirtParticleManager) {
                        _dirtParticleManager->setNextPhysicType(otherType);
                        _dirtParticleManager->createCrashSlideEffectAt(getPointForContact(contact, false),
                                                                       object->getSpeed(), 0);
                    }
                }
            } else if (!isNeverBreak() && ownFixture->GetUserData().pointer == kRiderFixtureTag &&
                       _state >= kStateRiding && !(other && other->userData2() == 1.0f) && !object->userData4()) {
                if (_poBikeFrame) {
                    const b2Vec2 v = _poBikeFrame->getVelocity();
                    // The frame velocity is kept for `createHelmet`.
                    _ptVelocityOnCrash = CGPoint{v.x, v.y};
                }
                _crashNextTick = true;
                if (_gh->deathReason() == 0) _gh->setDeathReason(GameHelper::kDeathCrash);
                _isHeadCrash = object == _poHead.get();
                // Dust from the later crash effect is allowed only for terrain hits.
                validImpact = otherType == kTypeTerrain;
            }
            break;
        case kTypeFrame:
            if (_isCrashed) {
                // With more than 0.2 s of frame air time, `n` stays at 102. Otherwise it grows
                // with spin (0–50 maps to 0–100, plus 2) and speed (0–150 maps to 0–75). For
                // example, spin 25 and speed 75 give 52 + 37.5, truncated to 89.
                int n = 102;
                if (_bikeFrameAirTimeAfterCrash <= 0.2f) {
                    const float spin = std::fabs(object->getAngularVelocity());
                    n = static_cast<int>(static_cast<int>(map(spin, 0, 50, 0, 100) + 2) +
                                         map(object->getSpeed(), 0, 150, 0, 75));
                }
                // Gravel plays only when dust was made and the frame had flown over 0.25 s. Every
                // frame contact then restarts that timer.
                if (math()->getRandomBoolWithChance(n) &&
                    createCrashParticleForBumpingObject(object, other, contact) && _bikeFrameAirTimeAfterCrash > 0.25f)
                    playGravel(object->getSpeed());
                _bikeFrameAirTimeAfterCrash = 0;
            }
            break;
        default:
            break;
    }

    // The first contact point of a pending crash is kept for `switchToPhysics`. Each further
    // contact before the crash overwrites it.
    if (_crashNextTick && !_isCrashed) {
        const bool sensor = ownFixture->IsSensor() || otherFixture->IsSensor();
        GameEnginePhysicContact c = GameEnginePhysicContact::contactFromContact(contact, sensor);
        if (c.contactPoints() > 0) {
            _impactPoint = c.points()[0];
            _impactNormal = c.normals()[0];
            _impactForce = std::fabs(c.impactForce());
            _impactUndergroundAngleD = GameEnginePhysicContact::getContactEdgeAngleForFixture(otherFixture, contact);
            _hasValidDataForImpactParticleEffect = validImpact;
        }
    }
}

VM_TICK_CODE void Bike::handleWheelContact(bool rear, GameEnginePhysicObject* own, GameEnginePhysicObject* other,
                              b2Fixture* ownFixture, b2Fixture* otherFixture, b2Contact* contact) {
    const int otherType = other ? other->physicType() : 0;
    const bool countsAsGround = isOtherPhysicTypeAllowedToCountWheelContact(otherType, contact);
    // The front wheel ignores non-ground contacts entirely. The rear wheel still goes on to
    // placing, contact type and air time reset.
    if (!rear && !countsAsGround) return;
    const bool otherDynamic = otherFixture->GetBody()->GetType() == b2_dynamicBody;

    if (countsAsGround) {
        float radians = 0;
        if (rear) {
            _hadRearWheelContactOnce = true;
            _lastRearWheelContactPhysicType = otherType;
            _drivingOnLandscape = otherType == kTypeTerrain;
            _allowCreateDriveParticles = allowDriveParticlesOnPhysicType(otherType);
            _undergroundAngleD = groundAngleFor(*this, otherType, other, otherFixture, contact, radians);
            _undergroundAngleR = radians;
            // Unit vector of the ground angle under the rear wheel.
            _undergroundAnglePT = CGPoint{std::cos(radians), std::sin(radians)};
        } else {
            _hadFrontWheelContactOnce = true;
            _lastFrontWheelContactPhysicType = otherType;
            _undergroundAngleDFront = groundAngleFor(*this, otherType, other, otherFixture, contact, radians);
        }
        checkPlayBump(otherType);
        // A contact without a point keeps the last known contact point.
        const CGPoint p = getPointForContact(contact, false);
        if (!isNoPoint(p)) {
            if (rear) {
                const CGPoint w = own->getPosition();
                // Vector from the contact point to the rear wheel's centre.
                _ptWay = CGPoint{w.x - p.x, w.y - p.y};
                _lastImpactPointRear = p;
            } else {
                _lastImpactPointFront = p;
            }
        }
    }

    // Settling on the start: each wheel that lands is held in place.
    if (_state == kStatePlacing && (!rear || !ownFixture->IsSensor())) {
        if (own->body()) own->body()->SetLinearDamping(10000);
        (rear ? _rearWheelFoundStartPosition : _frontWheelFoundStartPosition) = true;
    }
    // 1 means a dynamic other body and 0 any other. Sensor contacts leave the value as it was.
    if (!otherFixture->IsSensor()) (rear ? _rearWheelContactType : _frontWheelContactType) = otherDynamic ? 1 : 0;

    float& airTime = rear ? _airTimeBack : _airTimeFront;
    const int lastType = rear ? _lastRearWheelContactPhysicType : _lastFrontWheelContactPhysicType;
    // Landing dust needs more than 1 s of that wheel's air time at speed over 30. It uses the last
    // ground type recorded, which a non-ground rear contact leaves unchanged.
    if (_absoluteSpeed > 30 && airTime > 1 && !_isCrashed && _state == kStateRiding && _demoType == 0 &&
        lastType != kTypeLevelVehicleFrame) {
        if (_dirtParticleManager) {
            _dirtParticleManager->setNextPhysicType(lastType);
            _dirtParticleManager->createBumpEffectAt(rear ? _lastImpactPointRear : _lastImpactPointFront,
                                                     _absoluteSpeed, rear ? _undergroundAngleD : _undergroundAngleDFront,
                                                     _vVelocityPreCollision.x);
        }
    }
    // This is the only reset of the per-wheel air timer that `updateAirTime` grows.
    airTime = 0;

    if (_isCrashed) {
        float& sinceContact = rear ? _rearWheelAirTimeAfterCrash : _frontWheelAirTimeAfterCrash;
        float& sinceBump = rear ? _airTimeAfterCrashWheelRear : _airTimeAfterCrashWheelFront;
        const CGPoint where = rear ? own->getPosition() : _lastImpactPointFront;
        // After a crash, a wheel bumps with gravel and dust only if it has been off contact for
        // over 0.25 s and airborne for over 0.35 s, and is on screen. The front wheel is checked
        // at its last impact point.
        if (sinceContact > 0.25f && sinceBump > 0.35f && GameEngineCamera::Instance()->isVisibleOnScreen(where)) {
            if (own->getSpeed() > 20) playGravel(own->getSpeed());
            createCrashParticleForBumpingObject(own, other, contact);
        }
        sinceBump = 0;
    }
    (rear ? _rearWheelAirTimeAfterCrash : _frontWheelAirTimeAfterCrash) = 0;
}

float Bike::getUndergroundAngleDFromFixture(b2Fixture* fixture, bool invertedWinding) const {
    if (!fixture || !fixture->GetShape()) return kNoGroundAngle;
    float angle;
    const b2Shape* shape = fixture->GetShape();
    if (shape->GetType() == b2Shape::e_edge) {
        const auto* edge = static_cast<const b2EdgeShape*>(shape);
        angle = edgeAngleD(edge->m_vertex1, edge->m_vertex2, invertedWinding);
    } else if (shape->GetType() == b2Shape::e_polygon) {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        // A polygon uses its first side. Other shapes, missing shapes and polygons with fewer than
        // two vertices give `kNoGroundAngle`.
        if (polygon->m_count < 2) return kNoGroundAngle;
        angle = edgeAngleD(polygon->m_vertices[0], polygon->m_vertices[1], invertedWinding);
    } else {
        return kNoGroundAngle;
    }
    // The edge angle is local to its body, so the body's rotation is added.
    return angle + fixture->GetBody()->GetAngle() * kRadToDeg;
}

// Returns the first world manifold point in points, or `kNoPoint` when there is no contact or no
// manifold point.
CGPoint Bike::getPointForContact(b2Contact* contact, bool isSensorInvolved) const {
    if (!contact) return kNoPoint;
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    const b2Transform& xfA = a->GetBody()->GetTransform();
    const b2Transform& xfB = b->GetBody()->GetTransform();
    b2WorldManifold wm;
    if (isSensorInvolved) {
        // Sensors keep no manifold: evaluate one now.
        b2Manifold m;
        contact->Evaluate(&m, xfA, xfB);
        if (m.pointCount == 0) return kNoPoint;
        wm.Initialize(&m, xfA, a->GetShape()->m_radius, xfB, b->GetShape()->m_radius);
    } else {
        if (contact->GetManifold()->pointCount == 0) return kNoPoint;
        contact->GetWorldManifold(&wm);
    }
    return GameEnginePhysic::toPoints(wm.points[0]);
}

bool Bike::createCrashParticleForBumpingObject(GameEnginePhysicObject* object, GameEnginePhysicObject* other,
                                               b2Contact* contact) {
    return createCrashDust(object, other, contact, true);
}

void Bike::animatedCharacterCollision(GameEngineAnimatedCharacterComponent* component, GameEnginePhysicObject* other,
                                      b2Contact* contact) {
    // Animated characters get crash dust without the on-screen test.
    if (component) createCrashDust(component->physicObject(), other, contact, false);
}

bool Bike::createCrashDust(GameEnginePhysicObject* object, GameEnginePhysicObject* other, b2Contact* contact,
                           bool onScreenOnly) {
    // Dust needs a non-demo run, a different type on the other side, no sensor and a real contact
    // point.
    if (!object || !contact || _demoType != 0) return false;
    const int otherType = other ? other->physicType() : 0;
    if (object->physicType() == otherType) return false;
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) return false;
    if (onScreenOnly && !GameEngineCamera::Instance()->isVisibleOnScreen(object->getPosition())) return false;
    const CGPoint p = getPointForContact(contact, false);
    if (isNoPoint(p)) return false;
    if (_dirtParticleManager) {
        _dirtParticleManager->setNextPhysicType(otherType);
        _dirtParticleManager->createCrashSlideEffectAt(p, object->getSpeed(), 0);
    }
    return true;
}

// --- crash tests -------------------------------------------------------------

VM_TICK_CODE void Bike::checkCrash() {
    if (_isCrashed) return;
    // Never-break clears any pending crash first. The fall-out test after it still sets the flag,
    // so falling out crashes every bike.
    if (isNeverBreak()) _crashNextTick = false;
    else if (_gh->forceBikeCrash()) _crashNextTick = true;
    if (getPositionY() < kFallOutY) {
        if (_gh->deathReason() == 0) _gh->setDeathReason(GameHelper::kDeathFellOut);
        _crashNextTick = true;
        _gh->setInstantSummary(true);
    }
    if (_crashNextTick) {
        crash();
        // Cleared after `crash()` so the next tick starts without a pending crash.
        _crashNextTick = false;
    }
}

VM_TICK_CODE void Bike::checkSpeedCrash() {
    if (_prevAbsoluteSpeed <= 0 || isNeverBreak() || !_bikeInfo) return;
    // The threshold is the bike's break strength percent of 40; for example, 50% gives 20. Planks
    // triple it. Air over 0.5 s lowers it down to 0.905 times at 5 s.
    float threshold = _bikeInfo->breakStrengthPercent() * 0.01f * 40;
    if (_lastRearWheelContactPhysicType == kTypePlank || _lastFrontWheelContactPhysicType == kTypePlank) threshold *= 3;
    if (_airTime > 0.5f) threshold *= cmap(_airTime, 0.5f, 5, 1, 0.905f);
    // A crash happens when speed changes by more than the scaled threshold in one tick. A previous
    // speed of zero or less skips the test.
    if (std::fabs(_prevAbsoluteSpeed - _absoluteSpeed) > threshold * _gh->breakModifier()) crash();
}

VM_TICK_CODE void Bike::checkAfterCrashParts() {
    if (!_isCrashed || !_poPedalHelper || !_poPedalHelper->body()) return;
    const float w = _poPedalHelper->getAngularVelocity();
    // Above 5 rad/s, damping rises from 0 to 100 across 5–50 rad/s.
    if (w > 5) _poPedalHelper->body()->SetAngularDamping(cmap(w, 5, 50, 0, 100));
}

// --- the crash ---------------------------------------------------------------

void Bike::crash() {
    if (_isCrashed) return;
    // Split chances are rolled first, from the speed and head-crash flag held at this moment.
    calculateBodySplitChance();
    turnOffRocket();

    // The wheels come off and the rider's hold on the frame goes; the wheel
    // joint handles read null from here on.
    for (GameEnginePhysicObject* po : {_poWheelFront.get(), _poWheelRear.get(), _poBikeFrame.get()})
        if (po) po->removeAllJoints();
    resetWheelDamping();
    for (GameEnginePhysicObject* po : {_poWheelRear.get(), _poWheelFront.get(), _poBikeFrame.get()})
        if (po) po->setRestitution(0.5f);

    if (_bikeInfo) {
        // Random choice among the three crash sounds. A missing file plays nothing.
        const int pick = math()->getRandomFrom(0, 2);
        const std::string& file = pick == 0   ? _bikeInfo->audioBikeCrash1()
                                  : pick == 1 ? _bikeInfo->audioBikeCrash2()
                                              : _bikeInfo->audioBikeCrash3();
        if (!file.empty()) {
            float gain = _demoType != 0 ? 0.35f : 1.0f;
            // At the goal, the crash sound fades with time after finishing: 1 at 0 s and 0 from 5
            // s.
            if (_gh->deathReason() == GameHelper::kDeathGoal) gain *= cmap(_timeAfterFinish, 0, 5, 1, 0);
            GameEngineAudio::Instance()->playEffectPitchGain(file, math()->getRandomFrom(100, 105) * 0.01f, gain);
        }
    }

    setEngineIdle(true);
    _isCrashed = true;
    _gh->setBikeCrashed(true);
    if (_sndIdle) _sndIdle->stop();
    if (_sndBrake) _sndBrake->stop();

    switchToPhysics();

    const float destination = _gh->cameraOverallScaleDestination();
    if (destination != 1.0f) {
        // The camera destination is pulled toward 1: 0.5–1.5 maps to 0.9–1.1. The modify speed is
        // a fixed clamped value of about 0.0029.
        _gh->setCameraOverallScaleDestination(map(destination, 0.5f, 1.5f, 0.9f, 1.1f));
        _gh->setCameraOverallScaleModifySpeed(cmap(30, 1, 100, 0.001f, 0.0075f));
    }

    // The brake handle now holds a looping scrape stream, which is not started here.
    _sndBrake = GameEngineAudioStream::streamWithFile("snowScrape.wav");
    if (_sndBrake) _sndBrake->setLooping(true);

    if (_gh->deathReason() != GameHelper::kDeathGoal) {
        const bool quiet = _demoType != 0;
        const bool pain = math()->getRandomBoolWithChance(35);
        if (pain && _audio) _audio->playPainSound(quiet, _bikeInfo && _bikeInfo->isFemale());
        // A bone sound follows a pain sound at 15% and plays alone at 35%.
        const bool bone = math()->getRandomBoolWithChance(pain ? 15 : 35);
        if (bone && _audio) _audio->playBoneSound(quiet);
    }

    // The clones join the rider bodies before air infos are paired and density and friction are
    // set. The limb clones therefore get them too.
    cloneLimbs();
    createAirInfos();
    setBikerFixturesDensity(0.2f);
    setBikerFixturesFriction(0.5f);

    if (_splitHead) {
        // A split head loses its weld. `cloneLimbs` skipped the head hinge in that case, so the
        // head flies free.
        destroyJoint("jtHeadWeld");
        if (_poHead && _poHead->body()) _poHead->body()->SetAngularDamping(1.5f);
    }
}

void Bike::calculateBodySplitChance() {
    const float s = _absoluteSpeed;
    GameEngineMath* m = math();
    // Head crashes scale 0–250 speed to 0–60.125%, others 0–400 to 0–18.5%. For example, a head
    // crash at 125 gives 30%.
    if (_isHeadCrash) _splitHead = m->getRandomBoolWithChance(static_cast<int>(cmap(s, 0, 250, 0, 60.125f)));
    else _splitHead = m->getRandomBoolWithChance(static_cast<int>(cmap(s, 0, 400, 0, 18.5f)));
    // Hip and feet splits need a speed above about 54. The feet are only tried when the hip stays
    // whole, so at most one of the two splits.
    if (s > 54.054054f) {
        _splitHip = m->getRandomBoolWithChance(static_cast<int>(cmap(s, 54.054054f, 250, 0, 32.375f)));
        if (!_splitHip) _splitFeet = m->getRandomBoolWithChance(static_cast<int>(cmap(s, 54.054054f, 250, 0, 18.5f)));
    }
}

void Bike::switchToPhysics() {
    // Only demo runs make the crash effect here, from the impact data recorded at contact.
    if (_demoType != 0 && _hasValidDataForImpactParticleEffect && _dirtParticleManager)
        _dirtParticleManager->createCrashEffectAt(_impactPoint, _impactForce, _impactUndergroundAngleD);
}

void Bike::setBikerFixturesDensity(float density) {
    for (const Ref<GameEnginePhysicObject>& po : _bikerBodies) po->setDensityToFixtures(density);
}

void Bike::setBikerFixturesFriction(float friction) {
    for (const Ref<GameEnginePhysicObject>& po : _bikerBodies) po->setFriction(friction);
}

b2Joint* Bike::createLimbJoint(GameEnginePhysicObject* a, GameEnginePhysicObject* b, const b2Vec2& anchor,
                               float lower, float upper, float referenceAngle) {
    // Joins two bodies with a limited hinge without motor. It returns null if either body is
    // missing.
    if (!a || !b || !a->body() || !b->body()) return nullptr;
    b2RevoluteJointDef def;
    def.Initialize(a->body(), b->body(), anchor);
    def.referenceAngle = referenceAngle;
    def.enableLimit = true;
    def.lowerAngle = lower;
    def.upperAngle = upper;
    def.enableMotor = false;
    return world()->createJoint(def);
}

void Bike::cloneLimbs() {
    auto cloneRiderPart = [this](const char* name) -> GameEnginePhysicObject* {
        GameEnginePhysicModelBody* clone = clonePhysicObject(name);
        GameEnginePhysicObject* po = clone ? clone->physicObject() : nullptr;
        if (!po) return nullptr;
        // A shared negative group keeps the clones from colliding with each other in Box2D.
        po->setGroupIndex(-2);
        setObjectAsBikerBody(po);
        return po;
    };
    auto revolute = [](b2Joint* j) -> b2RevoluteJoint* {
        return j && j->GetType() == e_revoluteJoint ? static_cast<b2RevoluteJoint*>(j) : nullptr;
    };
    auto releaseHelper = [](GameEnginePhysicObject* helper) {
        if (!helper || !helper->body()) return;
        helper->removeAllJoints();
        helper->body()->SetEnabled(false);
    };
    // The hip hinge range is about -86° to 18°.
    constexpr float kHipLower = -1.5009831f;
    constexpr float kHipUpper = 0.31415927f;

    GameEnginePhysicObject* torso = getPhysicObject("bdTorso");
    GameEnginePhysicObject* upperLeg = getPhysicObject("bdUpperLeg");
    GameEnginePhysicObject* helper = getPhysicObject("bdHelper");
    GameEnginePhysicObject* upperLegClone = cloneRiderPart("bdUpperLeg");
    GameEnginePhysicObject* lowerLegClone = cloneRiderPart("bdLowerLeg");
    const b2Vec2 hip = helper && helper->body() ? helper->body()->GetPosition() : b2Vec2(0, 0);
    if (torso && torso->body()) torso->body()->SetAngularDamping(0);

    // Neither split ties the torso to the upper leg. A hip split ties the clone leg to the
    // original upper leg instead of the torso. A feet split leaves the clone leg unattached.
    if (!_splitHip && !_splitFeet) createLimbJoint(torso, upperLeg, hip, kHipLower, kHipUpper, 0);
    // The hip position is read before the helper is disabled.
    releaseHelper(helper);
    if (!_splitFeet) createLimbJoint(_splitHip ? upperLeg : torso, upperLegClone, hip, kHipLower, kHipUpper, 0);
    if (b2RevoluteJoint* knee = revolute(getJoint("jtKnee"))) {
        knee->EnableLimit(true);
        // The clone knee copies the original knee's anchor, limits and reference angle.
        createLimbJoint(upperLegClone, lowerLegClone, knee->GetAnchorA(), knee->GetLowerLimit(),
                        knee->GetUpperLimit(), knee->GetReferenceAngle());
    }

    GameEnginePhysicObject* upperArm = getPhysicObject("bdUpperArm");
    GameEnginePhysicObject* lowerArm = getPhysicObject("bdLowerArm");
    if (upperArm && upperArm->body()) upperArm->body()->SetAngularDamping(0);
    if (lowerArm && lowerArm->body()) lowerArm->body()->SetAngularDamping(0);
    GameEnginePhysicObject* upperArmClone = cloneRiderPart("bdUpperArm");
    GameEnginePhysicObject* lowerArmClone = cloneRiderPart("bdLowerArm");
    if (b2RevoluteJoint* shoulder = revolute(getJoint("jtShoulder"))) {
        // The clone upper arm hangs from whatever body holds the original shoulder, with the same
        // limits.
        GameEnginePhysicObject* shoulderBody = GameEnginePhysicWorld::objectForBody(shoulder->GetBodyA());
        createLimbJoint(shoulderBody, upperArmClone, shoulder->GetAnchorA(), shoulder->GetLowerLimit(),
                        shoulder->GetUpperLimit(), shoulder->GetReferenceAngle());
        shoulder->EnableLimit(true);
    }
    if (b2RevoluteJoint* elbow = revolute(getJoint("jtElbow")))
        createLimbJoint(upperArmClone, lowerArmClone, elbow->GetAnchorA(), elbow->GetLowerLimit(),
                        elbow->GetUpperLimit(), elbow->GetReferenceAngle());
    releaseHelper(helper);

    if (!_splitHead) {
        if (GameEnginePhysicModelJoint* weld = getModelJoint("jtHeadWeld")) {
            // The weld is softened, and a hinge of about -38° to 30° keeps the head within a
            // range.
            weld->setFrequencyHz(3);
            weld->setDampingRatio(1);
            if (b2Joint* j = weld->joint()) createLimbJoint(torso, _poHead, j->GetAnchorA(), -0.6632251f, 0.5235988f, 0);
        }
    }
}

void Bike::createHelmet() {
    // A helmet exists at most once, because `_poHelmet` is set only on success.
    if (!_bikeInfo || _poHelmet || !_poHead || !_physicShapeDefintionStorage) return;
    if (_bikeInfo->frameHeadOnly().empty() || _bikeInfo->frameHelmetOnly().empty()) return;
    const float speed = std::hypot(static_cast<float>(_ptVelocityOnCrash.x), static_cast<float>(_ptVelocityOnCrash.y));
    if (speed < 35) return;
    int chance;
    // A head crash at speed 192.5 gives 56%, and any other crash at that speed gives 26%. Head
    // crashes above 275 always lose the helmet.
    if (_isHeadCrash) chance = speed > 275 ? 100 : static_cast<int>(map(speed, 35, 350, 23, 90));
    else chance = static_cast<int>(map(speed, 35, 350, 2, 50));
    if (!math()->getRandomBoolWithChance(chance)) return;
    Ref<GameEnginePhysicObject> helmet = GameEnginePhysicObject::objectWithDelegate(this);
    if (!helmet->createFromDefintion(_physicShapeDefintionStorage.get(), _bikeInfo->frameHelmetOnly(), world(),
                                     _poHead->getPos(), CGPointZero, CGPoint{1, 1}, 0.3f, 0.7f, 0.15f, false, false))
        return;
    helmet->setGroupIndex(-2);
    helmet->setPhysicType(kTypeRider);
    helmet->setLinearVelocity(_ptVelocityOnCrash);
    const float spin = math()->getRandomFrom(50, 100) * 0.1f;
    // Random spin of 5 to 10 in either direction.
    helmet->setAngularVelocity(math()->getRandomBool() ? spin : -spin);
    if (GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet()) {
        if (sheet->containsFrameName(_bikeInfo->frameHelmetOnly()))
            if (Ref<CCSprite> image = sheet->spriteWithFrame(_bikeInfo->frameHelmetOnly(), helmet->getPos()))
                helmet->setSprite(image.get());
        // The head sprite switches to the head-only frame once the helmet is off.
        if (_poHead->sprite() && sheet->containsFrameName(_bikeInfo->frameHeadOnly()))
            sheet->setFrame(_bikeInfo->frameHeadOnly(), _poHead->sprite());
    }
    _poHelmet = helmet;
}
