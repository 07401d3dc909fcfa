#pragma once
// The engine's own sprite-particle emitter: a fixed pool of particles from a
// sheet, emitted at a screen position with randomised speed, rotation speed,
// opacity, colour and scale, retired when they leave a screen bound or
// become invisible. An emitter can be described by a ".particle" file.

#include <string>
#include <vector>

#include "GameEngineParticle.h"

class GameEngineParticleEmitterDelegate {
public:
    virtual ~GameEngineParticleEmitterDelegate() = default;
    virtual void activatedParticle(GameEngineParticle* particle) = 0;
};

class GameEngineParticleEmitter : public Object {
public:
    // Largest pool a ".particle" file may ask for.
    static constexpr int64_t kMaxParticlesInFile = 4096;
    static constexpr int32_t kNoBound = -1000000;

    // Null (with a log line) when the file, its "imagePath" or its frame is
    // missing, or when "maxParticles" is outside 0 to 4096.
    static Ref<GameEngineParticleEmitter> particleEmitterWithFile(const std::string& file, const CGPoint& position);
    static Ref<GameEngineParticleEmitter> particleEmitterWithMaxParticles(int32_t maxParticles,
                                                                          const std::string& spriteFrameName,
                                                                          const CGPoint& position);
    bool initWithFile(const std::string& file, const CGPoint& position);
    bool initWithMaxParticles(int32_t maxParticles, const std::string& spriteFrameName, const CGPoint& position);

    // Bounds beyond the logical screen by the offset, on the side the
    // particles move toward.
    void setScreenOffsetForDeactivation(const CGPoint& offset);
    void reset();
    void startEmit() { _isEmitting = true; }
    void stopEmit() { _isEmitting = false; }
    float getRandomVar(float v) const;
    // The first inactive particle in pool order, or null.
    GameEngineParticle* getInactiveParticle() const;
    void activateParticle();
    void tick(double dt);

    const std::vector<Ref<GameEngineParticle>>& particles() const { return _particles; }
    int32_t maxParticles() const { return _maxParticles; }
    int32_t cntActiveParticles() const { return _cntActiveParticles; }
    bool isEmitting() const { return _isEmitting; }
    const std::string& spriteFrameName() const { return _spriteFrameName; }

    // The emission's parameters (see the defaults in the source).
    CGPoint emitScreenPos, emitScreenPosVar, speed, speedVar, gravity;
    float rotationSpeed = 0, rotationSpeedVar = 0;
    int32_t particleZ = 0, maxParticlesPerEmit = 1, tickEmitSkip = 1, emitCounter = 0;
    int32_t deactivationScreenX = kNoBound, deactivationScreenY = kNoBound, swapScreenSizeY = -1;
    int32_t opacity = 255, opacityVar = 0;
    float opacityMod = 0;
    bool calcCamera = false;
    ccColor3B color{255, 255, 255}, colorVar{0, 0, 0};
    ccColor3F colorMod;
    float scale = 1, scaleVar = 0, scaleMod = 0;
    GameEngineParticleEmitterDelegate* delegate = nullptr;

private:
    std::vector<Ref<GameEngineParticle>> _particles;
    int32_t _maxParticles = 0;
    std::string _spriteFrameName;
    bool _isEmitting = false;
    int32_t _cntActiveParticles = 0;
};
