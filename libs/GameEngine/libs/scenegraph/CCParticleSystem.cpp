/*
 * Implements the base particle emitter: a calloc'd particle array, configured in code or from a
 * property list (initWithFile, then initWithDictionary, then loadTexture), and stepped by a
 * scheduled update. Each update emits new particles at the emission rate and moves every live
 * particle in gravity or radius mode. It removes dead particles by moving the last live one into
 * their place, and hands each live particle to updateQuadWithParticle, then calls postStep. When
 * the system belongs to a CCParticleBatchNode, its particles own slots in the batch node's atlas
 * starting at _atlasIndex. Freed slots are collapsed through disableParticle, and postStep is
 * skipped because the batch node draws.
 */
#include "CCParticleSystem.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Assert.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Log.h"
#include "PropertyList.h"
#include "Support/CCFileUtils.h"
#include "Support/CCImage.h"
#include "Support/ZipUtils.h"
#include "Support/base64.h"

#include "CCParticleBatchNode.h"

namespace {

// Angles in presets and files are in degrees; initParticle converts them once, when a particle is
// born.
constexpr float kDegreesToRadians = float(M_PI) / 180.0f;

// An embedded particle image is a small picture; anything that inflates to
// more than this is refused rather than filling memory.
constexpr size_t kMaxEmbeddedImageBytes = size_t(16) << 20;
// This is the first output size handed to the inflater, well below the kMaxEmbeddedImageBytes cap.
constexpr size_t kEmbeddedInflateStart = size_t(256) << 10;

// The path without its last component: "fx/spark.plist" -> "fx",
// "spark.plist" -> "", "/spark.plist" -> "/".
std::string deletingLastPathComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Trailing slashes are trimmed first, so "fx/" gives "" and not "fx".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Joins without doubling the separator: ("fx", "a.png") and ("fx/", "a.png") both give "fx/a.png",
// and an empty dir leaves the name unchanged.
std::string appendingPathComponent(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Always returns false, so each failure path can log and return in one statement.
bool loadFailed(const char* message) {
    VMLog("scenegraph: %s", message);
    return false;
}

}  // namespace

// random() yields 0 to 2^31−1; scaling by 1/2^30 gives 0 to about 2, so the result spans about −1
// to 1 and is multiplied by each variance.
float particleRandomMinus1To1() { return -1.0f + float(random()) * (1.0f / 1073741824.0f); }

// --- making -----------------------------------------------------------------

Ref<CCParticleSystem> CCParticleSystem::particleWithFile(const std::string& plistFile) {
    // Returns null when set-up fails, so callers must check the result before using it.
    Ref<CCParticleSystem> system = makeRef<CCParticleSystem>();
    return system->initWithFile(plistFile) ? system : nullptr;
}

Ref<CCParticleSystem> CCParticleSystem::particleWithTotalParticles(uint64_t numberOfParticles) {
    Ref<CCParticleSystem> system = makeRef<CCParticleSystem>();
    return system->initWithTotalParticles(numberOfParticles) ? system : nullptr;
}

CCParticleSystem::CCParticleSystem() = default;

CCParticleSystem::~CCParticleSystem() { std::free(_particles); }

bool CCParticleSystem::init() { return initWithTotalParticles(150); }

bool CCParticleSystem::initWithTotalParticles(uint64_t numberOfParticles) {
    if (!CCNode::init()) return false;
    _particleBudget = numberOfParticles;
    std::free(_particles);
    // At least one element is requested so that a budget of 0 still gets a non-null array and is
    // not reported as out of memory; calloc also zeroes every particle.
    _particles = static_cast<sCCParticle*>(std::calloc(numberOfParticles ? numberOfParticles : 1, sizeof(sCCParticle)));
    if (!_particles) {
        VMLog("scenegraph: Particle system: not enough memory");
        _particleBudget = _allocatedParticles = 0;
        return false;
    }
    // Records the real capacity; setTotalParticles may later lower the budget, but never raise it
    // above this.
    _allocatedParticles = numberOfParticles;
    // A batched system starts with particle i owning slot i of its block in the atlas.
    if (_batchNode)
        for (uint64_t i = 0; i < _particleBudget; ++i) _particles[i].atlasSlot = i;
    _active = true;
    // The default pair is for premultiplied alpha; updateBlendFunc switches it when the texture is
    // not premultiplied.
    _blendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    _positionType = ParticlePositionFree;
    _emitterMode = ParticleModeGravity;
    _autoRemoveOnFinish = false;
    // From here on, update runs every frame, so the system emits without further calls.
    scheduleUpdateWithPriority(1);
    return true;
}

// --- property lists ---------------------------------------------------------

bool CCParticleSystem::initWithFile(const std::string& plistFile) {
    std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(plistFile);
    if (path.empty()) return loadFailed("Particles: file not found");
    std::string error;
    std::optional<Value> dict = PropertyList::readFile(path, &error);
    if (!dict || !dict->isDictionary()) {
        // The file is there but is no particle list: say what is wrong with it.
        VMLog("scenegraph: Particles: cannot read '%s': %s", path.c_str(),
              dict ? "the root is not a dictionary" : error.c_str());
        return false;
    }
    // The directory is taken from the name as given, so a texture named in "fx/spark.plist" is
    // looked up as "fx/…" through the same file search.
    return initWithDictionary(*dict, deletingLastPathComponent(plistFile));
}

bool CCParticleSystem::initWithDictionary(const Value& dictionary) { return initWithDictionary(dictionary, ""); }

bool CCParticleSystem::initWithDictionary(const Value& dict, const std::string& dirname) {
    int64_t maxParticles = dict["maxParticles"].intValue();
    // A budget of 0 is a system that shows nothing; a negative one would read as a huge count,
    // and quads past the limit cannot be reached with 16-bit indices.
    if (maxParticles < 0 || uint64_t(maxParticles) > kCCParticleMaxBudget) {
        VMLog("scenegraph: Particles: maxParticles %lld is outside 0 to %llu", static_cast<long long>(maxParticles),
              static_cast<unsigned long long>(kCCParticleMaxBudget));
        return false;
    }
    // This resets blending, positions and the emitter mode to their defaults, so it must run
    // before the settings below, which override them.
    if (!initWithTotalParticles(uint64_t(maxParticles))) return false;

    _angle = dict["angle"].floatValue();
    _angleVar = dict["angleVariance"].floatValue();
    _duration = dict["duration"].floatValue();
    // The pair is written directly, bypassing setBlendFunc; it is adjusted only if loadTexture's
    // setTexture later changes the texture and runs updateBlendFunc.
    _blendFunc.src = uint32_t(dict["blendFuncSource"].intValue());
    _blendFunc.dst = uint32_t(dict["blendFuncDestination"].intValue());
    auto color = [&](const char* prefix) {
        std::string p(prefix);
        return ccColor4F{dict[p + "Red"].floatValue(), dict[p + "Green"].floatValue(), dict[p + "Blue"].floatValue(),
                         dict[p + "Alpha"].floatValue()};
    };
    _startColor = color("startColor");
    _startColorVar = color("startColorVariance");
    _endColor = color("finishColor");
    _endColorVar = color("finishColorVariance");
    _startSize = dict["startParticleSize"].floatValue();
    _startSizeVar = dict["startParticleSizeVariance"].floatValue();
    _endSize = dict["finishParticleSize"].floatValue();
    _endSizeVar = dict["finishParticleSizeVariance"].floatValue();
    setPosition(CGPointMake(dict["sourcePositionx"].floatValue(), dict["sourcePositiony"].floatValue()));
    _posVar = CGPointMake(dict["sourcePositionVariancex"].floatValue(), dict["sourcePositionVariancey"].floatValue());
    _startSpin = dict["rotationStart"].floatValue();
    _startSpinVar = dict["rotationStartVariance"].floatValue();
    _endSpin = dict["rotationEnd"].floatValue();
    _endSpinVar = dict["rotationEndVariance"].floatValue();
    // Any integer is accepted here; values other than the two known modes are refused just below.
    _emitterMode = dict["emitterType"].intValue();

    if (_emitterMode == ParticleModeGravity) {
        _modeA.gravity = CGPointMake(dict["gravityx"].floatValue(), dict["gravityy"].floatValue());
        _modeA.speed = dict["speed"].floatValue();
        _modeA.speedVar = dict["speedVariance"].floatValue();
        _modeA.radialAccel = dict["radialAcceleration"].floatValue();
        _modeA.radialAccelVar = dict["radialAccelVariance"].floatValue();
        _modeA.tangentialAccel = dict["tangentialAcceleration"].floatValue();
        _modeA.tangentialAccelVar = dict["tangentialAccelVariance"].floatValue();
    } else if (_emitterMode == ParticleModeRadius) {
        // The file's maxRadius becomes the start radius and minRadius the end radius; no
        // end-radius variance is read.
        _modeB.startRadius = dict["maxRadius"].floatValue();
        _modeB.startRadiusVar = dict["maxRadiusVariance"].floatValue();
        _modeB.endRadius = dict["minRadius"].floatValue();
        _modeB.endRadiusVar = 0;
        _modeB.rotatePerSecond = dict["rotatePerSecond"].floatValue();
        _modeB.rotatePerSecondVar = dict["rotatePerSecondVariance"].floatValue();
    } else {
        return loadFailed("Invalid emitterType in config file");
    }

    _life = dict["particleLifespan"].floatValue();
    _lifeVar = dict["particleLifespanVariance"].floatValue();
    // Example: a maxParticles of 200 with a lifespan of 4 gives 50 per second, so the budget is
    // full just as the first particles die.
    _emissionRate = float(_particleBudget) / _life;

    // A batched system draws with its batch node's texture.
    if (_batchNode) return true;
    // Reset before the texture is set, so only updateBlendFunc can turn it back on for a
    // premultiplied texture.
    _opacityModifyRGB = false;
    return loadTexture(dict, dirname);
}

bool CCParticleSystem::loadTexture(const Value& dict, const std::string& dirname) {
    std::string textureName = dict["textureFileName"].stringValue();
    // Example: with dirname "fx", "spark.png" becomes "fx/spark.png", while "fx/spark.png" is left
    // as it is.
    if (deletingLastPathComponent(textureName) != dirname) textureName = appendingPathComponent(dirname, textureName);

    Ref<CCTexture2D> texture;
    // An empty name, or one ending in '/', names no file, so the cache is not asked and the
    // embedded image is tried instead.
    if (!textureName.empty() && textureName.back() != '/')
        texture = CCTextureCache::sharedTextureCache()->addImage(textureName);
    if (texture) {
        setTexture(texture);
    } else {
        const Value* embedded = dict.find("textureImageData");
        if (!embedded || !embedded->isString()) return loadFailed("CCParticleSystem: Couldn't load texture");
        const std::string& text = embedded->asString();
        unsigned char* decoded = nullptr;
        // The decoder takes an unsigned length and returns an int, so text longer than the int
        // range is not passed in and counts as a decode failure.
        int decodedLength = text.size() > 0x7fffffffu
                                ? 0
                                : ccBase64DecodeToBuffer(reinterpret_cast<const unsigned char*>(text.data()),
                                                         unsigned(text.size()), &decoded);
        if (!decoded || decodedLength <= 0) {
            std::free(decoded);
            return loadFailed("CCParticleSystem: error decoding textureImageData");
        }
        unsigned char* inflated = nullptr;
        const int inflatedLength = ccInflateMemoryWithLimit(decoded, decodedLength, &inflated, kEmbeddedInflateStart,
                                                            kMaxEmbeddedImageBytes);
        std::free(decoded);
        if (!inflated || inflatedLength <= 0) {
            std::free(inflated);
            return loadFailed("CCParticleSystem: error ungzipping textureImageData");
        }
        // The image is registered in the cache under textureName, so a later load of the same name
        // finds it there.
        Ref<CCImage> image = CCImage::imageWithData(inflated, size_t(inflatedLength));
        std::free(inflated);
        if (image) {
            Ref<CCTexture2D> made = CCTextureCache::sharedTextureCache()->addCGImage(image, textureName);
            if (made) setTexture(made);
        }
    }
    // Catches every path that ended without a texture, including image data that CCImage could not
    // read.
    if (!_texture) return loadFailed("CCParticleSystem: error loading the texture");
    return true;
}

// --- particles --------------------------------------------------------------

bool CCParticleSystem::addParticle() {
    // Live particles fill the front of the array, so the new one goes straight after the last live
    // one.
    if (isFull()) return false;
    initParticle(&_particles[_particleCount]);
    ++_particleCount;
    return true;
}

void CCParticleSystem::initParticle(sCCParticle* particle) {
    // A negative life is clamped to 0; such a particle is removed on its first update.
    particle->timeToLive = std::max(0.0f, _life + _lifeVar * particleRandomMinus1To1());

    particle->position.x = _sourcePosition.x + _posVar.x * particleRandomMinus1To1();
    particle->position.y = _sourcePosition.y + _posVar.y * particleRandomMinus1To1();

    // Each channel is clamped after its random spread. Example: 0.76 with a variance of 0.5 could
    // reach 1.26, which is stored as 1.
    auto clamp01 = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
    ccColor4F start{clamp01(_startColor.r + _startColorVar.r * particleRandomMinus1To1()),
                    clamp01(_startColor.g + _startColorVar.g * particleRandomMinus1To1()),
                    clamp01(_startColor.b + _startColorVar.b * particleRandomMinus1To1()),
                    clamp01(_startColor.a + _startColorVar.a * particleRandomMinus1To1())};
    ccColor4F end{clamp01(_endColor.r + _endColorVar.r * particleRandomMinus1To1()),
                  clamp01(_endColor.g + _endColorVar.g * particleRandomMinus1To1()),
                  clamp01(_endColor.b + _endColorVar.b * particleRandomMinus1To1()),
                  clamp01(_endColor.a + _endColorVar.a * particleRandomMinus1To1())};
    // The per-second rates are chosen so that the value reaches its end after exactly the
    // particle's life. Example: alpha going from 1 to 0 over a life of 4 s falls by 0.25 per
    // second.
    const double ttl = particle->timeToLive;
    particle->color = start;
    particle->colorPerSecond = ccColor4F{float((end.r - start.r) / ttl), float((end.g - start.g) / ttl),
                                         float((end.b - start.b) / ttl), float((end.a - start.a) / ttl)};

    particle->size = std::max(0.0f, _startSize + _startSizeVar * particleRandomMinus1To1());
    if (_endSize == kCCParticleStartSizeEqualToEndSize) {
        particle->sizePerSecond = 0;
    } else {
        float endSize = std::max(0.0f, _endSize + _endSizeVar * particleRandomMinus1To1());
        particle->sizePerSecond = float((endSize - particle->size) / ttl);
    }

    particle->rotation = _startSpin + _startSpinVar * particleRandomMinus1To1();
    float endSpin = _endSpin + _endSpinVar * particleRandomMinus1To1();
    particle->rotationPerSecond = float((endSpin - particle->rotation) / ttl);

    // Records where the emitter was at birth, in the same space that update later uses as its
    // reference; other position types leave this field untouched.
    if (_positionType == ParticlePositionFree)
        particle->emitterPosition = convertToWorldSpace(CGPointZero);
    else if (_positionType == ParticlePositionRelative)
        particle->emitterPosition = _position;

    // Example: an angle of 90 with a variance of 20 gives 70 to 110 degrees. In gravity mode the
    // velocity is (cos a, sin a) × speed, so 90 degrees fires straight up.
    float a = (_angle + _angleVar * particleRandomMinus1To1()) * kDegreesToRadians;
    if (_emitterMode == ParticleModeGravity) {
        float s = _modeA.speed + _modeA.speedVar * particleRandomMinus1To1();
        particle->mode.A.velocity = CGPointMake(std::cos(a) * s, std::sin(a) * s);
        particle->mode.A.radialAccel = _modeA.radialAccel + _modeA.radialAccelVar * particleRandomMinus1To1();
        particle->mode.A.tangentialAccel =
            _modeA.tangentialAccel + _modeA.tangentialAccelVar * particleRandomMinus1To1();
    } else {
        float startRadius = _modeB.startRadius + _modeB.startRadiusVar * particleRandomMinus1To1();
        float endRadius = _modeB.endRadius + _modeB.endRadiusVar * particleRandomMinus1To1();
        particle->mode.B.radius = startRadius;
        // The sentinel is checked on the base end radius, not the randomised one, so a radius that
        // should stay constant does not drift because of the variance.
        particle->mode.B.radiusPerSecond = _modeB.endRadius == kCCParticleStartRadiusEqualToEndRadius
                                               ? 0.0f
                                               : float((endRadius - startRadius) / ttl);
        particle->mode.B.angle = a;
        particle->mode.B.angularSpeed =
            (_modeB.rotatePerSecond + _modeB.rotatePerSecondVar * particleRandomMinus1To1()) * kDegreesToRadians;
    }
}

// Relies on _particleCount never passing _particleBudget, which addParticle and update keep true
// by checking before each emission.
bool CCParticleSystem::isFull() const { return _particleCount == _particleBudget; }

// Setting _elapsed to the duration keeps the duration check in update true; particles already
// alive play out their remaining life.
void CCParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

// Every live particle gets a life of 0, so the next visible update removes them all while emission
// starts again.
void CCParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    for (_particleIdx = 0; _particleIdx < _particleCount; ++_particleIdx) _particles[_particleIdx].timeToLive = 0;
}

