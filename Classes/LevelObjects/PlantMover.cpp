#include "PlantMover.h"

#include <cmath>

#include "GameEngineDevice.h"
#include "SceneryKeys.h"

Ref<GameEngineLandscapeNode> PlantMover::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<PlantMover>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

bool PlantMover::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    _startOffset = 0;
    _speed = 2;
    _rotationRange = 5;
    return GameEngineLandscapeSprite::initWithDict(dict, landscape);
}

const LandscapeParameterTable& PlantMover::plantMoverParameters() {
    using T = PlantMover;
    using P = LandscapeParameterType;
    static const LandscapeParameterTable table(
        &GameEngineLandscapeSprite::spriteParameters(),
        {
            {"startOffset", P::Float, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "PlantMover", "startOffset", n._startOffset);
             })},
            {"speed", P::Float, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "PlantMover", "speed", n._speed);
             })},
            {"rotationRange", P::Float, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "PlantMover", "rotationRange", n._rotationRange);
             })},
        });
    return table;
}

void PlantMover::onCreate() {
    GameEngineLandscapeSprite::onCreate();
    _liveTime = _startOffset;
}

void PlantMover::tick(double dt) {
    if (GameEngineDevice::Instance()->devicePerformance() <= 2) return;
    _liveTime += float(dt);
    // The sway replaces the image's rotation; the node's own is not added.
    // It is a function of the time alone, so a plant away from the screen
    // leaves its image alone until it comes near again.
    if (_sprite && isNearScreen()) _sprite->setRotation(std::sin(_liveTime * _speed) * _rotationRange);
}
