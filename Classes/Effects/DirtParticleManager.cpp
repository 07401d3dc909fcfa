/*
 * Runs one shared pool of dirt particles: 25 on devices of performance 2 or lower, else 100. Each
 * effect takes the first free particles through getUnusedParticle, which picks the image from the
 * current material type, the alternate set or the original set. The effect then activates the
 * particle with a random offset, velocity, scale, shrink rate and gravity. tick advances only live
 * particles and passes each one half the camera's movement since the last tick. The first 100
 * particles write their activity into the packed _active array, which activeAt reads. reset
 * retires every particle, clears the material type and makes the next tick pass no camera offset.
 */
#include "DirtParticleManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "EngineSingleton.h"
#include "GameEngineCamera.h"
#include "GameEngineDevice.h"
#include "GameEngineLandscape.h"
#include "GameEngineLandscapeSprite.h"
#include "GameEngineMath.h"
#include "GameEnginePhysicObject.h"
#include "GameEngineSpriteSheet.h"
#include "GameHelper.h"
#include "Prefetch.h"

namespace {

GameEngineMath* math() { return GameEngineMath::Instance(); }
// A random whole number between a and b from the shared math service; callers index arrays with it
// directly, as in kMaterialImages[index][U(0, 1)].
int U(int a, int b) { return math()->getRandomFrom(a, b); }
// map(v, s0..s1 -> o0..o1) with v clamped into the source range.
float cmap(float v, float s0, float s1, float o0, float o1) {
    return math()->scaleValueWithSourceClamped(v, s0, s1, o0, o1);
}

// One row per material in type order (grey, wood, stone), indexed by type minus kMaterialGrey,
// with two image variants each.
constexpr const char* kMaterialImages[3][2] = {
    {"txGrey1.png", "txGrey2.png"},
    {"txWood1.png", "txWood2.png"},
    {"txStone1.png", "txStone2.png"},
};

// rfind starting at position 0 can only match at position 0, so this is true exactly when s begins
// with prefix.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

VM_TICK_CODE DirtParticleManager* DirtParticleManager::Instance() {
    return EngineSingleton<DirtParticleManager>::instance("DirtParticleManager");
}

VM_TICK_CODE DirtParticleManager* DirtParticleManager::existing() { return EngineSingleton<DirtParticleManager>::existing(); }

// initParticles must run last because it reads _maxCount. Reserving the texture lists at
// kMaxTextures lets later assigns reuse that storage.
DirtParticleManager::DirtParticleManager() {
    _gh = GameHelper::Instance();
    _maxCount = GameEngineDevice::Instance()->devicePerformance() <= 2 ? kPoolSizeSlow : kPoolSizeFast;
    _orginalTextureNames.reserve(kMaxTextures);
    _alternateTextureNames.reserve(kMaxTextures);
    initParticles();
}

void DirtParticleManager::initParticles() {
    GameEngineSpriteSheet* sheet = GameEngineSpriteSheet::defaultSpriteSheet();
    // Points old particles' activity away from _active before they are released, so they cannot
    // write into slots the new particles will own.
    for (const Ref<DirtParticle>& p : _particles) p->keepActivityIn(nullptr);
    _particles.clear();
    _particles.reserve(size_t(_maxCount));
    // Frames alternate by index (even txSnow1, odd txSnow2) until setParticleTextures gives the
    // level's own names.
    for (int k = 0; k < _maxCount; ++k) {
        Ref<DirtParticle> p =
            DirtParticle::particleWithFrameName(k % 2 == 0 ? "txSnow1.png" : "txSnow2.png", sheet, kParticleZ);
        // Only indices below _active.size() (100) get a packed slot; with pools of 25 or 100,
        // every particle gets one.
        if (size_t(k) < _active.size()) p->keepActivityIn(&_active[size_t(k)]);
        _particles.push_back(std::move(p));
    }
}

DirtParticleManager::~DirtParticleManager() {
    // Detaches every particle from _active so that one still referenced elsewhere does not write
    // into this object's array after it is gone.
    for (const Ref<DirtParticle>& p : _particles) p->keepActivityIn(nullptr);
}

void DirtParticleManager::setParticleTextures(const std::vector<std::string>& names) {
    // Keeps at most the first three names. Particles are retextured round robin: with two names,
    // particles 0, 2, 4… get the first name and 1, 3, 5… the second. Clearing the alternate flag
    // stops a later take from swapping them back.
    _orginalTextureNames.assign(names.begin(), names.begin() + std::min(names.size(), kMaxTextures));
    _originalTextureCount = int32_t(_orginalTextureNames.size());
    // An empty list leaves every particle's current image as it is.
    if (_particles.empty() || _orginalTextureNames.empty()) return;
    for (size_t k = 0; k < _particles.size(); ++k) {
        _particles[k]->setTexture(_orginalTextureNames[k % _orginalTextureNames.size()]);
        _particles[k]->setHasAlternateTexture(false);
    }
}

void DirtParticleManager::setAlternateParticleTextures(const std::vector<std::string>& names) {
    // Remembers the first alternate name before replacing the list. Particles are not retextured
    // here; each picks up the new set when it is next taken from the pool.
    _alternateTexture1Prev = _alternateTextureNames.empty() ? std::string() : _alternateTextureNames.front();
    _alternateTextureNames.assign(names.begin(), names.begin() + std::min(names.size(), kMaxTextures));
    _alternateTextureCount = int32_t(_alternateTextureNames.size());
}

VM_TICK_CODE DirtParticle* DirtParticleManager::getUnusedParticle() {
    for (size_t k = 0; k < _particles.size(); ++k) {
        // Scans in pool order, so low indices are reused first. Returns null when every particle
        // is live, and each effect stops at that point.
        if (activeAt(k)) continue;
        // The image is chosen at take time, so it follows the ground of the moment the effect
        // starts.
        checkAlternateTextureForParticle(_particles[k].get());
        return _particles[k].get();
    }
    return nullptr;
}

const char* DirtParticleManager::getTextureNameForCurrentPhyiscType() const {
    // Maps 1001 to 0 (grey), 1002 to 1 (wood) and 1003 to 2 (stone). The reset value -1 and any
    // other type give an index outside 0..2 and so null.
    const int index = _nextPhysicType - kMaterialGrey;
    if (index < 0 || index > 2) return nullptr;
    return kMaterialImages[index][U(0, 1)];
}

VM_TICK_CODE void DirtParticleManager::checkAlternateTextureForParticle(DirtParticle* particle) {
    if (!particle) return;
    // A material type wins first. If it has no image (for example 1004), the flag is still set and
    // the later rules run, so a take after alternate mode ends restores an original image.
    if (_nextPhysicType > 1000) {
        particle->setHasAlternateTexture(true);
        if (const char* name = getTextureNameForCurrentPhyiscType()) {
            particle->setTexture(name);
            return;
        }
    }
    // While the helper asks for alternate textures, a random alternate name is used. With no
    // alternate names, the particle keeps its current image.
    if (GameHelper::Instance()->useAlternateParticleTexture()) {
        if (!_alternateTextureNames.empty()) {
            particle->setTexture(_alternateTextureNames[size_t(U(0, int(_alternateTextureNames.size()) - 1))]);
            particle->setHasAlternateTexture(true);
        }
        return;
    }
    // Otherwise a random original name is put back, but only on a particle currently showing a
    // non-original image.
    if (particle->hasAlternateTexture() && !_orginalTextureNames.empty()) {
        particle->setTexture(_orginalTextureNames[size_t(U(0, int(_orginalTextureNames.size()) - 1))]);
        particle->setHasAlternateTexture(false);
    }
}

void DirtParticleManager::forceAlternateTextureRefresh() {
    // Does nothing outside alternate mode. Otherwise it only flags particles already showing an
    // alternate image.
    if (!GameHelper::Instance()->useAlternateParticleTexture()) return;
    for (const Ref<DirtParticle>& p : _particles)
        if (p->hasAlternateTexture()) p->setRefreshAlternateTexture(true);
}

VM_TICK_CODE void DirtParticleManager::tick(double dt) {
    const CGPoint camera = GameEngineCamera::Instance()->position();
    CGPoint offset{0, 0};
    // The offset is half the reversed camera move: a camera step of +10 in x passes -5 to each
    // live particle. The first tick after a reset passes zero so a stale _prevCameraPosition
    // cannot jolt the particles.
    if (!_firstTick)
        offset = CGPoint{(_prevCameraPosition.x - camera.x) * 0.5, (_prevCameraPosition.y - camera.y) * 0.5};
    for (size_t k = 0; k < _particles.size(); ++k)
        if (activeAt(k)) _particles[k]->tick(dt, offset);
    _prevCameraPosition = camera;
    _firstTick = false;
}

VM_TICK_CODE void DirtParticleManager::collectTickData(Prefetch::LineList& lines) const {
    lines.addObject(this);
    lines.add(_particles.data(), _particles.size() * sizeof(_particles[0]));
    // The live particles (a step writes only their sprite's geometry), and
    // the first free ones the next effect takes (all of the sprite): a drive
    // request takes one particle a tick, a brake request two.
    int free = 2;
    // free counts down from 2, so the first two free particles are listed and later free ones are
    // skipped.
    for (size_t k = 0; k < _particles.size(); ++k) {
        const bool live = activeAt(k);
        if (!live && free-- <= 0) continue;
        const DirtParticle* p = _particles[k].get();
        lines.addObject(p);
        // A particle with no sprite is listed by itself only.
        if (!p->sprite()) continue;
        if (live)
            p->sprite()->listMoveLines(lines, false);
        else
            lines.addObject(p->sprite());
    }
}

void DirtParticleManager::reset() {
    // Unlike deactivateAllParticles, this keeps each particle's alternate flag. It resets the
    // material type to -1, so no material image is used until one is set again.
    for (const Ref<DirtParticle>& p : _particles) p->deactivate();
    _firstTick = true;
    _nextPhysicType = -1;
}

void DirtParticleManager::deactivateAllParticles() {
    for (const Ref<DirtParticle>& p : _particles) {
        // Clearing the flag means no later take restores an original image unless the material or
        // alternate rule applies.
        p->deactivate();
        p->setHasAlternateTexture(false);
    }
}

int DirtParticleManager::activeCount() const {
    int n = 0;
    // Asks each particle rather than reading _active, so the count covers the whole pool; each
    // bool adds 0 or 1.
    for (const Ref<DirtParticle>& p : _particles) n += p->isActive();
    return n;
}

int32_t DirtParticleManager::materialTypeForImagePath(const std::string& path) {
    // The grey list is checked before "stone", so "stoneGrey…" gives kMaterialGrey while
    // "stoneWall…" gives kMaterialStone. Matching is case-sensitive, and 0 means no material.
    for (const char* prefix : {"steel", "stair", "drain", "stoneGr", "tyre", "pipe"})
        if (startsWith(path, prefix)) return kMaterialGrey;
    if (startsWith(path, "wood")) return kMaterialWood;
    if (startsWith(path, "stone")) return kMaterialStone;
    return 0;
}

void DirtParticleManager::remapSpritePhysicsForLandscape(GameEngineLandscape* landscape) {
    if (!landscape) return;
    for (const Ref<GameEngineLandscapeNode>& node : landscape->nodes()) {
        auto* sprite = dynamic_cast<GameEngineLandscapeSprite*>(node.get());
        // Only physics-enabled scenery sprites without a type are changed, so sprites typed
        // earlier are left alone and repeat calls change nothing more.
        if (!sprite || !sprite->enablePhysics() || sprite->physicType() != 0) continue;
        const int32_t type = materialTypeForImagePath(sprite->path());
        if (type == 0) continue;
        sprite->setPhysicType(type);
        // The physics object gets the same type when there is one.
        if (GameEnginePhysicObject* po = sprite->physicObject()) po->setPhysicType(type);
    }
}

CGPoint DirtParticleManager::unit(float degrees) {
    // Turns degrees into a unit vector: 0 gives (1, 0) and 90 gives (0, 1).
    const double r = double(degrees) * M_PI / 180.0;
    return CGPoint{std::cos(r), std::sin(r)};
}

VM_TICK_CODE void DirtParticleManager::createDriveParticleAt(const CGPoint& p, float a, float v, bool drivingOnLandscape,
                                                bool isAccelerating, bool isDrivingForward) {
    (void)drivingOnLandscape;
    DirtParticle* particle = getUnusedParticle();
    if (!particle) return;
    // Moving forward or accelerating places the particle 5..10 points along the reversed ground
    // direction; otherwise d is negative and it lands 5..10 points the other way.
    const int d = (isAccelerating || isDrivingForward) ? U(5, 10) : U(-10, -5);
    const CGPoint back = unit(a - 180);
    CGPoint pos{p.x + back.x * d, p.y + back.y * d};
    if (!isAccelerating) {
        pos.x += U(-2, 2);
        pos.y += U(-2, 2);
    }
    // Launch angle above the ground direction: a+60..a+72 when accelerating, a+25..a+40 otherwise.
    const float direction = isAccelerating ? a + 60 + U(0, 12) : a + 25 + U(0, 15);
    float length = float(U(5, 15));
    // Throw length grows with speed when accelerating: v = 40 multiplies it by 5, and v = 100
    // would give 12.5 but is capped at 8. Speeds below 8 shorten it.
    if (isAccelerating) length *= std::min(v / 8.0f, 8.0f);
    const CGPoint dir = unit(direction);
    const float m = cmap(v, 15, 100, 75, 150);
    // m runs from 75 (v ≤ 15) to 150 (v ≥ 100). At v = 100 the scale is 1.25 × 75..150 / 100, that
    // is about 0.94..1.88.
    const float scale = 1.25f * float(U(whole(m / 2), whole(m))) / 100.0f;
    const float scaleMod = -float(U(250, 350)) / 100.0f;
    particle->activateWithWorldPos(pos, CGPoint{dir.x * length, dir.y * length}, 0, 255, 0, scale, scaleMod,
                                   CGPoint{0, -40}, true);
}

void DirtParticleManager::createBrakeParticleAt(const CGPoint& p, float a, float v, bool drivingOnLandscape,
                                                bool isDrivingForward) {
    (void)drivingOnLandscape, (void)isDrivingForward;
    CGPoint pos = p;
    // Two particles per call, each placed by a cumulative ±2 random walk from p. If the pool runs
    // out after the first, the second is skipped.
    for (int i = 0; i < 2; ++i) {
        DirtParticle* particle = getUnusedParticle();
        if (!particle) return;
        pos.x += U(-2, 2);
        pos.y += U(-2, 2);
        const int r = U(2, 40);
        // The throw shrinks as the angle steepens: r = 2 gives 300 and r = 40 gives 10, along
        // direction a+8+r.
        float l = 300.0f - float(r - 2) * 290.0f / 38.0f;
        // At low speed long throws are cut: v = 20 and r = 2 give 300 × 0.7 = 210.
        if (v < 50 && l > 100) l *= (0.5f + v / 100.0f);
        const float length = float(U(10, whole(l)));
        const CGPoint dir = unit(a + 8 + r);
        // The larger factor gives scales up to 2.625 at v ≥ 100, against 1.4 at v ≤ 15 for the
        // upper bound.
        const float m = 1.75f * cmap(v, 15, 100, 80, 150);
        const float scale = float(U(whole(m / 2), whole(m))) / 100.0f;
        const float scaleMod = -float(U(220, 290)) / 100.0f;
        particle->activateWithWorldPos(pos, CGPoint{dir.x * length, dir.y * length}, 0, 255, 0, scale, scaleMod,
                                       CGPoint{0, -60}, false);
    }
}

void DirtParticleManager::createSpinParticleAt(const CGPoint& p, float a, float v, bool drivingOnLandscape) {
    // A random draw at chance 25 skips the effect, so not every call emits.
    if (math()->getRandomBoolWithChance(25)) return;
    DirtParticle* particle = getUnusedParticle();
    if (!particle) return;
    const CGPoint pos{p.x + U(-1, 1), p.y + U(-1, 1)};
    // Throws roughly against the ground direction: a narrow a-182..a-186 on objects, a wider fan
    // down to a-225 on the landscape.
    const float direction = drivingOnLandscape ? a - U(182, 225) : a - U(182, 186);
    // The landscape also throws farther (67..135 against 50..100) and, below, 15 percent larger.
    const int n = drivingOnLandscape ? 135 : 100;
    const float length = float(U(n / 2, n));
    const CGPoint dir = unit(direction);
    const float m = cmap(v, 15, 100, 80, 100);
    float scale = float(U(whole(m / 2), whole(m))) / 100.0f;
    if (drivingOnLandscape) scale *= 1.15f;
    const float scaleMod = -float(U(180, 320)) / 100.0f;
    particle->activateWithWorldPos(pos, CGPoint{dir.x * length, dir.y * length}, 0, 255, 0, scale, scaleMod,
                                   CGPoint{0, -40}, true);
}

void DirtParticleManager::createCrashSlideEffectAt(const CGPoint& p, float s, float a) {
    // Impacts below 2.5 make no slide debris.
    if (s < 2.5f) return;
    DirtParticle* particle = getUnusedParticle();
    if (!particle) return;
    const CGPoint pos{p.x + U(-2, 2), p.y + U(-2, 2)};
    const float length = float(U(2, 5)) * s;
    // Direction is the ground normal ±55 degrees, and length is 2..5 times the impact speed.
    const CGPoint dir = unit(a + 90 + U(-55, 55));
    // Size range grows with impact: s = 0 gives scale 0.70..0.90, and s ≥ 85 gives 0.90..1.10.
    const float lo = cmap(s, 0, 85, 70, 90), hi = cmap(s, 0, 85, 90, 110);
    const float scale = float(U(whole(lo), whole(hi))) / 100.0f;
    const float scaleMod = -float(U(20, 80)) / 100.0f;
    particle->activateWithWorldPos(pos, CGPoint{dir.x * length, dir.y * length}, 0, 255, 0, scale, scaleMod,
                                   CGPoint{0, -100}, false);
}

void DirtParticleManager::createCrashEffectAt(const CGPoint& p, float s, float a) {
    // 15 particles at s = 0 up to 25 at s ≥ 60; s = 30 gives 20. One crash can use the whole
    // 25-particle slow pool.
    const int count = whole(cmap(s, 0, 60, 15, 25));
    // Throw strength is held between 35 and 60, so s = 10 throws like 35. At 60 the lengths run
    // 30..120.
    const float speedFactor = math()->clamp(s, 35, 60);
    const float lo = cmap(s, 0, 85, 80, 90), hi = cmap(s, 0, 85, 90, 110);
    for (int i = 0; i < count; ++i) {
        DirtParticle* particle = getUnusedParticle();
        if (!particle) return;
        const CGPoint pos{p.x + U(-5, 5), p.y + U(-5, 5)};
        const float length = speedFactor * float(U(5, 20)) * 0.1f;
        const CGPoint dir = unit(a + 90 + U(-45, 45));
        const float scale = float(U(whole(lo), whole(hi))) / 100.0f;
        const float scaleMod = -float(U(10, 40)) / 100.0f;
        particle->activateWithWorldPos(pos, CGPoint{dir.x * length, dir.y * length}, 0, 255, 0, scale, scaleMod,
                                       CGPoint{0, -110}, false);
    }
}

void DirtParticleManager::createBumpEffectAt(const CGPoint& p, float s, float a, float playerSpeedX) {
    // Fewer (10..18) and smaller (0.40..0.80) particles than a crash, with shorter throws of 2..15
    // tenths of the speed factor.
    const int count = whole(cmap(s, 0, 60, 10, 18));
    const float speedFactor = math()->clamp(s, 35, 60);
    const float lo = cmap(s, 0, 85, 40, 60), hi = cmap(s, 0, 85, 65, 80);
    for (int i = 0; i < count; ++i) {
        DirtParticle* particle = getUnusedParticle();
        if (!particle) return;
        const CGPoint pos{p.x + U(-5, 5), p.y + U(-5, 5)};
        const float length = speedFactor * float(U(2, 15)) * 0.1f;
        const CGPoint dir = unit(a + 90 + U(-45, 45));
        const float scale = float(U(whole(lo), whole(hi))) / 100.0f;
        const float scaleMod = -float(U(10, 40)) / 100.0f;
        // Adding 1.25 times the rider's horizontal speed carries the debris along with the bike.
        particle->activateWithWorldPos(pos, CGPoint{dir.x * length + 1.25 * playerSpeedX, dir.y * length}, 0,
                                       255, 0, scale, scaleMod, CGPoint{0, -110}, false);
    }
}

void DirtParticleManager::createCrumbleEffectAt(const CGPoint& p, float f) {
    const int count = U(5, 10);
    // Scale k runs in hundredths from 60f to 150f, so f = 1 gives 0.6..1.5.
    const int kLo = whole(60 * f), kHi = whole(150 * f);
    CGPoint pos = p;
    for (int i = 0; i < count; ++i) {
        DirtParticle* particle = getUnusedParticle();
        if (!particle) return;
        pos.x += U(-2, 2);
        // The cumulative walk spreads pieces sideways ±2 and mostly upward (-4..8).
        pos.y += U(-4, 8);
        const int k = U(kLo, kHi);
        // Bigger pieces fall faster: with f = 1 and k = 150, g is 115 × 0.85..1.15, that is
        // 97.75..132.25, and gravity is drawn between -50 and -g.
        const float g = cmap(float(k), float(kLo), float(kHi), 60, 115) * float(U(85, 115)) / 100.0f;
        const float gravity = -float(U(50, whole(g)));
        const float scaleMod = -float(U(30, 60)) / 100.0f;
        // Pieces start straight down at 10..25 with no sideways speed.
        particle->activateWithWorldPos(pos, CGPoint{0, -double(U(10, 25))}, 0, 255, 0, float(k) / 100.0f,
                                       scaleMod, CGPoint{0, gravity}, false);
    }
}
