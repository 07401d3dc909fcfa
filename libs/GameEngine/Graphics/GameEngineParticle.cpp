/*
 * Implements the particle. Factories build it around a sprite from a sheet and leave it inactive.
 * activateWithWorldPos sets its motion, fade, colour drift and scale change and shows the sprite,
 * and tick advances these by the elapsed time. The emitter asks needsDeactivationAtScreenX before
 * calling deactivate, which hides the sprite for reuse. The float fields carry running values
 * between ticks, so changes smaller than one unit per tick still add up.
 */
#include "GameEngineParticle.h"

#include <algorithm>

#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineSpriteSheet.h"
#include "Log.h"

// Uses the default sheet and a non-child sprite, whose visibility initWithFrameName leaves
// unchanged.
Ref<GameEngineParticle> GameEngineParticle::particleWithFrameName(const std::string& frameName) {
    return particleWithFrameName(frameName, GameEngineSpriteSheet::defaultSpriteSheet(), false);
}

Ref<GameEngineParticle> GameEngineParticle::particleWithFrameName(const std::string& frameName,
                                                                  GameEngineSpriteSheet* sheet) {
    return particleWithFrameName(frameName, sheet, false);
}

Ref<GameEngineParticle> GameEngineParticle::particleWithFrameName(const std::string& frameName,
                                                                  GameEngineSpriteSheet* sheet, bool isChild) {
    Ref<GameEngineParticle> p = makeRef<GameEngineParticle>();
    // A failed init drops the new object and yields null; initWithFrameName logs the missing
    // frame.
    return p->initWithFrameName(frameName, sheet, isChild) ? p : nullptr;
}

Ref<GameEngineParticle> GameEngineParticle::particleWithFrameRect(const CGRect& rect, GameEngineSpriteSheet* sheet) {
    Ref<GameEngineParticle> p = makeRef<GameEngineParticle>();
    // Null when the sheet is null or gives no sprite for the rect; unlike the frame-name form this
    // logs nothing.
    return p->initWithFrameRect(rect, sheet) ? p : nullptr;
}

bool GameEngineParticle::initWithFrameName(const std::string& frameName, GameEngineSpriteSheet* sheet, bool isChild) {
    _spriteSheet = sheet;
    // A null sheet counts as a missing frame. Only child sprites are hidden here, while the rect
    // form always hides its sprite.
    _sprite = sheet ? sheet->spriteWithFrame(frameName, isChild) : nullptr;
    if (!_sprite) {
        VMLog("GameEngineParticle: frame %s not found", frameName.c_str());
        return false;
    }
    _isActive = false;
    if (isChild) _sprite->setVisible(false);
    return true;
}

bool GameEngineParticle::initWithFrameRect(const CGRect& rect, GameEngineSpriteSheet* sheet) {
    _spriteSheet = sheet;
    _sprite = sheet ? sheet->spriteWithRect(rect, CGPointZero) : nullptr;
    if (!_sprite) return false;
    _sprite->setVisible(false);
    _isActive = false;
    return true;
}

// Starts the particle from scratch and sets every per-flight value. The running opacity is clamped
// to 0..255 before the sprite gets its whole part. The lifetime and gravity delay go back to zero,
// so a gravity delay must be set after this call to take effect.
void GameEngineParticle::activateWithWorldPos(const CGPoint& position, const CGPoint& speed, float rotationSpeed,
                                              int32_t, float opacity, float opacityMod, const ccColor3B& color,
                                              const ccColor3F& colorMod, float scale, float scaleMod,
                                              const CGPoint& gravity) {
    _speed = speed;
    _gravity = gravity;
    _rotationSpeed = rotationSpeed;
    _opacityMod = opacityMod;
    changeColorTo(color);
    _colorMod = colorMod;
    // When all three rates are zero, tick skips colour drift entirely.
    _changesColor = colorMod.r != 0 || colorMod.g != 0 || colorMod.b != 0;
    _scaleMod = scaleMod;
    _opacity = std::clamp(opacity, 0.0f, 255.0f);
    _sprite->setScale(scale);
    _sprite->setVisible(true);
    _sprite->setPosition(position);
    _sprite->setOpacity(uint8_t(_opacity));
    _isActive = true;
    _lifeTime = 0;
    _lifeTimeBeforeGravityEffect = CGPointZero;
}

