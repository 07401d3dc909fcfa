/*
 * Sets up eleven ready-made gravity-mode quad effects. Each effect's initWithTotalParticles first
 * runs the quad system's own set-up with the particle budget, then passes one PresetSettings list
 * to applyPreset, which writes every setting through the system's setters and ends by loading
 * "fire.png" from the shared texture cache. Positions come from the director's window size when
 * the effect is made. In most effects the emission rate is the budget divided by the particle
 * life, so the budget is used up over one life.
 */
#include "CCParticleExamples.h"

#include "CCDirector.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"

namespace {

// The settings of one effect; everything else keeps the zero of
// initialisation.
struct PresetSettings {
    // The brace lists in the effects below fill these fields strictly in this order, so moving or
    // adding a field silently shifts the values of every preset.
    float duration;
    CGPoint gravity;
    float speed, speedVar;
    float radialAccel, radialAccelVar;
    float tangentialAccel, tangentialAccelVar;
    float angle, angleVar;
    CGPoint position, posVar;
    float life, lifeVar;
    float startSize, startSizeVar;
    float emissionRate;
    ccColor4F startColor, startColorVar, endColor, endColorVar;
    bool additive;
};

// The two orders differ only in whether setBlendAdditive runs before or after setTexture, which
// decides what the blend rules tied to the texture see.
enum class BlendOrder {
    TextureThenBlend,  // the texture's blend rules first, then the additive choice
    AdditiveFirst,     // additive before anything else, the texture last
};

// The emitter mode is set before the gravity, acceleration and speed setters, because those
// setters assert that the system is in gravity mode.
void applyPreset(CCParticleSystemQuad* s, const PresetSettings& p, BlendOrder order = BlendOrder::TextureThenBlend) {
    if (order == BlendOrder::AdditiveFirst) s->setBlendAdditive(p.additive);
    s->setDuration(p.duration);
    s->setEmitterMode(ParticleModeGravity);
    s->setGravity(p.gravity);
    s->setRadialAccel(p.radialAccel);
    s->setRadialAccelVar(p.radialAccelVar);
    s->setTangentialAccel(p.tangentialAccel);
    s->setTangentialAccelVar(p.tangentialAccelVar);
    s->setSpeed(p.speed);
    s->setSpeedVar(p.speedVar);
    s->setPosition(p.position);
    s->setPosVar(p.posVar);
    s->setAngle(p.angle);
    s->setAngleVar(p.angleVar);
    s->setLife(p.life);
    s->setLifeVar(p.lifeVar);
    s->setEmissionRate(p.emissionRate);
    s->setStartColor(p.startColor);
    s->setStartColorVar(p.startColorVar);
    s->setEndColor(p.endColor);
    s->setEndColorVar(p.endColorVar);
    s->setStartSize(p.startSize);
    s->setStartSizeVar(p.startSizeVar);
    // This sentinel makes initParticle give every particle a sizePerSecond of 0, so each particle
    // keeps its random start size for its whole life.
    s->setEndSize(kCCParticleStartSizeEqualToEndSize);
    // The same cached image is used by every effect; a texture already in the cache is handed out
    // again instead of being loaded twice.
    Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage("fire.png");
    s->setTexture(texture);
    if (order == BlendOrder::TextureThenBlend) s->setBlendAdditive(p.additive);
}

// Read anew on each call, so an effect is placed for the window size at the moment it is made, not
// when it is drawn.
CGSize winSize() { return CCDirector::sharedDirector()->winSize(); }

// Particles per second that spend the whole budget over one life.
float ratePerLife(const CCParticleSystem* s, float life) { return float(s->totalParticles()) / life; }

// Used as a variance, this gives no random spread on any channel.
constexpr ccColor4F kNoColor{0, 0, 0, 0};
// Used as an end colour, this fades the particle towards black at full alpha; with additive
// blending, black adds nothing to the screen.
constexpr ccColor4F kOpaqueBlack{0, 0, 0, 1};

}  // namespace

bool CCParticleFireworks::init() { return initWithTotalParticles(1500); }

