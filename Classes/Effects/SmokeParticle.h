#pragma once
// One exhaust puff: a sprite over the whole smoke image that sits in the
// emitter's batch node only while it is in flight. A puff drifts at its start
// velocity and loses a fixed amount of opacity every tick, whatever the step.

#include "CCSprite.h"
#include "Geometry.h"
#include "Ref.h"
#include "ccTypes.h"

class GameEngineSpriteSheet;

class SmokeParticle : public Object {
public:
    static Ref<SmokeParticle> particleWithSpriteSheet(GameEngineSpriteSheet* sheet, const CGRect& rect);
    bool initWithSpriteSheet(GameEngineSpriteSheet* sheet, const CGRect& rect);

    // Starts a puff at a screen position with a velocity in points per second.
    void activateAt(const CGPoint& position, bool bigSize, const CGPoint& emitSpeed);
    void tick(double dt);
    void deactivate();
    void setStartColor(const ccColor3B& color) { _color = color; }

    bool isActive() const { return *_isActive; }
    // Where the particle keeps its activity: a slot of its pool's packed
    // flags (so the pool finds its live particles without visiting each
    // particle), or its own flag again when null. The value moves along.
    void keepActivityIn(bool* slot) {
        bool* to = slot ? slot : &_ownActive;
        *to = *_isActive;
        _isActive = to;
    }
    CCSprite* sprite() const { return _sprite.get(); }
    float startOpacity() const { return _startOpacity; }
    void setStartOpacity(float o) { _startOpacity = o; }
    bool blowUp() const { return _blowUp; }
    void setBlowUp(bool b) { _blowUp = b; }
    GameEngineSpriteSheet* spriteBatchNode() const { return _spriteBatchNode.get(); }
    ccColor3B color() const { return _color; }
    float spriteOpacity() const { return _spriteOpacity; }
    float opacityLoss() const { return _opacityLoss; }
    CGPoint speed() const { return CGPoint{_speedX, _speedY}; }
    bool isBig() const { return _isBig; }

private:
    Ref<CCSprite> _sprite;
    bool _ownActive = false;
    bool* _isActive = &_ownActive;
    float _speedY = 0, _speedX = 0;
    float _opacityLoss = 0;
    bool _isBig = false;
    float _spriteOpacity = 0;
    ccColor3B _color{0, 0, 0};
    float _startOpacity = 155.0f;
    bool _blowUp = false;
    Ref<GameEngineSpriteSheet> _spriteBatchNode;
};
