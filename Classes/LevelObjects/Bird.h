#pragma once
// A bird perched in the scenery: it takes off (with its flock marked) when
// the player comes within its scare square, flaps away and, when anything
// touches its small sensor, bursts into feathers. Close birds form a flock;
// the race's reset lets scared birds perch again.

#include <array>
#include <string>

#include "CCSpriteFrame.h"
#include "Feather.h"
#include "GameEngineLandscapeSprite.h"

class GameHelper;

class Bird : public GameEngineLandscapeSprite {
public:
    static constexpr int kStateCreated = 0;
    static constexpr int kStatePerched = 2;
    static constexpr int kStateFlying = 3;
    static constexpr int kStateShredded = 4;
    static constexpr int kPhysicType = 8;
    static constexpr int kFeatherCount = 8;
    static constexpr int kFrameCount = 7;
    // Screen x left of which a perched live bird gets its sensor.
    static constexpr float kSensorScreenX = 280;

    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    ~Bird() override;
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& birdParameters();
    const LandscapeParameterTable& parameters() const override { return birdParameters(); }

    void onLandscapeReady() override;
    void onCreate() override;
    void tick(double dt) override;
    // A perched bird's tick reads only the bird itself.
    void prefetchParts() const override {}
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;
    bool allowedToRemove() override;
    void onRemove() override;

    void scare();
    void shred();
    void createPhysics();
    void createFeathers();
    bool loadFrameWithIndex(int index);
    void setSpriteFrameIndex(int index);

    // The process-wide flock counter (never reset).
    static int flockCounter();

    const std::array<Ref<Feather>, kFeatherCount>& feathers() const { return _feathers; }
    CGPoint worldPos() const { return _worldPos; }
    void setWorldPos(const CGPoint& p) { _worldPos = p; }
    int flockId() const { return _flockId; }
    void setFlockId(int id) { _flockId = id; }
    bool flockScared() const { return _flockScared; }
    void setFlockScared(bool s) { _flockScared = s; }
    bool allowCreate() const { return _allowCreate; }
    void setAllowCreate(bool a) { _allowCreate = a; }
    int state() const { return _state; }
    CGPoint velocity() const { return _velocity; }
    bool isShred() const { return _isShred; }
    bool isScared() const { return _isScared; }
    bool willFly() const { return _willFly; }
    CGRect scareRect() const { return _scareRect; }
    int frameIndex() const { return _frameIndex; }
    int scareDistance() const { return _scareDistance; }
    void setScareDistance(int d) { _scareDistance = d; }
    int flyChance() const { return _flyChance; }
    void setFlyChance(int c) { _flyChance = c; }
    int hidden() const { return _hidden; }
    void setHidden(int h) { _hidden = h; }
    // Whether all of the bird's frames were found; without them it stays
    // still and untouchable.
    bool hasFrames() const { return _hasFrames; }

private:
    // What every tick reads comes first, so a perched bird's tick touches
    // few cache lines.
    int _state = kStateCreated;
    bool _willFly = false;
    // Perched, with image, node and sensor set on the perch since onCreate.
    bool _perchPlaced = false;
    CGPoint _worldPos{0, 0};
    CGRect _scareRect{};
    GameHelper* _gh = nullptr;
    std::array<Ref<CCSpriteFrame>, kFrameCount> _frames;
    std::array<Ref<Feather>, kFeatherCount> _feathers;
    int _frameIndex = 1;
    int _cntOmit = 0;
    CGPoint _velocity{0, 0};
    bool _isShred = false;
    CGPoint _originalPosition{0, 0};
    int _flockId = -1;
    bool _flockScared = false;
    int _scareDistance = 180;
    bool _isScared = false;
    CGRect _screenRect{{-20, -20}, {520, 360}};
    int _hidden = 0;
    bool _allowCreate = true;
    int _flyChance = 100;
    bool _hasFrames = false;
};