bool CCParticleFireworks::initWithTotalParticles(uint64_t n) {
    if (!CCParticleSystemQuad::initWithTotalParticles(n)) return false;
    const CGSize w = winSize();
    // Example: 1500 particles over a 3.5 s life gives about 428.6 per second. The angle of 90 ± 20
    // degrees fires them upward before gravity (0, -90) pulls them back down.
    applyPreset(this, {-1, CGPointMake(0, -90), 180, 50, 0, 0, 0, 0, 90, 20,
                       CGPointMake(w.width / 2, w.height / 2), CGPointZero, 3.5f, 1, 8, 2, ratePerLife(this, 3.5f),
                       {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f},
                       {0.1f, 0.1f, 0.1f, 0.2f}, false});
    return true;
}

bool CCParticleFire::init() { return initWithTotalParticles(250); }

bool CCParticleFire::initWithTotalParticles(uint64_t n) {
    if (!CCParticleSystemQuad::initWithTotalParticles(n)) return false;
    const CGSize w = winSize();
    // Emitted from a 40 by 20 spread around a point 60 units above the bottom centre, moving up at
    // 60 ± 20. Example: a budget of 250 over a 3 s life gives about 83.3 per second.
    applyPreset(this, {-1, CGPointZero, 60, 20, 0, 0, 0, 0, 90, 10, CGPointMake(w.width / 2, 60),
                       CGPointMake(40, 20), 3, 0.25f, 54, 10, ratePerLife(this, 3), {0.76f, 0.25f, 0.12f, 1},
                       kNoColor, kOpaqueBlack, kNoColor, true});
    return true;
}

bool CCParticleSun::init() { return initWithTotalParticles(350); }

bool CCParticleSun::initWithTotalParticles(uint64_t n) {
    if (!CCParticleSystemQuad::initWithTotalParticles(n)) return false;
    const CGSize w = winSize();
    // With the additive pair already in place when setTexture runs, blend rules keyed on the
    // default pair do not apply to this effect.
    applyPreset(this,
                {-1, CGPointZero, 20, 5, 0, 0, 0, 0, 90, 360, CGPointMake(w.width / 2, w.height / 2), CGPointZero,
                 1, 0.5f, 30, 10, ratePerLife(this, 1), {0.76f, 0.25f, 0.12f, 1}, kNoColor, kOpaqueBlack, kNoColor,
                 true},
                BlendOrder::AdditiveFirst);
    return true;
}

bool CCParticleGalaxy::init() { return initWithTotalParticles(200); }

bool CCParticleGalaxy::initWithTotalParticles(uint64_t n) {
    if (!CCParticleSystemQuad::initWithTotalParticles(n)) return false;
    const CGSize w = winSize();
    // A radial acceleration of -80 pulls each particle back toward its origin, while a tangential
    // 80 pushes it sideways. Together they curl the particles into a swirl around the centre.
    applyPreset(this, {-1, CGPointZero, 60, 10, -80, 0, 80, 0, 90, 360, CGPointMake(w.width / 2, w.height / 2),
                       CGPointZero, 4, 1, 37, 10, ratePerLife(this, 4), {0.12f, 0.25f, 0.76f, 1}, kNoColor,
                       kOpaqueBlack, kNoColor, true});
    return true;
}

bool CCParticleFlower::init() { return initWithTotalParticles(250); }

bool CCParticleFlower::initWithTotalParticles(uint64_t n) {
    if (!CCParticleSystemQuad::initWithTotalParticles(n)) return false;
    const CGSize w = winSize();
    applyPreset(this, {-1, CGPointZero, 80, 10, -60, 0, 15, 0, 90, 360, CGPointMake(w.width / 2, w.height / 2),
                       CGPointZero, 4, 1, 30, 10, ratePerLife(this, 4), {0.5f, 0.5f, 0.5f, 1},
                       {0.5f, 0.5f, 0.5f, 0.5f}, kOpaqueBlack, kNoColor, true});
    return true;
}

bool CCParticleMeteor::init() { return initWithTotalParticles(150); }

