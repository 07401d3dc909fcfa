#pragma once
// A sensor zone that slides the player's horizontal place on the screen: a
// rider part touching it sets the race's screen-position target to `x`
// (115 after a crash) and the step the race layer moves it by each tick.

#include "GameEngineLandscapeGameObject.h"
#include "GameEnginePhysicObject.h"

class GameHelper;

class ScreenPosition : public GameEngineLandscapeGameObject {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& screenPositionParameters();
    const LandscapeParameterTable& parameters() const override { return screenPositionParameters(); }

    void onCreate() override;
    void onRemove() override;
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;

    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }
    float x() const { return _x; }
    void setX(float x) { _x = x; }
    float transitionSpeed() const { return _transitionSpeed; }
    void setTransitionSpeed(float s) { _transitionSpeed = s; }
    float transitionPerTick() const { return _transitionPerTick; }

private:
    float _x = 115;
    GameHelper* _gh = nullptr;
    Ref<GameEnginePhysicObject> _physicObject;
    float _transitionSpeed = 50;
    float _transitionPerTick = 0;
};
