#pragma once
// A node that owns a fixed pool of particles and, once per frame, emits new
// ones at a steady rate, ages them, moves them and hands each live one to a
// per-particle drawing hook. It draws nothing itself: CCParticleSystemQuad
// turns the particles into textured quads. A system is configured in code or
// from a particle property list (one flat dictionary that describes the
// emitter and its image).

#include <cstdint>
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "Value.h"
#include "ccTypes.h"

class CCParticleBatchNode;
class CCTexture2D;

// Emission that never ends by itself.
inline constexpr float kCCParticleDurationInfinity = -1;
// An end size that keeps the start size.
inline constexpr float kCCParticleStartSizeEqualToEndSize = -1;
// An end radius that keeps the start radius.
inline constexpr float kCCParticleStartRadiusEqualToEndRadius = -1;

// Emitter modes.
enum : int64_t {
    ParticleModeGravity = 0,
    ParticleModeRadius = 1,
};

// How particles follow the emitter: free particles stay where they were
// emitted in world space, relative ones follow the node's position, grouped
// ones move with the node entirely.
enum : int32_t {
    ParticlePositionFree = 0,
    ParticlePositionRelative = 1,
    ParticlePositionGrouped = 2,
};

// Largest particle budget a property list may ask for (the quad limit of
// 16-bit indices).
inline constexpr uint64_t kCCParticleMaxBudget = 16384;

// One particle.
struct sCCParticle {
    CGPoint position;         // points, relative to the emitter's reference point
    CGPoint emitterPosition;  // reference point at birth (free and relative positioning)
    ccColor4F color;
    ccColor4F colorPerSecond;
    float size = 0;
    float sizePerSecond = 0;
    float rotation = 0;  // degrees, clockwise
    float rotationPerSecond = 0;
    double timeToLive = 0;
    uint64_t atlasSlot = 0;  // quad in the batch node's block
    struct GravityPart {
        CGPoint velocity;  // points per second
        float radialAccel = 0;
        float tangentialAccel = 0;
    };
    struct RadiusPart {
        float angle = 0;         // radians
        float angularSpeed = 0;  // radians per second
        float radius = 0;
        float radiusPerSecond = 0;
    };
    union ModePart {
        ModePart() : A() {}
        GravityPart A;
        RadiusPart B;
    } mode;
};

class CCParticleSystem : public CCNode, public CCTextureProtocol {
public:
    // A system built from a property list file; null when it cannot be loaded.
    static Ref<CCParticleSystem> particleWithFile(const std::string& plistFile);
    static Ref<CCParticleSystem> particleWithTotalParticles(uint64_t numberOfParticles);

    CCParticleSystem();
    ~CCParticleSystem() override;

    // initWithTotalParticles(150).
    bool init() override;
    // The property list's settings; false (logged) when it cannot be loaded.
    virtual bool initWithFile(const std::string& plistFile);
    virtual bool initWithDictionary(const Value& dictionary);
    // Texture names in the dictionary are relative to dirname.
    virtual bool initWithDictionary(const Value& dictionary, const std::string& dirname);
    virtual bool initWithTotalParticles(uint64_t numberOfParticles);

    // Gives a new particle its values.
    virtual void initParticle(sCCParticle* particle);
    // False when the pool is full.
    virtual bool addParticle();
    // Stops emitting; live particles finish their lives.
    virtual void stopSystem();
    // Emits again from the start; live particles go at the next update.
    virtual void resetSystem();
    virtual bool isFull() const;
    // One simulation step of dt seconds.
    void update(double dt) override;
    virtual void updateWithNoTime();
    // Hooks for the drawing subclass: one call per live particle during the
    // update, then one call after it.
    virtual void updateQuadWithParticle(sCCParticle* particle, const CGPoint& newPosition);
    virtual void postStep();

    // --- texture and blending ---
    void setTexture(CCTexture2D* texture) override;
    CCTexture2D* texture() const override { return _texture.get(); }
    virtual void setBlendAdditive(bool additive);
    virtual bool blendAdditive() const;
    void setBlendFunc(const ccBlendFunc& blendFunc) override;
    ccBlendFunc blendFunc() const override { return _blendFunc; }
    // Premultiplies for textures with premultiplied alpha, else switches the
    // default pair to straight alpha.
    virtual void updateBlendFunc();

    // --- budget ---
    virtual void setTotalParticles(uint64_t totalParticles);
    uint64_t totalParticles() const { return _particleBudget; }
    // The same budget through the second, overridable getter.
    virtual uint64_t _totalParticles() const { return _particleBudget; }
    uint64_t particleCount() const { return _particleCount; }
    bool active() const { return _active; }

    // --- gravity mode (assert unless the mode is gravity) ---
    virtual void setGravity(const CGPoint& gravity);
    virtual CGPoint gravity() const;
    virtual void setSpeed(float speed);
    virtual float speed() const;
    virtual void setSpeedVar(float speedVar);
    virtual float speedVar() const;
    virtual void setTangentialAccel(float t);
    virtual float tangentialAccel() const;
    virtual void setTangentialAccelVar(float t);
    virtual float tangentialAccelVar() const;
    virtual void setRadialAccel(float t);
    virtual float radialAccel() const;
    virtual void setRadialAccelVar(float t);
    virtual float radialAccelVar() const;

