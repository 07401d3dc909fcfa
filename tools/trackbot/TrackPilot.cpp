#include "TrackPilot.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Bike.h"
#include "Bridge.h"
#include "GameEnginePhysic.h"
#include "GameEnginePhysicObject.h"
#include "Landscape.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double wrap(double a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// The physic type of a bridge's planks: moving, yet ground to ride on.
constexpr int kBridgePlankType = 27;
// The speed (m/s) the pilot keeps to on and just before a bridge.
constexpr double kBridgeSpeed = 36;
// How much lower (m) a bridge's far holder hangs than its near one for the
// pilot to take it at speed: a slow bike sinks into a downhill bridge and
// meets its far lip.
constexpr double kDownhillBridgeDrop = 1.5;

bool isBridgePlank(b2Body* body) {
    auto* object = reinterpret_cast<GameEnginePhysicObject*>(body->GetUserData().pointer);
    return object && object->physicType() == kBridgePlankType;
}

// The nearest static, solid fixture a ray meets, or a bridge plank; sensors
// and other moving bodies (the bike, its rider, loose planks) are passed
// through.
class GroundRay : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        if (fixture->IsSensor()) return -1;
        if (fixture->GetBody()->GetType() != b2_staticBody && !isBridgePlank(fixture->GetBody())) return -1;
        hit = true;
        bridge = isBridgePlank(fixture->GetBody());
        this->point = point;
        this->normal = normal;
        return fraction;
    }
    bool hit = false, bridge = false;
    b2Vec2 point{0, 0}, normal{0, 1};
};

struct Ground {
    bool found = false;
    double y = 0;
    bool bridge = false;  // a bridge's plank
};

// The ground's height at x below `fromY` (within `depth` metres).
Ground groundAt(b2World* world, double x, double fromY, double depth = 60) {
    GroundRay ray;
    world->RayCast(&ray, b2Vec2(float(x), float(fromY)), b2Vec2(float(x), float(fromY - depth)));
    return {ray.hit, ray.hit ? double(ray.point.y) : 0, ray.bridge};
}

double slopeAt(b2World* world, double x, double fromY, double half = 0.6) {
    Ground a = groundAt(world, x - half, fromY), b = groundAt(world, x + half, fromY);
    if (!a.found || !b.found) return 0;
    return std::atan2(b.y - a.y, 2 * half);
}

double wheelRadius(b2Body* wheel) {
    if (!wheel) return 0.4;
    for (b2Fixture* f = wheel->GetFixtureList(); f; f = f->GetNext())
        if (f->GetShape()->GetType() == b2Shape::e_circle) return f->GetShape()->m_radius;
    return 0.4;
}

}  // namespace

int TrackPilot::variantCount(PilotMode mode) { return mode == PilotMode::Fast ? 4 : 1; }

void TrackPilot::learnLevel(const Landscape& level) {
    // Object nodes named "frontFlipSpot..." mark where stunt flips turn
    // forward (the box's width, in metres).
    for (const auto& node : level.nodes()) {
        if (node->name().rfind("frontFlipSpot", 0) != 0) continue;
        const CGRect box = node->boundingBox();
        addFrontFlipSpot(box.origin.x / GameEnginePhysic::kPointsPerMeter,
                         (box.origin.x + box.size.width) / GameEnginePhysic::kPointsPerMeter);
    }
    // The bridges' spans (as a bridge lays its holders), so the pilot knows
    // which ones run downhill.
    for (const auto& node : level.nodes()) {
        if (!dynamic_cast<Bridge*>(node.get())) continue;
        const double a = -double(node->rotation()) * kPi / 180, half = node->size().width / 2;
        const CGPoint mid = node->position();
        double x0 = mid.x - std::cos(a) * half, y0 = mid.y - std::sin(a) * half;
        double x1 = mid.x + std::cos(a) * half, y1 = mid.y + std::sin(a) * half;
        if (x0 > x1) std::swap(x0, x1), std::swap(y0, y1);
        const double m = GameEnginePhysic::kPointsPerMeter;
        addBridge(x0 / m, y0 / m, x1 / m, y1 / m);
    }
}

