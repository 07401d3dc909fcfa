#pragma once
// The exhaust smoke of one bike: a small fixed pool of puffs cut from
// "particleSmokeExhaust.png", drawn through one sheet over that image in a
// layer that does not scroll with the camera. The bike hands it an emit
// position in screen points and an emit velocity every tick; while emitting
// a puff starts on every second tick.

#include <cstdint>
#include <array>
#include <vector>

#include "CCSprite.h"
#include "Geometry.h"
#include "Prefetch.h"
#include "Ref.h"
#include "SmokeParticle.h"
#include "ccTypes.h"

class GameEngineSpriteSheet;
class GameHelper;

class SmokeEmitter : public Object {
public:
    static constexpr const char* kImage = "particleSmokeExhaust.png";
    // Pool sizes by device performance: levels 1 and 2, the others.
    static constexpr int kPoolSizeSlow = 15;
    static constexpr int kPoolSizeFast = 40;

    static Ref<SmokeEmitter> emitter();
    // Without the image the emitter logs once and has no particles.
    bool init();
    ~SmokeEmitter() override;

    void tick(double dt);
    // Lists the cache lines a tick touches: the live puffs, their sprites and
    // the next puff to start.
    void collectTickData(Prefetch::LineList& lines) const;
    // Retires every puff at once and stops emitting.
    void reset();
    void createParticle();
    void activateParticle();
    SmokeParticle* getInactiveParticle() const;
    // Each particle gets its own tint: per channel the base plus a whole
    // number within half the variation either way, kept within 0..255.
    void setParticleColors(const ccColor3B& base, const ccColor3B& variation);
    void setSmokeBlack();
    void blowUp();

    const std::vector<Ref<SmokeParticle>>& particles() const { return _particles; }
    CGPoint emitPos() const { return _emitPos; }
    void setEmitPos(const CGPoint& p) { _emitPos = p; }
    bool bigSmoke() const { return _bigSmoke; }
    void setBigSmoke(bool b) { _bigSmoke = b; }
    bool isEmitting() const { return _isEmitting; }
    void setIsEmitting(bool e) { _isEmitting = e; }
    CGPoint emitSpeed() const { return _emitSpeed; }
    void setEmitSpeed(const CGPoint& s) { _emitSpeed = s; }
    bool hasActiveParticles() const { return _hasActiveParticles; }
    CCSprite* textureSprite() const { return _textureSprite.get(); }
    GameEngineSpriteSheet* batchNode() const { return _batchNode.get(); }
    int32_t maxParticles() const { return _maxParticles; }
    int32_t emitCounter() const { return _emitCounter; }
    int activeCount() const;

private:
    // Whether the particle at that index is live: the pool's first
    // particles keep their activity here, packed.
    bool activeAt(size_t k) const { return k < _active.size() ? _active[k] : _particles[k]->isActive(); }

    std::vector<Ref<SmokeParticle>> _particles;
    std::array<bool, kPoolSizeFast> _active{};
    CGPoint _emitPos{0, 0};
    int32_t _emitCounter = 0;
    bool _bigSmoke = false;
    bool _isEmitting = false;
    CGPoint _emitSpeed{0, 0};
    bool _hasActiveParticles = false;
    float _startOpacity = 155.0f;
    Ref<CCSprite> _textureSprite;
    Ref<GameEngineSpriteSheet> _batchNode;
    CGRect _rcParticle{};
    int32_t _maxParticles = kPoolSizeFast;
};
