/*
 * Builds a sensor zone from the level's dictionary with a target zoom and a transition speed.
 * initWithDict turns the speed into a per-tick scale step once. onCreate gives the zone a body
 * sized from the node. Each contact from a rider part sends the target and the step to the race
 * helper, which applies the zoom over later ticks.
 */
#include "CameraFactor.h"

#include "GameEngineMath.h"
#include "GameHelper.h"
#include "LevelObjectZone.h"

Ref<GameEngineLandscapeNode> CameraFactor::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<CameraFactor>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

bool CameraFactor::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    // Defaults are set before the base init, so a value it reads from the dictionary stays.
    _scaleFactor = 1;
    _transitionSpeed = 30;
    if (!GameEngineLandscapeGameObject::initWithDict(dict, landscape)) return false;
    _gh = GameHelper::Instance();
    // Scale change per tick: speeds 1-100 give 0.001-0.0075, 101-1000 give
    // 0.0075-0.1.
    GameEngineMath* math = GameEngineMath::Instance();
    // The step is computed only here, so calling setTransitionSpeed after init leaves
    // _transitionPerTick unchanged. Speed 100 uses the first range and gives 0.0075, and 101
    // starts the second range at 0.0075, so the two ranges meet without a jump.
    const float speed = float(_transitionSpeed);
    _transitionPerTick = _transitionSpeed <= 100 ? math->scaleValueWithSourceClamped(speed, 1, 100, 0.001f, 0.0075f)
                                                 : math->scaleValueWithSourceClamped(speed, 101, 1000, 0.0075f, 0.1f);
    return true;
}

const LandscapeParameterTable& CameraFactor::cameraFactorParameters() {
    using T = CameraFactor;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeGameObject::objectParameters(),
        {
            {"scaleFactor", LandscapeParameterType::Float,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setScaleFactor(v.floatValue()); })},
            {"transitionSpeed", LandscapeParameterType::Integer,
             LandscapeParameterTable::setter<T>(
                 [](T& n, const Value& v) { n.setTransitionSpeed(int32_t(v.intValue())); })},
        });
    return table;
}

void CameraFactor::onCreate() {
    GameEngineLandscapeGameObject::onCreate();
    _physicObject = LevelObjectZone::createZoneBody(this, float(_size.width * 0.5), float(_size.height * 0.5), 12, true);
}

void CameraFactor::onRemove() {
    _physicObject = nullptr;
    GameEngineLandscapeGameObject::onRemove();
}

void CameraFactor::collisionWith(GameEnginePhysicObject* other, b2Contact*) {
    if (!LevelObjectZone::isRiderPart(other)) return;
    // After a crash the zoom moves only a fifth of the way.
    const float target = _gh->bikeCrashed()
                             ? GameEngineMath::Instance()->scaleValueWithSource(_scaleFactor, 0.5f, 1.5f, 0.9f, 1.1f)
                             : _scaleFactor;
    // Both values are sent again on every contact by a rider part, so a zone the rider is inside
    // keeps them in force.
    _gh->setCameraOverallScaleDestination(target);
    _gh->setCameraOverallScaleModifySpeed(_transitionPerTick);
}