PilotTuning TrackPilot::tuningFor(PilotMode mode, int variant) {
    PilotTuning t;
    switch (mode) {
        case PilotMode::Standard: break;
        case PilotMode::Fast:
            // Variants: tighter or looser lean, flatter or nose-up landings.
            switch (variant) {
                case 0: t.leanDeadband = 0.08, t.groundTolerance = 0.2, t.landingNoseUp = 0.05; break;
                case 1: t.leanDeadband = 0.05, t.groundTolerance = 0.12, t.landingNoseUp = 0.0; break;
                case 2: t.leanDeadband = 0.12, t.groundTolerance = 0.3, t.landingNoseUp = 0.1; break;
                default: t.leanDeadband = 0.08, t.groundTolerance = 0.4, t.landingNoseUp = 0.0, t.throttleOffPitch = 0.9; break;
            }
            break;
        case PilotMode::Careful:
            t.speedCap = 46;
            t.brakeBeforeCrests = true;
            t.groundTolerance = 0.25;
            break;
        case PilotMode::Stunt: t.stunts = true; break;
    }
    return t;
}

PilotKeys TrackPilot::decide(Bike* bike, b2World* world, double step) {
    PilotKeys keys;
    GameEnginePhysicObject* frameObject = bike->poBikeFrame();
    b2Body* frame = frameObject ? frameObject->body() : nullptr;
    b2Body* rear = bike->wheelRear();
    b2Body* front = bike->wheelFront();
    if (!frame || !rear || !front || !world) return keys;

    const double angle = wrap(frame->GetAngle());
    const b2Vec2 v = frame->GetLinearVelocity();
    const double speed = std::hypot(v.x, v.y);
    const b2Vec2 rp = rear->GetPosition(), fp = front->GetPosition();
    const double radius = wheelRadius(rear);
    const bool grounded = bike->hasRearWheelContact() || bike->hasFrontWheelContact();

    if (_wasInAir) _airTurn += wrap(angle - _lastAngle);
    _lastAngle = angle;

    if (!grounded) {
        if (!_wasInAir) {
            _wasInAir = true;
            _airTurn = 0;
        }
        // The flight path of the rear wheel until it meets the ground.
        const b2Vec2 g = world->GetGravity();
        double px = rp.x, py = rp.y, vx = rear->GetLinearVelocity().x, vy = rear->GetLinearVelocity().y;
        double tLand = 0, landX = px, landY = py;
        bool lands = false;
        const double dt = 1.0 / 30;
        for (double t = dt; t < 8.0; t += dt) {
            px += vx * dt, py += vy * dt;
            vx += g.x * dt, vy += g.y * dt;
            Ground under = groundAt(world, px, py + 2.0);
            if (under.found && py - radius <= under.y + 0.05) {
                tLand = t, landX = px, landY = under.y;
                lands = true;
                break;
            }
        }
        const double target = landingTarget(world, lands, landX, landY);
        // The lean keys set the frame's spin outright (no key: none), so the
        // angle is steered straight to the landing slope. In stunt mode a long
        // flight first turns one whole back turn.
        // A flight long enough for two turns at the lean keys' spin (and
        // the landing) turns two; a front-flip spot turns them forward.
        double error = wrap(target - angle);
        if (_tuning.stunts && lands && _flipPlanned)
            error = _flipSign * ((2 * kPi * _flipTurns - _flipSign * _airTurn) + 0.3);
        // Planned once per flight, in its first ticks (the very first one
        // still sees the lip under the wheel).
        if (_tuning.stunts && lands && !_flipPlanned && !_flipDone && std::fabs(_airTurn) < 0.3 && tLand > 2.0) {
            _flipPlanned = true;
            _flipTurns = tLand > 4.8 ? 2 : 1;
            _flipSign = 1;
            for (const auto& spot : _frontSpots)
                if (rp.x >= spot.first && rp.x <= spot.second) _flipSign = -1;
        }
        if (_flipPlanned && _flipSign * _airTurn > 2 * kPi * _flipTurns - 0.5) {
            _flipPlanned = false;
            _flipDone = true;
        }
        if (error > _tuning.leanDeadband) keys.leanBack = true;
        else if (error < -_tuning.leanDeadband) keys.leanFore = true;
        keys.throttle = true;
        return keys;
    }

    if (_wasInAir) {
        _wasInAir = false;
        if (_airTurn > 2 * kPi - 1.2) ++_backFlips;
        _airTurn = 0;
        _flipPlanned = false;
        _flipDone = false;
    }
    // Along the slope under the wheels.
    Ground gr = groundAt(world, rp.x, rp.y + 1.0), gf = groundAt(world, fp.x, fp.y + 1.0);
    double slope = (gr.found && gf.found) ? std::atan2(gf.y - gr.y, fp.x - rp.x) : 0;
    if (std::fabs(slope) > 1.3) slope = slopeAt(world, frame->GetPosition().x, frame->GetPosition().y + 1.0);
    const double pitch = wrap(angle - slope);

    // The ground ahead: flat enough for a wheelie, or a crest to brake for.
    const double lookX = frame->GetPosition().x + std::max(3.0, std::fabs(v.x) * 0.5);
    Ground ahead = groundAt(world, lookX, frame->GetPosition().y + 3.0, 80);
    const double straightY = frame->GetPosition().y + (lookX - frame->GetPosition().x) * std::tan(slope);
    const bool crestAhead = ahead.found && ahead.y < straightY - 1.5 - 0.8;

    if (getenv("TRACKBOT_DEBUG"))
        fprintf(stderr, "pilot x %.1f y %.1f angle %.2f slope %.2f pitch %.2f rear %d front %d ahead %d %.2f gr %.2f speed %.1f\n",
                rp.x, rp.y, angle, slope, pitch, bike->hasRearWheelContact(), bike->hasFrontWheelContact(), ahead.found,
                ahead.y, gr.y, speed);
    // A wheelie needs speed and a long flat stretch ahead (the front wheel
    // comes down where it ends).
    bool flatAhead = std::fabs(slope) < 0.08;
    for (double d : {10.0, 25.0, 40.0}) {
        Ground g = groundAt(world, rp.x + d, rp.y + 3.0, 80);
        flatAhead = flatAhead && g.found && std::fabs(g.y - gr.y) < 0.3;
    }
    _wheeling = _tuning.stunts && flatAhead && (speed > 45 || (_wheeling && speed > 25));
    if (_wheeling) {
        // A wheelie: the nose held up near 0.45 rad. The throttle pushes the
        // front wheel down (the anti-wheelie assist), so the bike coasts.
        if (pitch < 0.35) keys.leanBack = true;
        else if (pitch > 0.6) keys.leanFore = true;
        keys.throttle = false;
        return keys;
    }
    if (pitch > _tuning.groundTolerance) keys.leanFore = true;
    else if (pitch < -_tuning.groundTolerance) keys.leanBack = true;
    keys.throttle = pitch < _tuning.throttleOffPitch;
    // The careful rider holds back, except in the run-up to a ramp: a jump
    // taken slowly ends in the gap behind it.
    bool rampAhead = false;
    double previous = gr.y;
    for (double d = 7.5; d <= 120; d += 7.5) {
        Ground g = groundAt(world, rp.x + d, rp.y + 12.0, 80);
        if (!g.found) continue;
        // A ramp close by, or a pit (a sheer drop) further on.
        rampAhead = rampAhead || (d <= 80 && g.y > gr.y + 2.5) || previous - g.y > 5;
        previous = g.y;
    }
    if (_tuning.speedCap > 0 && speed > _tuning.speedCap && !rampAhead) keys.throttle = false;
    // A level hanging bridge sags under a fast bike until its far edge trips
    // it: every mode crosses those at a moderate speed, braking for one
    // ahead. A bridge running downhill is taken at speed instead.
    bool bridgeNear = gr.bridge || gf.bridge;
    for (double d = 5; d <= 60 && !bridgeNear; d += 5)
        bridgeNear = groundAt(world, rp.x + d, rp.y + 6.0, 40).bridge;
    if (bridgeNear && speed > kBridgeSpeed && !downhillBridgeAhead(rp.x)) {
        keys.throttle = false;
        keys.brake = speed > kBridgeSpeed + 4 && !gr.bridge && !gf.bridge;
    }
    if (_tuning.brakeBeforeCrests && crestAhead && !rampAhead && speed > _tuning.speedCap * 0.7) {
        keys.throttle = false;
        keys.brake = true;
    }
    (void)step;
    return keys;
}

bool TrackPilot::downhillBridgeAhead(double x) const {
    // The nearest bridge that ends ahead of x and starts within the look-ahead.
    const std::pair<b2Vec2, b2Vec2>* nearest = nullptr;
    for (const auto& span : _bridges)
        if (span.second.x > x && span.first.x < x + 60 && (!nearest || span.first.x < nearest->first.x)) nearest = &span;
    return nearest && nearest->first.y - nearest->second.y > kDownhillBridgeDrop;
}

double TrackPilot::landingTarget(b2World* world, bool lands, double x, double y) const {
    if (!lands) return 0;
    return slopeAt(world, x, y + 1.5) + _tuning.landingNoseUp;
}
