/*
 * Builds an emitter either from a ".particle" property list in the bundle or from a pool size and
 * a frame name, then runs it. Each tick may activate one pooled particle, which takes the
 * emitter's base values plus random spread. Every active particle is then advanced and either
 * retired at the screen bound or wrapped vertically. The pool is filled at init and never grows,
 * so a full pool simply skips emissions. _cntActiveParticles rises on each activation and falls
 * when tick retires a particle.
 */
#include "GameEngineParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "AppPaths.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineMath.h"
#include "Log.h"
#include "PropertyList.h"

namespace {

// The last path component with every "-hd" taken out.
std::string frameNameFromPath(const std::string& path) {
    // Example: "images/star-hd.png" gives "star.png".
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (size_t at; (at = name.find("-hd")) != std::string::npos;) name.erase(at, 3);
    return name;
}

// A number's whole part, low 8 bits; 0 for what is not a finite number in
// the 64-bit range.
uint8_t lowByte(const Value& v) {
    const double d = v.doubleValue();
    // Guards the cast to int64_t. Only the low 8 bits are kept, so 300 gives 44 and -1 gives 255.
    if (!std::isfinite(d) || std::fabs(d) > 9e18) return 0;
    return uint8_t(int64_t(d) & 0xFF);
}

}  // namespace

Ref<GameEngineParticleEmitter> GameEngineParticleEmitter::particleEmitterWithFile(const std::string& file,
                                                                                  const CGPoint& position) {
    Ref<GameEngineParticleEmitter> e = makeRef<GameEngineParticleEmitter>();
    return e->initWithFile(file, position) ? e : nullptr;
}

Ref<GameEngineParticleEmitter> GameEngineParticleEmitter::particleEmitterWithMaxParticles(
    int32_t maxParticles, const std::string& spriteFrameName, const CGPoint& position) {
    Ref<GameEngineParticleEmitter> e = makeRef<GameEngineParticleEmitter>();
    return e->initWithMaxParticles(maxParticles, spriteFrameName, position) ? e : nullptr;
}

bool GameEngineParticleEmitter::initWithFile(const std::string& file, const CGPoint& position) {
    std::optional<Value> read;
    // Only a bare name is looked up, as <name>.particle in the bundle. An empty name or one
    // holding a slash fails with the log below.
    if (!file.empty() && file.find('/') == std::string::npos) {
        const std::string path = AppPaths::bundlePath(file + ".particle");
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) read = PropertyList::readFile(path);
    }
    if (!read || !read->isDictionary()) {
        VMLog("GameEngineParticleEmitter: unable to read particle file %s", file.c_str());
        return false;
    }
    const Value& d = *read;
    const int64_t count = d["maxParticles"].intValue();
    // Checked in 64 bits before narrowing, so a huge file value cannot wrap into a valid count.
    if (count < 0 || count > kMaxParticlesInFile) {
        VMLog("GameEngineParticleEmitter: maxParticles %lld in %s is outside 0 to %lld", (long long)count,
              file.c_str(), (long long)kMaxParticlesInFile);
        return false;
    }
    const std::string imagePath = d["imagePath"].stringValue();
    if (imagePath.empty()) {
        VMLog("GameEngineParticleEmitter: particle file %s has no imagePath", file.c_str());
        return false;
    }
    // The pool and frame come first; if any particle cannot be made, the file's other values are
    // never read.
    if (!initWithMaxParticles(int32_t(count), frameNameFromPath(imagePath), position)) return false;

    emitScreenPosVar = CGPointMake(d["emitScreenPosVar.x"].floatValue(), d["emitScreenPosVar.y"].floatValue());
    colorMod = ccColor3F{d["colorMod_r"].floatValue(), d["colorMod_g"].floatValue(), d["colorMod_b"].floatValue()};
    // Colours go through lowByte, so any number in the file becomes a defined byte.
    colorVar = ccColor3B{lowByte(d["colorVar_r"]), lowByte(d["colorVar_g"]), lowByte(d["colorVar_b"])};
    color = ccColor3B{lowByte(d["color_r"]), lowByte(d["color_g"]), lowByte(d["color_b"])};
    deactivationScreenX = int32_t(d["deactivationScreenX"].intValue());
    deactivationScreenY = int32_t(d["deactivationScreenY"].intValue());
    gravity = CGPointMake(d["gravity.x"].floatValue(), d["gravity.y"].floatValue());
    opacity = int32_t(d["opacity"].intValue());
    opacityVar = int32_t(d["opacityVar"].intValue());
    opacityMod = d["opacityMod"].floatValue();
    particleZ = int32_t(d["particleZ"].intValue());
    scale = d["scale"].floatValue();
    scaleMod = d["scaleMod"].floatValue();
    scaleVar = d["scaleVar"].floatValue();
    speed = CGPointMake(d["speed.x"].floatValue(), d["speed.y"].floatValue());
    speedVar = CGPointMake(d["speedVar.x"].floatValue(), d["speedVar.y"].floatValue());
    tickEmitSkip = int32_t(d["tickEmitSkip"].intValue());
    swapScreenSizeY = int32_t(d["swapScreenSizeY"].intValue());
    // Clears the emission state again once the file values are in place.
    reset();
    return true;
}

