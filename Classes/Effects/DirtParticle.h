#pragma once
// One particle of the dirt pool: a sprite of the default sprite sheet that
// flies with a start velocity under gravity, shrinks and is retired once it
// is small enough. Particles that follow the camera are carried along with
// part of its movement so that they seem to stay with the ground.

#include <string>

#include "CCSprite.h"
#include "Geometry.h"
#include "Ref.h"

class GameEngineSpriteSheet;

class DirtParticle : public Object {
public:
    // Frame names longer than this reallocate the particle's name once.
    static constexpr size_t kNameCapacity = 63;
    // Scale at or below which a shrinking particle is retired.
    static constexpr float kMinScale = 0.05f;

    static Ref<DirtParticle> particleWithFrameName(const std::string& frameName, GameEngineSpriteSheet* spriteSheet,
                                                   int z);
    // The sprite is made hidden, so an unused particle never shows at the
    // batch node's origin. A frame the sheet lacks leaves the particle
    // without a sprite: it still flies and shrinks, but draws nothing.
    bool initWithFrameName(const std::string& frameName, GameEngineSpriteSheet* spriteSheet, int z);

    // The opacity arguments are accepted and do not change the particle.
    void activateWithWorldPos(const CGPoint& pos, const CGPoint& speed, float rotationSpeed, float opacity,
                              float opacityMod, float scale, float scaleMod, const CGPoint& gravity, bool posCamMix);
    void activateWithWorldPos(const CGPoint& pos, const CGPoint& speed, float rotationSpeed, float opacity,
                              float opacityMod, float scale, float scaleMod, const CGPoint& gravity, bool posCamMix,
                              float camOffsetFactorY);
    // One step of motion; the offset is the part of the camera's movement
    // that camera-following particles are carried by.
    void tick(double dt, const CGPoint& positionOffset);
    void deactivate();
    // Shows that frame of the default sheet and records its name.
    void setTexture(const std::string& frameName);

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
    float opacityMod() const { return _opacityMod; }
    float scaleMod() const { return _scaleMod; }
    float scale() const { return _scale; }
    float rotationSpeed() const { return _rotationSpeed; }
    CGPoint speed() const { return _speed; }
    CGPoint gravity() const { return _gravity; }
    CGPoint position() const { return _position; }
    bool mixPosWithCam() const { return _mixPosWithCam; }
    float camOffsetFactorY() const { return _camOffsetFactorY; }
    int z() const { return _z; }
    bool hasAlternateTexture() const { return _hasAlternateTexture; }
    void setHasAlternateTexture(bool v) { _hasAlternateTexture = v; }
    const std::string& n() const { return _n; }
    bool refreshAlternateTexture() const { return _refreshAlternateTexture; }
    void setRefreshAlternateTexture(bool v) { _refreshAlternateTexture = v; }

private:
    bool _ownActive = false;
    bool* _isActive = &_ownActive;
    Ref<CCSprite> _sprite;
    CGPoint _speed{0, 0};
    float _rotationSpeed = 0;
    float _opacityMod = 0;
    float _opacity = 255;
    float _scaleMod = 0;
    float _scale = 1;
    CGPoint _position{0, 0};
    CGPoint _gravity{0, 0};
    int _z = 0;
    bool _mixPosWithCam = false;
    GameEngineSpriteSheet* _spriteSheet = nullptr;  // the default sheet, lives for the process
    float _camOffsetFactorY = 1;
    bool _hasAlternateTexture = false;
    std::string _n;
    bool _refreshAlternateTexture = false;
};