    // --- radius mode (assert unless the mode is radius) ---
    virtual void setStartRadius(float startRadius);
    virtual float startRadius() const;
    virtual void setStartRadiusVar(float startRadiusVar);
    virtual float startRadiusVar() const;
    virtual void setEndRadius(float endRadius);
    virtual float endRadius() const;
    virtual void setEndRadiusVar(float endRadiusVar);
    virtual float endRadiusVar() const;
    virtual void setRotatePerSecond(float degrees);
    virtual float rotatePerSecond() const;
    virtual void setRotatePerSecondVar(float degrees);
    virtual float rotatePerSecondVar() const;

    // --- batching ---
    CCParticleBatchNode* batchNode() const { return _batchNode; }
    // Numbers the particles' atlas slots when joining.
    virtual void setBatchNode(CCParticleBatchNode* batchNode);
    uint64_t atlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(uint64_t index) { _atlasIndex = index; }

    // --- plain settings ---
    float duration() const { return _duration; }
    void setDuration(float d) { _duration = d; }
    const CGPoint& sourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const CGPoint& p) { _sourcePosition = p; }
    const CGPoint& posVar() const { return _posVar; }
    void setPosVar(const CGPoint& p) { _posVar = p; }
    float life() const { return _life; }
    void setLife(float v) { _life = v; }
    float lifeVar() const { return _lifeVar; }
    void setLifeVar(float v) { _lifeVar = v; }
    float angle() const { return _angle; }
    void setAngle(float v) { _angle = v; }
    float angleVar() const { return _angleVar; }
    void setAngleVar(float v) { _angleVar = v; }
    float startSize() const { return _startSize; }
    void setStartSize(float v) { _startSize = v; }
    float startSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    float endSize() const { return _endSize; }
    void setEndSize(float v) { _endSize = v; }
    float endSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    const ccColor4F& startColor() const { return _startColor; }
    void setStartColor(const ccColor4F& c) { _startColor = c; }
    const ccColor4F& startColorVar() const { return _startColorVar; }
    void setStartColorVar(const ccColor4F& c) { _startColorVar = c; }
    const ccColor4F& endColor() const { return _endColor; }
    void setEndColor(const ccColor4F& c) { _endColor = c; }
    const ccColor4F& endColorVar() const { return _endColorVar; }
    void setEndColorVar(const ccColor4F& c) { _endColorVar = c; }
    float startSpin() const { return _startSpin; }
    void setStartSpin(float v) { _startSpin = v; }
    float startSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float v) { _startSpinVar = v; }
    float endSpin() const { return _endSpin; }
    void setEndSpin(float v) { _endSpin = v; }
    float endSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float v) { _endSpinVar = v; }
    float emissionRate() const { return _emissionRate; }
    void setEmissionRate(float v) { _emissionRate = v; }
    bool doesOpacityModifyRGB() const { return _opacityModifyRGB; }
    void setOpacityModifyRGB(bool v) { _opacityModifyRGB = v; }
    int32_t positionType() const { return _positionType; }
    void setPositionType(int32_t t) { _positionType = t; }
    bool autoRemoveOnFinish() const { return _autoRemoveOnFinish; }
    void setAutoRemoveOnFinish(bool v) { _autoRemoveOnFinish = v; }
    int64_t emitterMode() const { return _emitterMode; }
    void setEmitterMode(int64_t m) { _emitterMode = m; }

    // The live particles, packed at the front of the pool.
    const sCCParticle* particles() const { return _particles; }

protected:
    // Loads the image named by the dictionary or embedded in it.
    bool loadTexture(const Value& dictionary, const std::string& dirname);

    bool _active = false;
    float _duration = 0;
    float _elapsed = 0;
    CGPoint _sourcePosition;
    CGPoint _posVar;
    float _angle = 0, _angleVar = 0;
    int64_t _emitterMode = ParticleModeGravity;
    struct {
        CGPoint gravity;
        float speed = 0, speedVar = 0;
        float tangentialAccel = 0, tangentialAccelVar = 0;
        float radialAccel = 0, radialAccelVar = 0;
    } _modeA;
    struct {
        float startRadius = 0, startRadiusVar = 0;
        float endRadius = 0, endRadiusVar = 0;
        float rotatePerSecond = 0, rotatePerSecondVar = 0;
    } _modeB;
    float _startSize = 0, _startSizeVar = 0, _endSize = 0, _endSizeVar = 0;
    float _life = 0, _lifeVar = 0;
    ccColor4F _startColor, _startColorVar, _endColor, _endColorVar;
    float _startSpin = 0, _startSpinVar = 0, _endSpin = 0, _endSpinVar = 0;
    sCCParticle* _particles = nullptr;  // malloc'ed pool of _allocatedParticles
    uint64_t _particleBudget = 0;  // totalParticles: the particle budget
    uint64_t _particleCount = 0;
    uint64_t _allocatedParticles = 0;
    float _emissionRate = 0;
    float _emitCounter = 0;
    Ref<CCTexture2D> _texture;
    ccBlendFunc _blendFunc;
    bool _opacityModifyRGB = false;
    int32_t _positionType = ParticlePositionFree;
    bool _autoRemoveOnFinish = false;
    uint64_t _particleIdx = 0;
    CCParticleBatchNode* _batchNode = nullptr;  // not retained
    uint64_t _atlasIndex = 0;
};

// The factor of every variance: -1 up to 1, from the process-wide random().
float particleRandomMinus1To1();
