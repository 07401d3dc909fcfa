#pragma once
// A sensor zone that sets the factor of the bike's crash threshold: a rider
// part touching it sets the race's break modifier to `percent` / 100, which
// holds until another such zone or the next run.

#include "GameEngineLandscapeGameObject.h"
#include "GameEnginePhysicObject.h"

class GameHelper;

class BreakStrength : public GameEngineLandscapeGameObject {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& breakStrengthParameters();
    const LandscapeParameterTable& parameters() const override { return breakStrengthParameters(); }

    void onCreate() override;
    void onRemove() override;
    void collisionWith(GameEnginePhysicObject* other, b2Contact* contact) override;

    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }
    float percent() const { return _percent; }
    void setPercent(float p) { _percent = p; }

private:
    Ref<GameEnginePhysicObject> _physicObject;
    float _percent = 100;
    GameHelper* _gh = nullptr;
};
