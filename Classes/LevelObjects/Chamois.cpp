#include "Chamois.h"

#include "GameEngineMath.h"
#include "GameEngineSpriteSheet.h"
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
    // Its parts are sprites of the node's sheet, drawn in the sheet's one call.
    _character = GameEngineAnimatedCharacter::characterWithSpriteSheet(_spriteSheet);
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
    // Without a sheet (a level with none) it shows nothing, as the base's image.
    GameEngineSpriteSheet* sheet = _character->spriteSheet();
    if (sheet && !_character->parent()) sheet->addSprite(_character.get(), kCharacterZ);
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