bool CCParticleMeteor::initWithTotalParticles(uint64_t n) {
    if (!CCParticleSystemQuad::initWithTotalParticles(n)) return false;
    const CGSize w = winSize();
    // Gravity (-200, 200) bends every particle up and to the left, whichever way it was fired,
    // giving a trail.
    applyPreset(this, {-1, CGPointMake(-200, 200), 15, 5, 0, 0, 0, 0, 90, 360,
                       CGPointMake(w.width / 2, w.height / 2), CGPointZero, 2, 1, 60, 10, ratePerLife(this, 2),
                       {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, kOpaqueBlack, kNoColor, true});
    return true;
}

bool CCParticleSpiral::init() { return initWithTotalParticles(500); }

bool CCParticleSpiral::initWithTotalParticles(uint64_t n) {
    if (!CCParticleSystemQuad::initWithTotalParticles(n)) return false;
    const CGSize w = winSize();
    // With no variance on speed, life or size, every particle follows the same path. That path is
    // shaped by a strong inward radial pull of -380 and a tangential push of 45.
    applyPreset(this, {-1, CGPointZero, 150, 0, -380, 0, 45, 0, 90, 0, CGPointMake(w.width / 2, w.height / 2),
                       CGPointZero, 12, 0, 20, 0, ratePerLife(this, 12), {0.5f, 0.5f, 0.5f, 1},
                       {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, false});
    return true;
}

bool CCParticleExplosion::init() { return initWithTotalParticles(700); }

bool CCParticleExplosion::initWithTotalParticles(uint64_t n) {
    if (!CCParticleSystemQuad::initWithTotalParticles(n)) return false;
    const CGSize w = winSize();
    // The whole budget within the short emission.
    const float duration = 0.1f;
    // Example: 700 particles over a duration of 0.1 s gives 7000 per second. At a frame of about
    // 1/60 s, that is roughly 116 particles per frame until the budget is full.
    applyPreset(this, {duration, CGPointZero, 70, 40, 0, 0, 0, 0, 90, 360, CGPointMake(w.width / 2, w.height / 2),
                       CGPointZero, 5, 2, 15, 10, float(totalParticles()) / duration, {0.7f, 0.1f, 0.2f, 1},
                       {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0}, false});
    return true;
}

bool CCParticleSmoke::init() { return initWithTotalParticles(200); }

bool CCParticleSmoke::initWithTotalParticles(uint64_t n) {
    if (!CCParticleSystemQuad::initWithTotalParticles(n)) return false;
    const CGSize w = winSize();
    applyPreset(this, {-1, CGPointZero, 25, 10, 0, 0, 0, 0, 90, 5, CGPointMake(w.width / 2, 0), CGPointMake(20, 0),
                       4, 1, 60, 10, ratePerLife(this, 4), {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0},
                       kOpaqueBlack, kNoColor, false});
    return true;
}

bool CCParticleSnow::init() { return initWithTotalParticles(700); }

bool CCParticleSnow::initWithTotalParticles(uint64_t n) {
    if (!CCParticleSystemQuad::initWithTotalParticles(n)) return false;
    const CGSize w = winSize();
    // A line as wide as the screen just above its top edge.
    applyPreset(this, {-1, CGPointMake(0, -1), 5, 1, 0, 1, 0, 1, -90, 5,
                       CGPointMake(w.width / 2, w.height + 10), CGPointMake(w.width / 2, 0), 45, 15, 10, 5, 10,
                       {1, 1, 1, 1}, kNoColor, {1, 1, 1, 0}, kNoColor, false});
    return true;
}

bool CCParticleRain::init() { return initWithTotalParticles(1000); }

bool CCParticleRain::initWithTotalParticles(uint64_t n) {
    if (!CCParticleSystemQuad::initWithTotalParticles(n)) return false;
    const CGSize w = winSize();
    // A line as wide as the screen at its top edge.
    applyPreset(this, {-1, CGPointMake(10, -10), 130, 30, 0, 1, 0, 1, -90, 5, CGPointMake(w.width / 2, w.height),
                       CGPointMake(w.width / 2, 0), 4.5f, 0, 4, 2, 20, {0.7f, 0.8f, 1, 1}, kNoColor,
                       {0.7f, 0.8f, 1, 0.5f}, kNoColor, false});
    return true;
}
