/*
 * Builds a rippling image node from its level dictionary. Defaults are set before the sprite base
 * class reads the dictionary, so any key the dictionary holds overrides them. On creation the base
 * sprite is hidden, and a separate waving sprite is made from the same image path and added to the
 * landscape layer. That sprite copies the base sprite's anchor and scale, or the node's own when
 * there is no base sprite. It is released before a new one is made, on removal and in the
 * destructor, so a node holds at most one.
 */
#include "Waving.h"

#include <algorithm>

#include "CCLayer.h"
#include "GameEngineDevice.h"
#include "GameEngineLandscape.h"
#include "Log.h"
#include "SceneryKeys.h"

Ref<GameEngineLandscapeNode> Waving::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<Waving>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

Waving::~Waving() { releaseWavingSprite(); }

bool Waving::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    // These defaults must come before the base init, because the parameter table writes dictionary
    // keys over them during that call.
    _cntSegments = 10;
    _skipSegments = 4;
    _peak = 50;
    _speed = 20;
    _offsetY = 0;
    if (!GameEngineLandscapeSprite::initWithDict(dict, landscape)) return false;
    // A negative skipSegments from the dictionary becomes 0, so the uint32_t cast in onCreate
    // cannot wrap it into a huge count.
    _skipSegments = std::max(_skipSegments, 0);
    return true;
}

const LandscapeParameterTable& Waving::wavingParameters() {
    using T = Waving;
    using P = LandscapeParameterType;
    // The table is built once, on first call, with the sprite's table as its base, so a Waving
    // accepts the sprite keys as well as these five.
    static const LandscapeParameterTable table(
        &GameEngineLandscapeSprite::spriteParameters(),
        {
            {"cntSegments", P::Integer, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 n._cntSegments = SceneryKeys::integer(v);
             })},
            {"skipSegments", P::Integer, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 n._skipSegments = SceneryKeys::integer(v);
             })},
            {"peak", P::Integer, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 n._peak = SceneryKeys::integer(v);
             })},
            {"speed", P::Integer, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 n._speed = SceneryKeys::integer(v);
             })},
            {"offsetY", P::Float, LandscapeParameterTable::setter<T>([](T& n, const Value& v) {
                 SceneryKeys::finiteFloat(v, "Waving", "offsetY", n._offsetY);
             })},
        });
    return table;
}

void Waving::releaseWavingSprite() {
    // The sprite is detached from its parent before the reference is dropped, so the layer no
    // longer draws it.
    if (_wavingSprite) _wavingSprite->removeFromParentAndCleanup(false);
    _wavingSprite = nullptr;
}

void Waving::onCreate() {
    GameEngineLandscapeSprite::onCreate();
    if (_sprite) _sprite->setVisible(false);
    // Drops a sprite left from an earlier onCreate, so a repeated create does not leave two in the
    // layer.
    releaseWavingSprite();
    // The column count goes to the sprite as given; one under 2 (negative
    // included) is refused there and its default of 10 kept.
    _wavingSprite = GameEngineWavingSprite::spriteWithFileName(_path, uint32_t(std::max(_cntSegments, 0)),
                                                               uint32_t(_skipSegments), float(_peak),
                                                               CGPoint{0, _offsetY});
    if (!_wavingSprite) {
        VMLog("Waving: no image file \"%s\" for \"%s\"", _path.c_str(), _name.c_str());
        return;
    }
    // Without a base sprite, the node's own anchor and scale are used instead.
    _wavingSprite->setAnchorPoint(_sprite ? _sprite->anchorPoint() : _anchorPoint);
    _wavingSprite->setScaleX(_sprite ? _sprite->scaleX() : float(_scale.x));
    _wavingSprite->setScaleY(_sprite ? _sprite->scaleY() : float(_scale.y));
    _wavingSprite->setPosition(_position);
    _wavingSprite->setSpeed(float(_speed) * 0.8f);
    _wavingSprite->setRotation(_rotation);
    GameEngineDevice* device = GameEngineDevice::Instance();
    const bool bigScreen = device->isRetinaDevice() || device->isIPad();
    // The integer peak is scaled per device, for example 50 becomes 25 on retina devices and pads
    // and 12.5 elsewhere; the speed of 20 set above became 16.
    _wavingSprite->setPeak(float(_peak) * (bigScreen ? 0.5f : 0.25f));
    // With no landscape or layer, the sprite exists but is never shown.
    if (_landscape && _landscape->layer()) _landscape->layer()->addChild(_wavingSprite.get(), _zOrder);
}

void Waving::onRemove() {
    // The waving sprite is released before the base class removes the node.
    releaseWavingSprite();
    GameEngineLandscapeSprite::onRemove();
}
