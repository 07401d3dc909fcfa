#pragma once
// A driverless level vehicle (a cart, a wagon): a physics model with a frame
// "bdFrame" and two tyres "bdTyreFront", "bdTyreRear" on the wheel joints
// "jtWheelFront", "jtWheelRear". It rolls under physics, optionally driven by
// its wheel motors, and makes the metal-stress sound when its suspension is
// compressed hard. The bike treats its frame (physic type 28) as ground.

#include <box2d/box2d.h>

#include <string>

#include "GameEnginePhysicModel.h"
#include "GameEnginePhysicObject.h"
#include "GameEnginePhysicWorld.h"
#include "Geometry.h"
#include "Ref.h"

class MetalSoundPlayer;

class Vehicle : public GameEnginePhysicModel {
public:
    static constexpr int kFramePhysicType = 28;
    static constexpr float kFrameFriction = 0.6f;
    // Suspension travel (m) from which the vehicle is heard, and at which the
    // demand reaches its full gain.
    static constexpr float kStressStart = 0.35f;
    static constexpr float kStressFull = 1.5f;

    // Null when the model file cannot be read.
    static Ref<Vehicle> vehicleWithModel(const std::string& file, const CGPoint& position);
    // Reads the file without building it.
    bool initWithModel(const std::string& file, const CGPoint& position);
    ~Vehicle() override;

    // Builds bodies and joints at the stored position. False, logged once,
    // when the model lacks its frame or a wheel joint; the vehicle then
    // takes its parts out of the world again and stays inert.
    bool createPhysics();
    void setWheelDamping(float damping);
    void setMotorTorque(float torque);
    void tick(double dt);
    // The frame's position (points), or the stored position while unbuilt.
    CGPoint getPosition() const;
    // Lets the frame and wheel joints go, then the model's parts.
    void unparse() override;

    bool isUsable() const { return _usable; }
    GameEnginePhysicObject* poFrame() const { return _poFrame.get(); }
    b2WheelJoint* jtFront() const { return _jtFront; }
    b2WheelJoint* jtRear() const { return _jtRear; }
    const CGPoint& position() const { return _position; }
    const std::string& file() const { return _file; }

private:
    Ref<GameEnginePhysicObject> _poFrame;
    b2WheelJoint* _jtFront = nullptr;
    b2WheelJoint* _jtRear = nullptr;
    MetalSoundPlayer* _metalSoundPlayer = nullptr;
    CGPoint _position{0, 0};
    std::string _file;
    bool _usable = true;
};
