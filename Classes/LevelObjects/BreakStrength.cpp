/*
 * Builds a sensor zone from the level's dictionary whose one setting is `percent`. onCreate gives
 * it a zone body sized from the node's width and height. Each contact from a rider part then hands
 * `percent` / 100 to the race helper as the break modifier.
 */
#include "BreakStrength.h"

#include "GameHelper.h"
#include "LevelObjectZone.h"

Ref<GameEngineLandscapeNode> BreakStrength::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<BreakStrength>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

bool BreakStrength::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    // The default of 100 (a factor of 1.0) is set before the base init, so a value the base init
    // reads from the dictionary is not overwritten afterwards.
    _percent = 100;
    if (!GameEngineLandscapeGameObject::initWithDict(dict, landscape)) return false;
    _gh = GameHelper::Instance();
    return true;
}

const LandscapeParameterTable& BreakStrength::breakStrengthParameters() {
    using T = BreakStrength;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeGameObject::objectParameters(),
        {
            {"percent", LandscapeParameterType::Float,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setPercent(v.floatValue()); })},
        });
    return table;
}

void BreakStrength::onCreate() {
    GameEngineLandscapeGameObject::onCreate();
    _physicObject = LevelObjectZone::createZoneBody(this, float(_size.width * 0.5), float(_size.height * 0.5), 20, true);
}

void BreakStrength::onRemove() {
    _physicObject = nullptr;
    GameEngineLandscapeGameObject::onRemove();
}

void BreakStrength::collisionWith(GameEnginePhysicObject* other, b2Contact*) {
    if (!LevelObjectZone::isRiderPart(other)) return;
    // For example, percent 150 gives 1.5 and percent 50 gives 0.5. The modifier is set again on
    // each contact, not only on the first one.
    _gh->setBreakModifier(_percent * 0.01f);
}
