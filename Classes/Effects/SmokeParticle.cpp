/*
 * Pooled smoke puff: its sprite is cut from the sheet, then taken out of the batch node so a free
 * puff does not draw. activateAt puts it back at z 1000 with random jitter, opacity, speed and
 * scale. Each tick it loses a fixed opacity, moves by speed times dt, and leaves the batch node
 * once its opacity reaches 0. Its activity is read and written through _isActive, which the
 * emitter can point into its packed array.
 */
#include "SmokeParticle.h"
#include "Prefetch.h"

#include <algorithm>
#include <cstdlib>

#include "GameEngineSpriteSheet.h"

namespace {
// A whole number from 0 to n - 1 from the C library's generator.
int R(int n) { return int(::random() % n); }
// The point the sprite waits at while it is out of the batch node.
constexpr CGPoint kParkedPosition{-1000, -1000};
constexpr int kActiveZ = 1000;
}  // namespace

Ref<SmokeParticle> SmokeParticle::particleWithSpriteSheet(GameEngineSpriteSheet* sheet, const CGRect& rect) {
    auto p = makeRef<SmokeParticle>();
    if (!p->initWithSpriteSheet(sheet, rect)) return {};
    return p;
}

bool SmokeParticle::initWithSpriteSheet(GameEngineSpriteSheet* sheet, const CGRect& rect) {
    if (!sheet || !sheet->spriteBatchNode()) return false;
    _spriteBatchNode = sheet;
    _sprite = sheet->spriteWithRect(rect, kParkedPosition);
    if (!_sprite) return false;
    // Freed right away so the puff stays undrawn until it is activated.
    sheet->spriteBatchNode()->removeChild(_sprite.get(), false);
    _startOpacity = 155.0f;
    _color = ccColor3B{0, 0, 0};
    *_isActive = false;
    _blowUp = false;
    return true;
}

VM_TICK_CODE void SmokeParticle::activateAt(const CGPoint& position, bool bigSize, const CGPoint& emitSpeed) {
    // Position jitter is -5..4 per axis, halved at placement and halved again for small puffs.
    float jx = float(R(10) - 5), jy = float(R(10) - 5);
    float o = _startOpacity + float(R(30));
    _speedX = float(emitSpeed.x) * float(95 + R(10)) / 100.0f;
    _speedY = float(emitSpeed.y) * float(95 + R(10)) / 100.0f;
    // Big puffs lose 30..30.9 per tick from 155..184, so they last about 6 ticks. Small ones lose
    // about 4.5 from 58..69, so about 13 to 15 ticks.
    _opacityLoss = 30.0f + float(R(10)) * 0.1f;
    float s = 0.8f + float(R(20)) * 0.1f;
    _isBig = bigSize;
    if (!bigSize) {
        _opacityLoss *= 0.15f;
        s *= 0.45f;
        o *= 0.375f;
        jx *= 0.5f;
        jy *= 0.5f;
    }
    // Blown-up puffs draw at double scale, so a big puff reaches 1.6..5.2.
    _sprite->setScale(_blowUp ? 2 * s : s);
    _sprite->setOpacity(uint8_t(std::min(int(o), 255)));
    _sprite->setPosition(CGPoint{position.x + jx * 0.5, position.y + jy * 0.5});
    // The sprite is added only when the puff is free, so reactivating a live puff restarts it
    // without adding it twice.
    if (!*_isActive) _spriteBatchNode->addSprite(_sprite.get(), kActiveZ);
    _sprite->setColor(_color);
    _spriteOpacity = o;
    *_isActive = true;
}

VM_TICK_CODE void SmokeParticle::tick(double dt) {
    if (!*_isActive) return;
    _spriteOpacity -= _opacityLoss;
    if (_spriteOpacity <= 0) {
        deactivate();
        return;
    }
    _sprite->setOpacity(uint8_t(std::min(int(_spriteOpacity), 255)));
    // Still puffs skip the position write.
    if (_speedX != 0 || _speedY != 0) {
        const CGPoint p = _sprite->position();
        _sprite->setPosition(CGPoint{p.x + _speedX * dt, p.y + _speedY * dt});
    }
}

VM_TICK_CODE void SmokeParticle::deactivate() {
    if (!*_isActive) return;
    // The sprite is removed only while the sheet still has a batch node, and the puff is marked
    // free either way.
    if (_spriteBatchNode->spriteBatchNode()) _spriteBatchNode->spriteBatchNode()->removeChild(_sprite.get(), false);
    *_isActive = false;
}
