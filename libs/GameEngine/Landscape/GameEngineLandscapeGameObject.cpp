/*
 * Builds the plain object node from a level dictionary in three steps. The common node keys come
 * first, then position, size, rotation and opacity, then the "Keys" overrides. Its parameter table
 * extends the node table with opacity.
 */
#include "GameEngineLandscapeGameObject.h"

Ref<GameEngineLandscapeNode> GameEngineLandscapeGameObject::nodeWithDict(const Value& dict,
                                                                         GameEngineLandscape* landscape) {
    auto node = makeRef<GameEngineLandscapeGameObject>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

void GameEngineLandscapeGameObject::readObjectKeys(const Value& dict) {
    setPosition({halvedInteger(dict["position.x"]), halvedInteger(dict["position.y"])});
    setSize({halvedInteger(dict["size.x"]), halvedInteger(dict["size.y"])});
    // Rotation is negated, so the node turns the opposite way from the value stored in the file.
    setRotation(-dict["rotation"].floatValue());
    _opacity = int32_t(dict["opacity"].intValue());
}

bool GameEngineLandscapeGameObject::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    if (!initWithDictType(dict, kLandscapeNodeTypeObject, landscape)) return false;
    readObjectKeys(dict);
    // Runs after readObjectKeys, so an opacity in "Keys" overrides the plain "opacity" key.
    parseTags(dict);
    return true;
}

const LandscapeParameterTable& GameEngineLandscapeGameObject::objectParameters() {
    using T = GameEngineLandscapeGameObject;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeNode::nodeParameters(),
        {
            {"opacity", LandscapeParameterType::Integer,
             LandscapeParameterTable::setter<T>([](T& n, const Value& v) { n.setOpacity(int32_t(v.intValue())); })},
        });
    return table;
}

// Subclasses that do not override this, such as the camera, get the object table in parseTags.
const LandscapeParameterTable& GameEngineLandscapeGameObject::parameters() const { return objectParameters(); }
