#pragma once
// A sensor zone that changes the world's gravity while the rider is inside:
// the first rider part to enter sets the gravity to (0, `gravity`) m/s² and
// the last to leave sets it back to (0, -50). A `gravity` of 1000000 (the
// default) changes nothing.

#include "GameEngineLandscapeGameObject.h"
#include "GameEnginePhysicObject.h"

class GravityChanger : public GameEngineLandscapeGameObject {
public:
    // The `gravity` value that leaves the world's gravity alone.
    static constexpr int32_t kNoChange = 1000000;
    static constexpr float kNormalGravity = -50.0f;

    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& gravityChangerParameters();
    const LandscapeParameterTable& parameters() const override { return gravityChangerParameters(); }

    void onCreate() override;
    void onRemove() override;
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;
    void endCollisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;

    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }
    int32_t percent() const { return _percent; }
    void setPercent(int32_t p) { _percent = p; }
    int32_t cntContact() const { return _cntContact; }
    int32_t gravity() const { return _gravity; }
    void setGravity(int32_t g) { _gravity = g; }

private:
    static void setWorldGravity(float y);

    Ref<GameEnginePhysicObject> _physicObject;
    int32_t _percent = 100;
    int32_t _cntContact = 0;
    int32_t _gravity = kNoChange;
};
