#include "Bike.h"

#if __has_include("SmokeEmitter.h")
#include "SmokeEmitter.h"
#else
// The exhaust emitter arrives with the effects.
class SmokeEmitter : public Object {};
#endif

Ref<Bike> Bike::bikeWithDefinition(BikeInfo* definition, const CGPoint& position, CCLayer* parentLayer) {
    Ref<Bike> b = makeRef<Bike>();
    if (!b->initWithDefinition(definition, position, parentLayer)) return nullptr;
    return b;
}
Ref<Bike> Bike::bike() {
    Ref<Bike> b = makeRef<Bike>();
    b->initAsGhost(false);
    return b;
}
Ref<Bike> Bike::ghost() {
    Ref<Bike> b = makeRef<Bike>();
    b->initAsGhost(true);
    return b;
}
Bike::Bike() = default;
Bike::~Bike() = default;
bool Bike::initWithDefinition(BikeInfo*, const CGPoint&, CCLayer*) { return false; }
bool Bike::initAsGhost(bool ghost) { _isGhost = ghost; return true; }
bool Bike::createWithBikeInfo(BikeInfo*, const CGPoint&) { return false; }
void Bike::setObjectAsBikerBody(GameEnginePhysicObject*) {}
void Bike::setAsBikerBody(const std::string&) {}
void Bike::setPosition(const CGPoint&) {}
void Bike::setRotation(float) {}
void Bike::show(bool) {}
void Bike::reset() {}
void Bike::destroy() {}
void Bike::setGhostConfiguration(const Value&) {}
CGPoint Bike::getPosition() const { return CGPointZero; }
float Bike::getPositionY() const { return 0; }
float Bike::getSpeed() const { return 0; }
float Bike::getSpeedX() const { return 0; }
float Bike::getSpeedY() const { return 0; }
void Bike::applyLinearVelocity(const CGPoint&) {}
void Bike::applyAngularVelocity(float) {}
void Bike::tick(double) {}
void Bike::enableMotor(int, bool) {}
void Bike::setMotorTorque(int, float) {}
void Bike::setMotorSpeed(int, float) {}
void Bike::setWheelFriction(float) {}
float Bike::getBrakeWheelFriction() const { return 1; }
void Bike::resetWheelDamping() {}
bool Bike::isRearWheelInAir() { return false; }
bool Bike::isFrontWheelInAir() { return false; }
bool Bike::isDrivingForward() const { return true; }
bool Bike::isDrivingForwardExact() const { return true; }
float Bike::getCameraScale() { return 1; }
CGPoint Bike::getCameraPosition() const { return CGPointZero; }
float Bike::getCameraDestY() const { return 0; }
void Bike::updatePermanents() {}
void Bike::updateToControls() {}
void Bike::updateMotion() {}
void Bike::preventWheelie() {}
void Bike::applyStartHelp() {}
void Bike::updateRotation() {}
void Bike::checkAirBrake() {}
void Bike::checkGroundBreak() {}
void Bike::checkHillHolder() {}
void Bike::checkSpringRecoil() {}
void Bike::updateWheelsAngularDamping() {}
void Bike::checkSoftenSprings() {}
void Bike::checkBackDamping() {}
void Bike::physicObjectCollidesWith(GameEnginePhysicObject*, GameEnginePhysicObject*, b2Contact*) {}
void Bike::checkCrash() {}
void Bike::checkSpeedCrash() {}
void Bike::checkAfterCrashParts() {}
void Bike::crash() {}
void Bike::calculateBodySplitChance() {}
void Bike::cloneLimbs() {}
void Bike::switchToPhysics() {}
void Bike::setBikerFixturesDensity(float) {}
void Bike::setBikerFixturesFriction(float) {}
bool Bike::createCrashParticleForBumpingObject(GameEnginePhysicObject*, GameEnginePhysicObject*, b2Contact*) {
    return false;
}
void Bike::animatedCharacterCollision(GameEngineAnimatedCharacterComponent*, GameEnginePhysicObject*, b2Contact*) {}
float Bike::getUndergroundAngleDFromFixture(b2Fixture*, bool) const { return kNoGroundAngle; }
CGPoint Bike::getPointForContact(b2Contact*, bool) const { return CGPoint{-1000, -1000}; }
bool Bike::isOtherPhysicTypeAllowedToCountWheelContact(int, b2Contact*) const { return false; }
bool Bike::allowDriveParticlesOnPhysicType(int type) const { return type == kTypeTerrain; }
bool Bike::isIgnoredPhysicType(int) { return false; }
void Bike::createHelmet() {}
void Bike::updateAirTime(double) {}
void Bike::updateWheelieState() {}
void Bike::performedJumpMeters(float) {}
void Bike::performedFlipCount(int) {}
void Bike::performedWheelieMeters(float) {}
void Bike::unlockAchievement(const std::string&) {}
void Bike::createAirInfos() {}
void Bike::tickAirInfos(double) {}
