/*
 * Loads a vehicle model, builds its physics, and checks that the model has a frame and two wheel
 * joints. Each tick, suspension travel becomes a metal-stress gain for the shared sound player.
 * createPhysics must succeed before tick or getPosition see any body. unparse clears the cached
 * frame and joint pointers before the model's parts go.
 */
#include "Vehicle.h"

#include <algorithm>
#include <cmath>

#include "GameEngineMath.h"
#include "Log.h"
#include "MetalSoundPlayer.h"

namespace {
b2WheelJoint* wheelJoint(b2Joint* joint) {
    // Gives null for a missing joint or a joint of another type, so createPhysics rejects a model
    // whose named joint is not a wheel joint.
    return joint && joint->GetType() == e_wheelJoint ? static_cast<b2WheelJoint*>(joint) : nullptr;
}
}  // namespace

Ref<Vehicle> Vehicle::vehicleWithModel(const std::string& file, const CGPoint& position) {
    auto v = makeRef<Vehicle>();
    if (!v->initWithModel(file, position)) return {};
    return v;
}

bool Vehicle::initWithModel(const std::string& file, const CGPoint& position) {
    _file = file;
    _position = position;
    _metalSoundPlayer = MetalSoundPlayer::Instance();
    return initFromFile(file, false);
}

Vehicle::~Vehicle() { _poFrame = nullptr; }

bool Vehicle::createPhysics() {
    if (!_usable) return false;
    parse();
    _poFrame = getPhysicObject("bdFrame");
    _jtFront = wheelJoint(getJoint("jtWheelFront"));
    _jtRear = wheelJoint(getJoint("jtWheelRear"));
    if (!_poFrame || !_poFrame->hasBody() || !_jtFront || !_jtRear) {
        VMLog("Vehicle: model '%s' lacks \"bdFrame\" or the wheel joints \"jtWheelFront\"/\"jtWheelRear\"; "
              "the vehicle stays inert",
              _file.c_str());
        // Marking the model unusable makes every later createPhysics call return at once, which
        // keeps the log to a single line.
        _usable = false;
        unparse();
        return false;
    }
    _poFrame->setFriction(kFrameFriction);
    _poFrame->setPhysicType(kFramePhysicType);
    setPosition(_position);
    return true;
}

void Vehicle::setWheelDamping(float damping) {
    for (const char* name : {"bdTyreFront", "bdTyreRear"})
        if (GameEnginePhysicObject* tyre = getPhysicObject(name); tyre && tyre->body())
            tyre->body()->SetAngularDamping(damping);
}

void Vehicle::setMotorTorque(float torque) {
    for (b2WheelJoint* joint : {_jtFront, _jtRear}) {
        if (!joint) continue;
        joint->EnableMotor(true);
        joint->SetMaxMotorTorque(torque);
    }
}

void Vehicle::tick(double dt) {
    (void)dt;
    if (!isParsed() || !_jtFront || !_jtRear) return;
    const float front = std::fabs(_jtFront->GetJointTranslation());
    const float rear = std::fabs(_jtRear->GetJointTranslation());
    // The sound starts once either wheel passes 0.35 m, but the gain follows the rear wheel only.
    // A rear travel of 0.925 m maps to 0.5, and 1.5 m or more maps to 1. If only the front passes
    // 0.35 m and the rear stays below it, the gain is 0.
    if (std::max(front, rear) > kStressStart)
        _metalSoundPlayer->gainOccurred(
            GameEngineMath::Instance()->scaleValueWithSourceClamped(rear, kStressStart, kStressFull, 0, 1));
}

CGPoint Vehicle::getPosition() const {
    if (_poFrame && _poFrame->hasBody()) return _poFrame->getPosition();
    return _position;
}

void Vehicle::unparse() {
    _poFrame = nullptr;
    // The joints are raw pointers into the world; clearing them before the base unparse makes
    // tick's null check stop it from reading them afterwards.
    _jtFront = _jtRear = nullptr;
    GameEnginePhysicModel::unparse();
}
