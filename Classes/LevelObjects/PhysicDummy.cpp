/*
 * An invisible static box level object. It reads two integer Keys, makes the box when the
 * landscape creates the node and drops it on removal. It handles no contacts of its own.
 */
#include "PhysicDummy.h"

#include "LevelObjectZone.h"

Ref<GameEngineLandscapeNode> PhysicDummy::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<PhysicDummy>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

// The defaults of 0 give a solid box of the default type unless the Keys say otherwise.
bool PhysicDummy::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    _sensor = 0;
    _physType = 0;
    return GameEngineLandscapeGameObject::initWithDict(dict, landscape);
}

const LandscapeParameterTable& PhysicDummy::physicDummyParameters() {
    using T = PhysicDummy;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeGameObject::objectParameters(),
        {
            {"sensor", LandscapeParameterType::Integer,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setSensor(int32_t(v.intValue())); })},
            {"physType", LandscapeParameterType::Integer,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setPhysType(int32_t(v.intValue())); })},
        });
    return table;
}

void PhysicDummy::onCreate() {
    GameEngineLandscapeGameObject::onCreate();
    // Any non-zero sensor value makes a sensor, e.g. 3. A physType of 0 picks 9, while 5 stays 5.
    _physicObject = LevelObjectZone::createZoneBody(this, float(_size.width * 0.5), float(_size.height * 0.5),
                                                    _physType != 0 ? _physType : kDefaultPhysicType, _sensor != 0);
}

void PhysicDummy::onRemove() {
    _physicObject = nullptr;
    GameEngineLandscapeGameObject::onRemove();
}
