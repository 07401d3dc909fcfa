#include "Chamois.h"

#include "Animation.h"
#include "GameEngineMath.h"
#include "Log.h"

Ref<GameEngineLandscapeNode> Chamois::nodeWithDict(const Value& dict, GameEngineLandscape* landscape) {
    auto node = makeRef<Chamois>();
    if (!node->initWithDict(dict, landscape)) return {};
    return node;
}

Chamois::~Chamois() {
    if (_character) _character->removeFromParentAndCleanup(true);
}

bool Chamois::initWithDict(const Value& dict, GameEngineLandscape* landscape) {
    if (!GameEngineLandscapeSprite::initWithDict(dict, landscape)) return false;
    // The character is the image; the base makes none.
    _path.clear();
    _character = GameEngineAnimatedCharacter::character();
    const char* name = GameEngineMath::Instance()->getRandomBool() ? "chamois" : "chamois1";
    _character->preloadAnimation(name);
    if (_character->dictAnimations().count(name))
        _character->playAnimation(name);
    else
        VMLog("Chamois: \"%s\" shows nothing without the animation \"%s\"", _name.c_str(), name);
    setTransformForAnimatedCharacter(_character.get(), CGPoint{4 * _scale.x, -23 * _scale.y});
    return true;
}

void Chamois::onCreate() {
    GameEngineLandscapeSprite::onCreate();
    if (!_character) return;
    Animation::addCharacterBySheet(_character.get(), _spriteSheet, _landscape, true);
    _character->setScaleX(float(_scale.x));
    _character->setScaleY(float(_scale.y));
}

void Chamois::tick(double dt) {
    // Away from the screen only the animation's clock runs.
    if (_character) _character->tick(dt, isNearScreen());
}

void Chamois::onRemove() {
    GameEngineLandscapeSprite::onRemove();
    if (_character) _character->removeFromParentAndCleanup(false);
}