bool GameEngineParticleEmitter::initWithMaxParticles(int32_t maxParticles, const std::string& spriteFrameName,
                                                     const CGPoint& position) {
    // A negative count makes an empty pool. Every particle comes from the default sheet.
    _maxParticles = std::max(maxParticles, 0);
    _spriteFrameName = spriteFrameName;
    emitScreenPos = position;
    _particles.clear();
    _particles.reserve(size_t(_maxParticles));
    for (int32_t i = 0; i < _maxParticles; ++i) {
        Ref<GameEngineParticle> p = GameEngineParticle::particleWithFrameName(spriteFrameName);
        if (!p) return false;  // the particle logged the missing frame
        _particles.push_back(p);
    }
    reset();
    return true;
}

void GameEngineParticleEmitter::setScreenOffsetForDeactivation(const CGPoint& offset) {
    const CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    // Example: screen width 480, offset.x 20 and speed.x 5 give a bound of 500; with speed.x -5 it
    // is -20. Y is set the same way from speed.y.
    deactivationScreenX = int32_t(speed.x < 0 ? -offset.x : offset.x + screen.width);
    deactivationScreenY = int32_t(speed.y < 0 ? -offset.y : offset.y + screen.height);
}

void GameEngineParticleEmitter::reset() {
    // Only the emission state and counters go back; particles already in flight keep their state.
    _isEmitting = false;
    _cntActiveParticles = 0;
    emitCounter = 0;
}

float GameEngineParticleEmitter::getRandomVar(float v) const {
    // Kept within what a whole number holds, so wild file values stay defined.
    const double bound = std::isfinite(v) ? std::clamp(100.0 * double(v), -1e9, 1e9) : 0.0;
    // Example: v 1 gives a bound of 100 and a random whole number between -100 and 100 from
    // GameEngineMath. Dividing by 200 brings that near ±0.5, so the spread is about half of v
    // either way.
    const int low = int(std::floor(-bound)), high = int(std::floor(bound));
    return float(GameEngineMath::Instance()->getRandomFrom(low, high)) / 200.0f;
}

GameEngineParticle* GameEngineParticleEmitter::getInactiveParticle() const {
    for (const Ref<GameEngineParticle>& p : _particles)
        if (!p->isActive()) return p;
    return nullptr;
}

void GameEngineParticleEmitter::activateParticle() {
    GameEngineParticle* particle = getInactiveParticle();
    // With the whole pool in flight, the emission is dropped and nothing changes.
    if (!particle) return;
    const CGPoint velocity = CGPointMake(speed.x + getRandomVar(float(speedVar.x)), speed.y + getRandomVar(float(speedVar.y)));
    CGPoint position = CGPointMake(emitScreenPos.x + getRandomVar(float(emitScreenPosVar.x)),
                                   emitScreenPos.y + getRandomVar(float(emitScreenPosVar.y)));
    // The emit position is in screen terms. With calcCamera it becomes a world position through
    // the camera; otherwise it is used as is.
    if (calcCamera) position = GameEngineCamera::Instance()->getWorldPos(position);
    const float spin = rotationSpeed + getRandomVar(rotationSpeedVar);
    const float startOpacity = std::clamp(float(opacity) + getRandomVar(float(opacityVar)), 0.0f, 255.0f);
    auto channel = [this](uint8_t base, uint8_t var) {
        // Each colour channel gets its own random offset, clamped to 0..255 before narrowing.
        return uint8_t(std::clamp(int(float(base) + getRandomVar(float(var))), 0, 255));
    };
    const ccColor3B startColor{channel(color.r, colorVar.r), channel(color.g, colorVar.g), channel(color.b, colorVar.b)};
    const float startScale = std::max(scale + getRandomVar(scaleVar), 0.0f);
    particle->activateWithWorldPos(position, velocity, spin, particleZ, startOpacity, opacityMod, startColor, colorMod,
                                   startScale, scaleMod, gravity);
    // The delegate sees the particle after it is live, so it can adjust it, for instance by
    // setting a gravity delay that activation zeroed.
    ++_cntActiveParticles;
    if (delegate) delegate->activatedParticle(particle);
}

void GameEngineParticleEmitter::tick(double dt) {
    if (_isEmitting) {
        // Emits once every tickEmitSkip+1 ticks. After reset the counter is 0, so with
        // tickEmitSkip 1 the first tick only counts to 1 and the second emits; tickEmitSkip 0
        // emits every tick.
        if (emitCounter >= tickEmitSkip) {
            activateParticle();
            emitCounter = 0;
        } else {
            ++emitCounter;
        }
    }
    const int32_t height = int32_t(GameEngineDevice::Instance()->logicalScreenSize().height);
    for (const Ref<GameEngineParticle>& p : _particles) {
        if (!p->isActive()) continue;
        p->tick(dt);
        // deactivationScreenX is a screen x that the particle turns into world x itself.
        // Retirement is checked first, so a retired particle is not wrapped.
        if (p->needsDeactivationAtScreenX(float(deactivationScreenX))) {
            p->deactivate();
            --_cntActiveParticles;
        } else if (swapScreenSizeY > height) {
            p->checkSwapY(swapScreenSizeY - height);
        }
    }
}
