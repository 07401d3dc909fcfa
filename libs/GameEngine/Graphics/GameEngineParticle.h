/*
 * Declares the particle's factories, its per-tick update and its state. That state covers the
 * running opacity, colour channels and lifetime kept as floats, the rates applied per unit of tick
 * time, and the per-axis gravity delay.
 */
#pragma once
// One particle of an engine sprite-particle emitter: a sprite that moves,
// turns, fades, changes colour and shrinks, and feels gravity after a delay.

#include <string>

#include "CCSprite.h"
#include "Geometry.h"
#include "ccTypes.h"

class GameEngineSpriteSheet;

// Colour change rates per channel, signed floats unlike ccColor3B, so channels can fall as well as
// rise.
struct ccColor3F {
    float r = 0, g = 0, b = 0;
};

class GameEngineParticle : public Object {
public:
    // Null (with a log line) when the sheet has no such frame.
    static Ref<GameEngineParticle> particleWithFrameName(const std::string& frameName);
    static Ref<GameEngineParticle> particleWithFrameName(const std::string& frameName, GameEngineSpriteSheet* sheet);
    static Ref<GameEngineParticle> particleWithFrameName(const std::string& frameName, GameEngineSpriteSheet* sheet,
                                                         bool isChild);
    static Ref<GameEngineParticle> particleWithFrameRect(const CGRect& rect, GameEngineSpriteSheet* sheet);

    bool initWithFrameName(const std::string& frameName, GameEngineSpriteSheet* sheet, bool isChild);
    bool initWithFrameRect(const CGRect& rect, GameEngineSpriteSheet* sheet);

    void activateWithWorldPos(const CGPoint& position, const CGPoint& speed, float rotationSpeed, int32_t z,
                              float opacity, float opacityMod, const ccColor3B& color, const ccColor3F& colorMod,
                              float scale, float scaleMod, const CGPoint& gravity);
    void changeColorTo(const ccColor3B& color);
    void tick(double dt);
    bool needsDeactivationAtScreenX(float screenX) const;
    // m is the margin beyond the screen height within which the particle may stray before it
    // wraps.
    void checkSwapY(int32_t m);
    void deactivate();

    bool isActive() const { return _isActive; }
    CCSprite* sprite() const { return _sprite; }
    float opacityMod() const { return _opacityMod; }
    void setOpacityMod(float mod) { _opacityMod = mod; }
    const CGPoint& lifeTimeBeforeGravityEffect() const { return _lifeTimeBeforeGravityEffect; }
    // activateWithWorldPos zeroes this, so call the setter after activating.
    void setLifeTimeBeforeGravityEffect(const CGPoint& t) { _lifeTimeBeforeGravityEffect = t; }
    const CGPoint& speed() const { return _speed; }
    void setSpeed(const CGPoint& speed) { _speed = speed; }
    float lifeTime() const { return _lifeTime; }
    float opacity() const { return _opacity; }

private:
    // False from init until activateWithWorldPos, and false again after deactivate.
    bool _isActive = false;
    Ref<CCSprite> _sprite;
    CGPoint _speed;
    float _rotationSpeed = 0;
    float _opacityMod = 0;
    float _opacity = 0;  // the running opacity; the sprite shows its whole part
    ccColor3B _color{255, 255, 255};
    ccColor3F _colorMod;
    bool _changesColor = false;
    // Running colour channels, kept in 0..255. changeColorTo resets them, and they are truncated
    // to bytes for the sprite while colour drifts.
    float _colorR = 0, _colorG = 0, _colorB = 0;
    float _scaleMod = 0;
    CGPoint _gravity;
    float _lifeTime = 0;
    // Per-axis lifetime before gravity acts: x holds the horizontal delay and y the vertical one.
    CGPoint _lifeTimeBeforeGravityEffect;
    GameEngineSpriteSheet* _spriteSheet = nullptr;
};