void GameEngineParticle::changeColorTo(const ccColor3B& color) {
    _color = color;
    _colorR = color.r;
    _colorG = color.g;
    _colorB = color.b;
    _sprite->setColor(color);
}

// Inactive particles do nothing. Position moves by the speed before gravity changes it, so gravity
// shows in the next tick's movement: with speed.y 10, gravity.y -20 and dt 0.5, y moves by 5 and
// speed.y becomes 0.
void GameEngineParticle::tick(double dt) {
    if (!_isActive) return;
    const float step = float(dt);
    _lifeTime += step;
    const CGPoint p = _sprite->position();
    _sprite->setPosition(CGPointMake(p.x + _speed.x * step, p.y + _speed.y * step));
    _sprite->setRotation(_sprite->rotation() + _rotationSpeed * step);
    // Each axis feels gravity only once the lifetime reaches that axis's delay in
    // _lifeTimeBeforeGravityEffect.
    if (_lifeTime >= _lifeTimeBeforeGravityEffect.x) _speed.x += _gravity.x * step;
    if (_lifeTime >= _lifeTimeBeforeGravityEffect.y) _speed.y += _gravity.y * step;
    if (_opacityMod != 0) {
        // Clamped in float, so a steady fade stops at 0, which needsDeactivationAtScreenX then
        // treats as finished.
        _opacity = std::clamp(_opacity + _opacityMod * step, 0.0f, 255.0f);
        _sprite->setOpacity(uint8_t(_opacity));
    }
    if (_changesColor) {
        _colorR = std::clamp(_colorR + _colorMod.r * step, 0.0f, 255.0f);
        _colorG = std::clamp(_colorG + _colorMod.g * step, 0.0f, 255.0f);
        _colorB = std::clamp(_colorB + _colorMod.b * step, 0.0f, 255.0f);
        _sprite->setColor(ccColor3B{uint8_t(_colorR), uint8_t(_colorG), uint8_t(_colorB)});
    }
    if (_scaleMod != 0) {
        // Scale never goes below 0, and reaching 0 on either axis retires the particle.
        _sprite->setScaleX(std::max(_sprite->scaleX() + _scaleMod * step, 0.0f));
        _sprite->setScaleY(std::max(_sprite->scaleY() + _scaleMod * step, 0.0f));
    }
}

// The screen bound is skipped when it is -1000000, the emitter's kNoBound. Otherwise it becomes a
// world x through the camera. The particle is past it when it lies beyond it in its direction of
// travel: left of it while moving left or standing still, right of it while moving right.
bool GameEngineParticle::needsDeactivationAtScreenX(float screenX) const {
    if (screenX != -1000000.0f) {
        const float w = GameEngineCamera::Instance()->getWorldX(screenX);
        const float x = float(_sprite->position().x);
        if ((_speed.x <= 0 && x < w) || (_speed.x > 0 && x > w)) return true;
    }
    return _sprite->opacity() == 0 || _sprite->scaleX() <= 0 || _sprite->scaleY() <= 0;
}

// Wraps the particle vertically. m is a margin beyond the screen's top and bottom, and a particle
// whose screen y leaves -m..m+height moves by m+height in world y. With height 320 and m 80, a
// particle at screen y 401 moves 400 down.
void GameEngineParticle::checkSwapY(int32_t m) {
    const float height = float(GameEngineDevice::Instance()->logicalScreenSize().height);
    const float screenY = GameEngineCamera::Instance()->getScreenY(float(_sprite->position().y));
    const CGPoint p = _sprite->position();
    if (screenY > float(m) + height)
        _sprite->setPosition(CGPointMake(p.x, p.y - (m + height)));
    else if (screenY < -float(m))
        _sprite->setPosition(CGPointMake(p.x, p.y + (m + height)));
}

// A second call does nothing. The sprite stays in its sheet, hidden, for the next activation.
void GameEngineParticle::deactivate() {
    if (!_isActive) return;
    _sprite->setVisible(false);
    _isActive = false;
}
