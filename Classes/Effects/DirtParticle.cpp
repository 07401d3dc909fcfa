/*
 * Runs one pooled dirt particle. The factory builds it hidden from a sprite-sheet frame,
 * activateWithWorldPos arms it with position, velocity, gravity and a shrink rate, and tick moves
 * it each step until the scale falls to kMinScale, when it hides itself. Activity is read and
 * written only through the _isActive pointer, so it lands in the pool's flag slot once
 * keepActivityIn has set one.
 */
#include "DirtParticle.h"
#include "Prefetch.h"

#include <algorithm>
#include <cmath>

#include "GameEngineMath.h"
#include "GameEngineSpriteSheet.h"

Ref<DirtParticle> DirtParticle::particleWithFrameName(const std::string& frameName,
                                                      GameEngineSpriteSheet* spriteSheet, int z) {
    auto p = makeRef<DirtParticle>();
    // A failed init gives an empty Ref.
    if (!p->initWithFrameName(frameName, spriteSheet, z)) return {};
    return p;
}

bool DirtParticle::initWithFrameName(const std::string& frameName, GameEngineSpriteSheet* spriteSheet, int z) {
    _spriteSheet = spriteSheet;
    _z = z;
    // Reserving before the assignment keeps later setTexture names within kNameCapacity free of
    // reallocation.
    _n.reserve(kNameCapacity);
    _n = frameName;
    if (spriteSheet) _sprite = spriteSheet->spriteWithFrame(frameName, CGPoint{0, 0}, z);
    if (_sprite) _sprite->setVisible(false);
    *_isActive = false;
    _opacityMod = 0;
    _camOffsetFactorY = 1;
    return true;
}

VM_TICK_CODE void DirtParticle::activateWithWorldPos(const CGPoint& pos, const CGPoint& speed, float rotationSpeed,
                                        float opacity, float opacityMod, float scale, float scaleMod,
                                        const CGPoint& gravity, bool posCamMix) {
    (void)opacity, (void)opacityMod;
    _speed = speed;
    _gravity = gravity;
    _rotationSpeed = rotationSpeed;
    _mixPosWithCam = posCamMix;
    // The particle always shrinks, whatever the sign of scaleMod; 0 keeps its size. Example: scale
    // 1 with scaleMod 2 is retired after 0.475 s.
    _scaleMod = -std::abs(scaleMod);
    _scale = scale;
    _position = pos;
    const int rotation = GameEngineMath::Instance()->getRandomFrom(0, 359);
    if (_sprite) {
        _sprite->setScale(scale);
        _sprite->setVisible(true);
        _sprite->setPosition(pos);
        _sprite->setRotation(float(rotation));
    }
    // The plain overload resets the factor, so a pooled particle does not keep an earlier one.
    _camOffsetFactorY = 1;
    *_isActive = true;
}

VM_TICK_CODE void DirtParticle::activateWithWorldPos(const CGPoint& pos, const CGPoint& speed, float rotationSpeed,
                                        float opacity, float opacityMod, float scale, float scaleMod,
                                        const CGPoint& gravity, bool posCamMix, float camOffsetFactorY) {
    activateWithWorldPos(pos, speed, rotationSpeed, opacity, opacityMod, scale, scaleMod, gravity, posCamMix);
    // Set after the base call, which would otherwise reset it to 1.
    _camOffsetFactorY = camOffsetFactorY;
}

VM_TICK_CODE void DirtParticle::tick(double dt, const CGPoint& positionOffset) {
    if (!*_isActive) return;
    if (_scaleMod != 0) {
        const float s = _scale + _scaleMod * float(dt);
        // A retired particle returns before moving, so its last position stays.
        if (s <= kMinScale) {
            deactivate();
            return;
        }
        _scale = s;
        if (_sprite) _sprite->setScale(s);
    }
    if (_opacityMod != 0) {
        const float o = _opacity + _opacityMod * float(dt);
        if (o <= kMinScale) {
            deactivate();
            return;
        }
        _opacity = o;
        if (_sprite) _sprite->setOpacity(uint8_t(std::min(o, 255.0f)));
    }
    CGPoint p = _position;
    if (_mixPosWithCam) {
        p.x -= positionOffset.x;
        // A factor of 0.5 carries the particle with half the camera's vertical movement.
        p.y -= positionOffset.y * _camOffsetFactorY;
    }
    // The position moves with the old speed before gravity updates it, and only gravity's y part
    // is used.
    p.x += _speed.x * dt;
    p.y += _speed.y * dt;
    _position = p;
    if (_sprite) _sprite->setPosition(p);
    _speed.y += _gravity.y * dt;
}

VM_TICK_CODE void DirtParticle::deactivate() {
    // Already inactive particles return at once, so repeated calls are harmless.
    if (!*_isActive) return;
    if (_sprite) _sprite->setVisible(false);
    *_isActive = false;
}

void DirtParticle::setTexture(const std::string& frameName) {
    if (_spriteSheet && _sprite) _spriteSheet->setFrame(frameName, _sprite.get());
    // The name is recorded even without a sprite or sheet.
    _n = frameName;
}