void CCParticleSystem::update(double dt) {
    if (_active && _emissionRate != 0) {
        // The time between particles. Example: 50 per second gives 0.02 s; a frame of 0.05 s emits
        // two particles and carries 0.01 s over to the next frame.
        const float rate = 1.0f / _emissionRate;
        // A full system banks no time.
        if (_particleCount < _particleBudget) _emitCounter = float(_emitCounter + dt);
        while (_particleCount < _particleBudget && _emitCounter > rate) {
            addParticle();
            _emitCounter -= rate;
        }
        _elapsed = float(_elapsed + dt);
        if (_duration != kCCParticleDurationInfinity && _duration < _elapsed) stopSystem();
    }

    // _particleIdx is a member, so subclasses called from updateQuadWithParticle can see which
    // particle is being written.
    _particleIdx = 0;
    CGPoint reference = CGPointZero;
    if (_positionType == ParticlePositionFree)
        reference = convertToWorldSpace(CGPointZero);
    else if (_positionType == ParticlePositionRelative)
        reference = _position;

    // While the system is hidden, particles neither age nor move, but the emission above still
    // fills the budget.
    if (_visible) {
        while (_particleIdx < _particleCount) {
            sCCParticle* p = &_particles[_particleIdx];
            p->timeToLive -= dt;
            if (p->timeToLive > 0) {
                if (_emitterMode == ParticleModeGravity) {
                    CGPoint radial = CGPointZero;
                    // The radial direction is the unit vector from the particle's origin, and is
                    // left at zero at the origin itself so there is no division by a zero length.
                    if (p->position.x != 0 || p->position.y != 0) {
                        double length = std::sqrt(p->position.x * p->position.x + p->position.y * p->position.y);
                        radial = CGPointMake(p->position.x / length, p->position.y / length);
                    }
                    // The radial direction turned 90 degrees counter-clockwise, so a positive
                    // tangential acceleration swings particles counter-clockwise.
                    CGPoint tangential = CGPointMake(-radial.y, radial.x);
                    const float ra = p->mode.A.radialAccel, ta = p->mode.A.tangentialAccel;
                    CGPoint accel = CGPointMake(radial.x * ra + tangential.x * ta + _modeA.gravity.x,
                                                radial.y * ra + tangential.y * ta + _modeA.gravity.y);
                    // The velocity is updated first and the position then moves with the new
                    // velocity.
                    p->mode.A.velocity.x += accel.x * dt;
                    p->mode.A.velocity.y += accel.y * dt;
                    p->position.x += p->mode.A.velocity.x * dt;
                    p->position.y += p->mode.A.velocity.y * dt;
                } else {
                    p->mode.B.angle = float(p->mode.B.angle + p->mode.B.angularSpeed * dt);
                    p->mode.B.radius = float(p->mode.B.radius + p->mode.B.radiusPerSecond * dt);
                    // Example: an angle of 90 degrees and a radius of 10 give (0, -10); as the
                    // angle grows, the particle circles the origin.
                    p->position.x = -std::cos(p->mode.B.angle) * p->mode.B.radius;
                    p->position.y = -std::sin(p->mode.B.angle) * p->mode.B.radius;
                }
                p->color.r = float(p->color.r + p->colorPerSecond.r * dt);
                p->color.g = float(p->color.g + p->colorPerSecond.g * dt);
                p->color.b = float(p->color.b + p->colorPerSecond.b * dt);
                p->color.a = float(p->color.a + p->colorPerSecond.a * dt);
                p->size = std::max(0.0f, float(p->size + p->sizePerSecond * dt));
                p->rotation = float(p->rotation + p->rotationPerSecond * dt);

                CGPoint newPosition = p->position;
                if (_positionType == ParticlePositionFree || _positionType == ParticlePositionRelative) {
                    // Example: a particle born when the emitter was at world x 100, now drawn with
                    // the emitter at x 150, is shifted 50 back, so it stays where it was emitted
                    // instead of following the emitter.
                    newPosition.x -= reference.x - p->emitterPosition.x;
                    newPosition.y -= reference.y - p->emitterPosition.y;
                }
                if (_batchNode) {
                    // The batch node draws the whole atlas in its own space, so the system's
                    // position is added to every quad.
                    newPosition.x += _position.x;
                    newPosition.y += _position.y;
                }
                updateQuadWithParticle(p, newPosition);
                ++_particleIdx;
            } else {
                // The last live particle takes the dead one's place.
                const uint64_t slot = p->atlasSlot;
                const uint64_t last = _particleCount - 1;
                if (_particleIdx != last) _particles[_particleIdx] = _particles[last];
                if (_batchNode) {
                    // The freed quad is collapsed so that it draws nothing until a new particle
                    // writes into it.
                    _batchNode->disableParticle(_atlasIndex + slot);
                    _particles[last].atlasSlot = slot;
                }
                --_particleCount;
                if (_particleCount == 0 && _autoRemoveOnFinish) {
                    // The parent may hold the last reference: keep the system
                    // alive until this update has returned.
                    Ref<CCParticleSystem> keepAlive(this);
                    unscheduleUpdate();
                    if (_parent) _parent->removeChild(this, true);
                    // Returning at once also skips postStep for a system that has just been
                    // removed.
                    return;
                }
            }
        }
    }
    // A batched system leaves the drawing to its batch node.
    if (!_batchNode) postStep();
}

