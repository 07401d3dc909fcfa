#pragma once
// The level node of a driverless vehicle. Its "Keys" name the model file and
// may give the tyres an angular damping and the wheel motors a torque (0
// keeps what the model says). The vehicle is built when the landscape
// activates the node, ticked while it is active, and taken out of the world
// once the player is more than a screen width away.
//
// A node whose model cannot be read, or lacks the vehicle's parts, logs and
// stays inert.

#include <string>

#include "GameEngineLandscapeGameObject.h"
#include "Ref.h"
#include "Vehicle.h"

class GameHelper;

class RubeModel : public GameEngineLandscapeGameObject {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;
    // Adds the class to the level loader's registry.
    static void registerNodeClass();

    static const LandscapeParameterTable& rubeModelParameters();
    const LandscapeParameterTable& parameters() const override { return rubeModelParameters(); }

    void onCreate() override;
    void tick(double dt) override;
    bool allowedToRemove() override;
    void onRemove() override;

    const std::string& file() const { return _file; }
    void setFile(const std::string& f) { _file = f; }
    float wheelDamping() const { return _wheelDamping; }
    void setWheelDamping(float d) { _wheelDamping = d; }
    float motorTorque() const { return _motorTorque; }
    void setMotorTorque(float t) { _motorTorque = t; }
    Vehicle* vehicle() const { return _vehicle.get(); }

private:
    std::string _file;
    float _wheelDamping = 0;
    float _motorTorque = 0;
    Ref<Vehicle> _vehicle;
    GameHelper* _gh = nullptr;
};
