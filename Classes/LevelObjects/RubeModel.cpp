/*
 * Wraps a Vehicle built from a model file as a level node. Initialisation checks the Keys and
 * loads the model at the node's position. Activation creates the vehicle's physics and applies the
 * tyre and motor overrides, and ticking drives it. Removal waits until the player is far enough
 * away, then unparses the vehicle.
 */
#include "RubeModel.h"

#include <cmath>

#include "GameEngineDevice.h"
#include "GameEngineLandscapeClasses.h"
#include "GameHelper.h"
#include "Log.h"

Ref<GameEngineLandscapeNode> RubeModel::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<RubeModel>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

void RubeModel::registerNodeClass() {
    GameEngineLandscapeClasses::registerNodeClass({"RubeModel", GameEngineLandscapeClasses::Kind::Object,
                                                   &RubeModel::nodeWithDict, &RubeModel::rubeModelParameters()});
}

const LandscapeParameterTable& RubeModel::rubeModelParameters() {
    using T = RubeModel;
    using P = LandscapeParameterType;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeGameObject::objectParameters(),
        {
            {"file", P::String,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setFile(v.stringValue()); })},
            {"wheelDamping", P::Float,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setWheelDamping(v.floatValue()); })},
            {"motorTorque", P::Float,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setMotorTorque(v.floatValue()); })},
        });
    return table;
}

bool RubeModel::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    _wheelDamping = 0;
    _motorTorque = 0;
    if (!GameEngineLandscapeGameObject::initWithDict(dict, landscape)) return false;
    // Negative or non-finite values fall back to 0, which onCreate reads as keeping the model's
    // own value.
    if (!std::isfinite(_wheelDamping) || _wheelDamping < 0) _wheelDamping = 0;
    if (!std::isfinite(_motorTorque) || _motorTorque < 0) _motorTorque = 0;
    _gh = GameHelper::Instance();
    // The count goes up for every node that gets past the base initialisation, inert ones
    // included.
    _gh->setVehicleCount(_gh->vehicleCount() + 1);
    if (_file.empty()) {
        VMLog("RubeModel: node '%s' names no model file; it stays inert", name().c_str());
        // An inert node still returns true, so the rest of the level goes on loading.
        return true;
    }
    _vehicle = Vehicle::vehicleWithModel(_file, position());
    if (!_vehicle) VMLog("RubeModel: no usable vehicle model '%s'; the node stays inert", _file.c_str());
    return true;
}

void RubeModel::onCreate() {
    // Overrides are applied only when the physics came up, and only for positive values.
    if (_vehicle && _vehicle->createPhysics()) {
        if (_wheelDamping > 0) _vehicle->setWheelDamping(_wheelDamping);
        if (_motorTorque > 0) _vehicle->setMotorTorque(_motorTorque);
    }
    GameEngineLandscapeGameObject::onCreate();
}

void RubeModel::tick(double dt) {
    if (_vehicle) _vehicle->tick(dt);
}

bool RubeModel::allowedToRemove() {
    if (!GameEngineLandscapeGameObject::allowedToRemove()) return false;
    // The distance is measured from the vehicle when there is one, since it may have driven away
    // from the node. With a screen 480 wide, a distance of 500 allows removal and 400 does not.
    const CGPoint v = _vehicle ? _vehicle->getPosition() : position();
    const CGPoint p = GameHelper::Instance()->playerPosition();
    const double distance = std::hypot(v.x - p.x, v.y - p.y);
    return distance > GameEngineDevice::Instance()->logicalScreenSize().width;
}

void RubeModel::onRemove() {
    if (_vehicle) _vehicle->unparse();
    GameEngineLandscapeGameObject::onRemove();
}