// With no time passing, only particles whose life is already over are removed; the rest keep their
// state and rewrite their quads.
void CCParticleSystem::updateWithNoTime() { update(0); }

// Does nothing here; it is the point where a subclass writes a particle's quad at the position
// given.
void CCParticleSystem::updateQuadWithParticle(sCCParticle*, const CGPoint&) {}

// Does nothing here; it runs once after each unbatched update, when all quads have been written.
void CCParticleSystem::postStep() {}

// --- texture and blending ---------------------------------------------------

void CCParticleSystem::setTexture(CCTexture2D* texture) {
    // Setting the same texture again does not re-run the blend rules.
    if (_texture.get() == texture) return;
    _texture = texture;
    updateBlendFunc();
}

void CCParticleSystem::setBlendFunc(const ccBlendFunc& blendFunc) {
    // Only a change of source or destination re-runs updateBlendFunc.
    if (_blendFunc.src == blendFunc.src && _blendFunc.dst == blendFunc.dst) return;
    _blendFunc = blendFunc;
    updateBlendFunc();
}

void CCParticleSystem::updateBlendFunc() {
    // A batched system draws with its batch node's blending, so its own pair must not change.
    VM_ASSERT(!_batchNode, "Can't change blending functions when the particle is being batched");
    _opacityModifyRGB = false;
    // Example: with the default ONE / ONE_MINUS_SRC_ALPHA pair and a premultiplied texture, the
    // pair is kept and colours are scaled by opacity. With a plain texture the pair becomes
    // SRC_ALPHA / ONE_MINUS_SRC_ALPHA.
    if (_texture && _blendFunc.src == GL_ONE && _blendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

// This writes the pair directly, without calling updateBlendFunc, so _opacityModifyRGB keeps
// whatever value it had.
void CCParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        _blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE};
    } else if (!_texture || _texture->hasPremultipliedAlpha()) {
        _blendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    } else {
        _blendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

// Only the exact pair that setBlendAdditive(true) writes counts as additive.
bool CCParticleSystem::blendAdditive() const { return _blendFunc.src == GL_SRC_ALPHA && _blendFunc.dst == GL_ONE; }

// --- budget and batching ----------------------------------------------------

void CCParticleSystem::setTotalParticles(uint64_t totalParticles) {
    // The array is never reallocated, so the budget can only move within the capacity given at
    // set-up.
    VM_ASSERT(totalParticles <= _allocatedParticles, "Particle: resizing particle array only supported for quads");
    // The batch node places the blocks after this system's by its size.
    if (_batchNode && totalParticles != _particleBudget) {
        VMLog("scenegraph: CCParticleSystem: a batched system keeps its budget of %llu particles",
              static_cast<unsigned long long>(_particleBudget));
        return;
    }
    _particleBudget = totalParticles;
}

// Gives particle i slot i again, so each particle writes the i-th quad of the block that begins at
// _atlasIndex.
void CCParticleSystem::setBatchNode(CCParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    _batchNode = batchNode;
    if (batchNode)
        for (uint64_t i = 0; i < _particleBudget; ++i) _particles[i].atlasSlot = i;
}

// --- mode settings ----------------------------------------------------------

#define VM_GRAVITY_MODE() VM_ASSERT(_emitterMode == ParticleModeGravity, "Particle Mode should be Gravity")
// The accessors of each mode assert that the system is in that mode, so the emitter mode must be
// set before they are used, as applyPreset does.
#define VM_RADIUS_MODE() VM_ASSERT(_emitterMode == ParticleModeRadius, "Particle Mode should be Radius")

void CCParticleSystem::setGravity(const CGPoint& g) { VM_GRAVITY_MODE(); _modeA.gravity = g; }
CGPoint CCParticleSystem::gravity() const { VM_GRAVITY_MODE(); return _modeA.gravity; }
void CCParticleSystem::setSpeed(float v) { VM_GRAVITY_MODE(); _modeA.speed = v; }
float CCParticleSystem::speed() const { VM_GRAVITY_MODE(); return _modeA.speed; }
void CCParticleSystem::setSpeedVar(float v) { VM_GRAVITY_MODE(); _modeA.speedVar = v; }
float CCParticleSystem::speedVar() const { VM_GRAVITY_MODE(); return _modeA.speedVar; }
void CCParticleSystem::setTangentialAccel(float v) { VM_GRAVITY_MODE(); _modeA.tangentialAccel = v; }
float CCParticleSystem::tangentialAccel() const { VM_GRAVITY_MODE(); return _modeA.tangentialAccel; }
void CCParticleSystem::setTangentialAccelVar(float v) { VM_GRAVITY_MODE(); _modeA.tangentialAccelVar = v; }
float CCParticleSystem::tangentialAccelVar() const { VM_GRAVITY_MODE(); return _modeA.tangentialAccelVar; }
void CCParticleSystem::setRadialAccel(float v) { VM_GRAVITY_MODE(); _modeA.radialAccel = v; }
float CCParticleSystem::radialAccel() const { VM_GRAVITY_MODE(); return _modeA.radialAccel; }
void CCParticleSystem::setRadialAccelVar(float v) { VM_GRAVITY_MODE(); _modeA.radialAccelVar = v; }
float CCParticleSystem::radialAccelVar() const { VM_GRAVITY_MODE(); return _modeA.radialAccelVar; }

// These values are read by initParticle only when the emitter mode is not gravity.
void CCParticleSystem::setStartRadius(float v) { VM_RADIUS_MODE(); _modeB.startRadius = v; }
float CCParticleSystem::startRadius() const { VM_RADIUS_MODE(); return _modeB.startRadius; }
void CCParticleSystem::setStartRadiusVar(float v) { VM_RADIUS_MODE(); _modeB.startRadiusVar = v; }
float CCParticleSystem::startRadiusVar() const { VM_RADIUS_MODE(); return _modeB.startRadiusVar; }
void CCParticleSystem::setEndRadius(float v) { VM_RADIUS_MODE(); _modeB.endRadius = v; }
float CCParticleSystem::endRadius() const { VM_RADIUS_MODE(); return _modeB.endRadius; }
void CCParticleSystem::setEndRadiusVar(float v) { VM_RADIUS_MODE(); _modeB.endRadiusVar = v; }
float CCParticleSystem::endRadiusVar() const { VM_RADIUS_MODE(); return _modeB.endRadiusVar; }
void CCParticleSystem::setRotatePerSecond(float v) { VM_RADIUS_MODE(); _modeB.rotatePerSecond = v; }
float CCParticleSystem::rotatePerSecond() const { VM_RADIUS_MODE(); return _modeB.rotatePerSecond; }
void CCParticleSystem::setRotatePerSecondVar(float v) { VM_RADIUS_MODE(); _modeB.rotatePerSecondVar = v; }
float CCParticleSystem::rotatePerSecondVar() const { VM_RADIUS_MODE(); return _modeB.rotatePerSecondVar; }
