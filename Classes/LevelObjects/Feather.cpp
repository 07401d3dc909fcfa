/*
 * A reusable falling feather sprite, launched once by activateWithWorldPos, moved by tick a fixed
 * step each frame and parked by deactivate.
 */
#include "Feather.h"

#include "CCSpriteFrameCache.h"
#include "GameEngineMath.h"
#include "GameEngineSpriteSheet.h"

Ref<Feather> Feather::feather() {
    auto f = makeRef<Feather>();
    f->init();
    return f;
}

bool Feather::init() {
    // The frame cache is checked first, so a missing frame leaves the sprite null and init returns
    // false.
    if (CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("feather.png"))
        _sprite = CCSprite::spriteWithSpriteFrameName("feather.png");
    _isActive = false;
    return _sprite != nullptr;
}

void Feather::activateWithWorldPos(const CGPoint& pos) {
    if (_isActive || !_sprite) return;
    GameEngineMath* math = GameEngineMath::Instance();
    _worldPos = pos;
    // Launch values per tick: sideways 0.5 to 3.5 with a random sign, up 0.5 to 3.0, and a spin of
    // 3 to 8 degrees with a random sign.
    _velocity.x = math->getRandomFrom(5, 35) * 0.1;
    if (math->getRandomBool()) _velocity.x = -_velocity.x;
    _velocity.y = math->getRandomFrom(5, 30) * 0.1;
    _rotation = float(math->getRandomFrom(30, 80)) * 0.1f;
    if (math->getRandomBool()) _rotation = -_rotation;
    _sprite->setPosition(_worldPos);
    if (GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet())
        if (!_sprite->parent()) sheet->addSprite(_sprite.get(), 1);
    _isActive = true;
}

void Feather::tick(double) {
    if (!_isActive) return;
    // Frame-based rather than dt-based: sideways speed loses 0.1% per tick, and gravity adds 0.06
    // per tick until the fall reaches 1.75.
    _velocity.x *= 0.999;
    if (_velocity.y > -1.75) _velocity.y -= 0.06;
    _worldPos.x += _velocity.x;
    _worldPos.y += _velocity.y;
    _sprite->setRotation(_sprite->rotation() + _rotation);
    _sprite->setPosition(_worldPos);
}

void Feather::deactivate(bool force) {
    if ((_isActive || force) && _sprite) _sprite->removeFromParentAndCleanup(false);
    _isActive = false;
}
