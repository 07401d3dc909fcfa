#pragma once
// A bridge of wooden planks hung between two fixed holders by soft welds,
// so it sags and swings under the bike. The node's position is the middle
// of the span, its width the span and its rotation the span's slope. The
// bodies and joints are rebuilt at every creation and destroyed at removal.

#include <vector>

#include "GameEngineLandscapeGameObject.h"
#include "GameEnginePhysicObject.h"

class GameHelper;
class GameEngineSpriteSheet;

class Bridge : public GameEngineLandscapeGameObject {
public:
    static constexpr int kPlankPhysicType = 27;
    static constexpr int kFilterGroup = -7;
    // Most planks a bridge builds; a longer one is refused like a too short one.
    static constexpr int kMaxPlanks = 256;
    // The welds' softness.
    static constexpr float kJointFrequency = 30.0f;
    static constexpr float kJointDampingRatio = 0.9f;
    // A bridge whose every plank moved less than this (points, degrees)
    // over one watch period is at rest and put to sleep. Box2D's iterations
    // leave a long chain of welds creeping upwards at a fraction of a point
    // a second for many seconds, above Box2D's own sleep speed; the bike or
    // any body touching a plank wakes the bridge as Box2D wakes bodies.
    static constexpr float kRestDistance = 0.25f;
    static constexpr float kRestAngle = 0.25f;
    static constexpr float kRestPeriod = 0.5f;

    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    ~Bridge() override;
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    // The plank count n and the scale B that makes n planks of width pw
    // fill the span w (n 0 when the span is under half a plank).
    static void plankLayout(float w, float pw, int& n, float& scale);

    void onCreate() override;
    void createPhysics();
    void destroyPhysics();
    void onRemove() override;
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;
    void tick(double dt) override;
    // Whether every plank sleeps (false without planks).
    bool isAsleep() const;

    const std::vector<Ref<GameEnginePhysicObject>>& physicObjects() const { return _physicObjects; }
    GameEnginePhysicObject* poHolderLeft() const { return _poHolderLeft.get(); }
    GameEnginePhysicObject* poHolderRight() const { return _poHolderRight.get(); }
    bool hasCollidedWithBike() const { return _hasCollidedWithBike; }
    float otherSpeedForStretchVolume() const { return _otherSpeedForStretchVolume; }
    // The welds made by the last build (owned by the world).
    const std::vector<b2Joint*>& joints() const { return _joints; }

private:
    std::vector<Ref<GameEnginePhysicObject>> _physicObjects;
    GameHelper* _gh = nullptr;
    Ref<GameEnginePhysicObject> _poHolderLeft, _poHolderRight;
    bool _hasCollidedWithBike = false;
    float _timeBeforeAllowStretchSound = 0;
    float _otherSpeedForStretchVolume = 0;
    std::vector<b2Joint*> _joints;
    bool _loggedLayout = false;
    // Where the planks were at the start of the current watch period (sized
    // at the build, so the watch allocates nothing).
    std::vector<CGPoint> _restPositions;
    std::vector<float> _restAngles;
    float _restWatch = 0;
    bool _restWatchStarted = false;
    void startRestWatch();
    // The plank images, made with the level and kept from build to build so
    // that a bridge coming into view makes no new sprites: one per plank,
    // reused once the released plank has let it go.
    std::vector<Ref<CCSprite>> _plankSprites;
    Ref<CCSprite> plankSprite(GameEngineSpriteSheet* sheet, size_t index);
    // The planks' and holders' physic objects, likewise made with the level
    // and kept from build to build: a build gives each a new body, and the
    // removal takes the body and image away again. An object someone else
    // still holds is left to them and a new one made in its place.
    std::vector<Ref<GameEnginePhysicObject>> _plankObjects;
    Ref<GameEnginePhysicObject> _holderObjects[2];
    Ref<GameEnginePhysicObject> physicObject(Ref<GameEnginePhysicObject>& kept);
    static void releasePhysicObject(Ref<GameEnginePhysicObject>& object);
};
