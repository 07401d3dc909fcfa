#pragma once
// An invisible static box over the node: solid, or a sensor when `sensor` is
// non-zero, with the physic type `physType` (9 when 0). It handles no
// contacts itself; the bike treats the box by its type.

#include "GameEngineLandscapeGameObject.h"
#include "GameEnginePhysicObject.h"

class PhysicDummy : public GameEngineLandscapeGameObject {
public:
    static constexpr int32_t kDefaultPhysicType = 9;

    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& physicDummyParameters();
    const LandscapeParameterTable& parameters() const override { return physicDummyParameters(); }

    void onCreate() override;
    void onRemove() override;

    GameEnginePhysicObject* physicObject() const { return _physicObject.get(); }
    int32_t sensor() const { return _sensor; }
    void setSensor(int32_t s) { _sensor = s; }
    int32_t physType() const { return _physType; }
    void setPhysType(int32_t t) { _physType = t; }

private:
    Ref<GameEnginePhysicObject> _physicObject;
    int32_t _sensor = 0;
    int32_t _physType = 0;
};
