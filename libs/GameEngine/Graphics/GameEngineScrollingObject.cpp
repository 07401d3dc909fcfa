/*
 * Shows a frame from the shared frame cache on one reusable sprite and lets a subclass place it
 * through activate or activateAt. The sprite is then added to the default sheet. deactivate takes
 * it out again without cleanup, so the same sprite serves the next activation.
 */
#include "GameEngineScrollingObject.h"

#include "CCSpriteFrameCache.h"
#include "GameEngineSpriteSheet.h"

Ref<GameEngineScrollingObject> GameEngineScrollingObject::scrollingObject() {
    Ref<GameEngineScrollingObject> o = makeRef<GameEngineScrollingObject>();
    return o->init() ? o : nullptr;
}

bool GameEngineScrollingObject::init() {
    _isActive = false;
    _zOrder = 0;
    return true;
}

bool GameEngineScrollingObject::show(const std::string& frameName) {
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
    if (!frame) return false;  // nothing to show: stay inactive
    if (!_sprite)
        _sprite = CCSprite::spriteWithSpriteFrame(frame);
    else
        _sprite->setDisplayFrame(frame);
    if (!_sprite) return false;
    // The size is the frame rect's size, unscaled; getWorldEndX applies the sprite's x scale.
    _size = frame->rect().size;
    return true;
}

void GameEngineScrollingObject::activateWithFrameName(const std::string& frameName) {
    if (!show(frameName)) return;
    // The hook runs before the sprite joins the sheet. The object is marked active even when there
    // is no default sheet.
    activate();
    if (GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet()) sheet->addSprite(_sprite, _zOrder);
    _isActive = true;
}

void GameEngineScrollingObject::activateWithFrameName(const std::string& frameName, const CGPoint& at) {
    if (!show(frameName)) return;
    activateAt(at);
    if (GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet()) sheet->addSprite(_sprite, _zOrder);
    _isActive = true;
}

float GameEngineScrollingObject::getWorldEndX() const {
    // Right edge of a centred sprite: x 50, width 100 and scale 2 give 150. Before any sprite
    // exists, scale counts as 1.
    return float(_worldPos.x + _size.width * 0.5 * (_sprite ? _sprite->scaleX() : 1.0f));
}

void GameEngineScrollingObject::deactivate() {
    if (!_isActive) return;
    // Passing false skips cleanup, so the sprite can be shown again.
    if (_sprite) _sprite->removeFromParentAndCleanup(false);
    _isActive = false;
}
