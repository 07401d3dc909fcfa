#pragma once
// A level image that sways like a plant in the wind: its rotation follows
// sin(liveTime x speed) x rotationRange degrees, starting at `startOffset`
// seconds so neighbouring plants swing out of step. On slow devices
// (performance 1 or 2) it stays still. Away from the screen only its clock
// runs.

#include "GameEngineLandscapeSprite.h"

class PlantMover : public GameEngineLandscapeSprite {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& plantMoverParameters();
    const LandscapeParameterTable& parameters() const override { return plantMoverParameters(); }

    void onCreate() override;
    void tick(double dt) override;

    float liveTime() const { return _liveTime; }
    float startOffset() const { return _startOffset; }
    float speed() const { return _speed; }
    float rotationRange() const { return _rotationRange; }

private:
    float _liveTime = 0;
    float _startOffset = 0;
    float _speed = 2;
    float _rotationRange = 5;
};
