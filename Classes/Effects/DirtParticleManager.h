#pragma once
// The dirt, gravel, splinters and debris the bike throws up: one fixed pool
// of sprite particles in the default sprite sheet, shared by the whole game.
// Each request is one of seven effects with its own count, direction, speed,
// size, shrink rate and gravity. The image of a particle follows the ground:
// the level's own dirt images, a material image (grey, wood or stone) when
// the wheel last touched scenery of that material, or an alternate set while
// an emitter zone of the level is active.
//
// Nothing here allocates once the pool is made: effects take free particles
// in pool order and stop silently when the pool is exhausted.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DirtParticle.h"
#include "Geometry.h"
#include "Prefetch.h"
#include "Ref.h"

class GameEngineLandscape;
class GameEngineSpriteSheet;
class GameHelper;

class DirtParticleManager : public Object {
public:
    // Pool sizes by device performance: levels 1 and 2, the others.
    static constexpr int kPoolSizeSlow = 25;
    static constexpr int kPoolSizeFast = 100;
    // Particles are children of the default sheet's batch node at this z.
    static constexpr int kParticleZ = 20;
    // Ground physic types of scenery materials.
    static constexpr int kMaterialGrey = 1001;
    static constexpr int kMaterialWood = 1002;
    static constexpr int kMaterialStone = 1003;
    // Most names a texture list keeps.
    static constexpr size_t kMaxTextures = 3;

    static DirtParticleManager* Instance();
    // The singleton when it has been made, else null; makes nothing.
    static DirtParticleManager* existing();

    DirtParticleManager();
    ~DirtParticleManager() override;

    void initParticles();
    // Up to three frame names; further names are ignored.
    void setParticleTextures(const std::vector<std::string>& names);
    void setAlternateParticleTextures(const std::vector<std::string>& names);
    // The first free particle in pool order with its image chosen, or null.
    DirtParticle* getUnusedParticle();
    void tick(double dt);
    // Lists the cache lines a tick touches: the live particles, the first
    // free ones and their sprites.
    void collectTickData(Prefetch::LineList& lines) const;
    void reset();
    void deactivateAllParticles();
    // Gives scenery images with physics and no physic type of their own the
    // type of their material, read from the start of the image name.
    void remapSpritePhysicsForLandscape(GameEngineLandscape* landscape);
    // The material type a scenery image name stands for, or 0.
    static int32_t materialTypeForImagePath(const std::string& path);

    // The seven effects; a = ground angle in degrees, positions in the race
    // layer's world points.
    void createDriveParticleAt(const CGPoint& p, float undergroundAngle, float playerSpeed, bool drivingOnLandscape,
                               bool isAccelerating, bool isDrivingForward);
    void createBrakeParticleAt(const CGPoint& p, float undergroundAngle, float playerSpeed, bool drivingOnLandscape,
                               bool isDrivingForward);
    void createSpinParticleAt(const CGPoint& p, float undergroundAngle, float playerSpeed, bool drivingOnLandscape);
    void createCrashSlideEffectAt(const CGPoint& p, float impactSpeed, float undergroundAngle);
    void createCrashEffectAt(const CGPoint& p, float impactSpeed, float undergroundAngle);
    void createBumpEffectAt(const CGPoint& p, float impactSpeed, float undergroundAngle, float playerSpeedX);
    void createCrumbleEffectAt(const CGPoint& p, float scaleFactor);

    // One of the two images of `nextPhysicType`'s material, 50/50, or null.
    const char* getTextureNameForCurrentPhyiscType() const;
    void checkAlternateTextureForParticle(DirtParticle* particle);
    void forceAlternateTextureRefresh();

    const std::vector<Ref<DirtParticle>>& particles() const { return _particles; }
    const std::vector<std::string>& orginalTextureNames() const { return _orginalTextureNames; }
    const std::vector<std::string>& alternateTextureNames() const { return _alternateTextureNames; }
    const std::string& alternateTexture1Prev() const { return _alternateTexture1Prev; }
    int32_t nextPhysicType() const { return _nextPhysicType; }
    void setNextPhysicType(int32_t type) { _nextPhysicType = type; }
    int32_t maxCount() const { return _maxCount; }
    bool firstTick() const { return _firstTick; }
    // Particles in flight.
    int activeCount() const;

private:
    // The whole units of a non-negative float (toward zero).
    static int whole(float v) { return int(v); }
    static CGPoint unit(float degrees);

    // Whether the particle at that index is live: the pool keeps its
    // particles' activity here, packed, so a tick visits only live ones.
    bool activeAt(size_t k) const { return k < _active.size() ? _active[k] : _particles[k]->isActive(); }
    std::vector<Ref<DirtParticle>> _particles;
    std::array<bool, kPoolSizeFast> _active{};
    GameHelper* _gh = nullptr;
    int32_t _maxCount = kPoolSizeFast;
    CGPoint _prevCameraPosition{0, 0};
    bool _firstTick = true;
    std::vector<std::string> _orginalTextureNames;
    int32_t _originalTextureCount = 0;
    std::vector<std::string> _alternateTextureNames;
    int32_t _alternateTextureCount = 0;
    std::string _alternateTexture1Prev;
    int32_t _nextPhysicType = -1;
};
