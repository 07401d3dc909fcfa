#pragma once
// A sensor zone that changes the camera's overall scale: a rider part
// touching it sets the race's zoom target to `scaleFactor` (nearer 1 after a
// crash) and the step the race layer moves the zoom by each tick.

#include "GameEngineLandscapeGameObject.h"
#include "GameEnginePhysicObject.h"

class GameHelper;

class CameraFactor : public GameEngineLandscapeGameObject {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& cameraFactorParameters();
    const LandscapeParameterTable& parameters() const override { return cameraFactorParameters(); }

    void onCreate() override;
    void onRemove() override;
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;

    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }
    float scaleFactor() const { return _scaleFactor; }
    void setScaleFactor(float f) { _scaleFactor = f; }
    int32_t transitionSpeed() const { return _transitionSpeed; }
    void setTransitionSpeed(int32_t s) { _transitionSpeed = s; }
    float transitionPerTick() const { return _transitionPerTick; }

private:
    Ref<GameEnginePhysicObject> _physicObject;
    float _scaleFactor = 1;
    int32_t _transitionSpeed = 30;
    float _transitionPerTick = 0;
    GameHelper* _gh = nullptr;
};
