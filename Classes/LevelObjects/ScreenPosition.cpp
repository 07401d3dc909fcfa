/*
 * A sensor zone of physic type 18. On every rider-part contact it hands the race a new
 * screen-position target and a step size. It keeps no count of contacts and has no end handler, so
 * the target stays set after the rider leaves.
 */
#include "ScreenPosition.h"

#include "GameEngineMath.h"
#include "GameHelper.h"
#include "LevelObjectZone.h"

Ref<GameEngineLandscapeNode> ScreenPosition::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<ScreenPosition>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

bool ScreenPosition::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    _x = 115;
    _transitionSpeed = 50;
    if (!GameEngineLandscapeGameObject::initWithDict(dict, landscape)) return false;
    // The step is worked out once here from the Keys. A transitionSpeed of 50 gives 0.1 + 0.5 ×
    // 1.9 = 1.05 points per tick, and values past 100 clamp to 2.0.
    _gh = GameHelper::Instance();
    // Points per tick: 0.1 at speed 0 to 2.0 at speed 100.
    _transitionPerTick = GameEngineMath::Instance()->scaleValueWithSourceClamped(_transitionSpeed, 0, 100, 0.1f, 2.0f);
    return true;
}

const LandscapeParameterTable& ScreenPosition::screenPositionParameters() {
    using T = ScreenPosition;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeGameObject::objectParameters(),
        {
            {"x", LandscapeParameterType::Float,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setX(v.floatValue()); })},
            {"transitionSpeed", LandscapeParameterType::Float,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setTransitionSpeed(v.floatValue()); })},
        });
    return table;
}

void ScreenPosition::onCreate() {
    GameEngineLandscapeGameObject::onCreate();
    _physicObject = LevelObjectZone::createZoneBody(this, float(_size.width * 0.5), float(_size.height * 0.5), 18, true);
}

void ScreenPosition::onRemove() {
    _physicObject = nullptr;
    GameEngineLandscapeGameObject::onRemove();
}

void ScreenPosition::collisionWith(GameEnginePhysicObject* other, b2Contact*) {
    if (!LevelObjectZone::isRiderPart(other)) return;
    // After a crash the zone's x is ignored in favour of the default place.
    _gh->setScreenPosDestinationX(_gh->bikeCrashed() ? GameHelper::kDefaultScreenPosX : _x);
    _gh->setScreenPosModifySpeed(_transitionPerTick);
}
