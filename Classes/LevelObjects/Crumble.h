#pragma once
// A spot where the ground crumbles: `delay` milliseconds after the node comes
// into view it makes a puff of crumbling dirt (`scaleFactor` its size) with a
// gravel sound. Whether it crumbles in a run is rolled at each run's start:
// with `chance` percent at first, and with `nextChances` percent in a run
// after one that crumbled or rolled no crumble.

#include "GameEngineLandscapeGameObject.h"

class DirtParticleManager;

class Crumble : public GameEngineLandscapeGameObject {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& crumbleParameters();
    const LandscapeParameterTable& parameters() const override { return crumbleParameters(); }

    void onLandscapeReset() override;
    void tick(double dt) override;

    // Seconds left before the crumble (milliseconds until creation ends).
    float delay() const { return _delay; }
    int32_t chance() const { return _chance; }
    bool done() const { return _done; }
    float initDelay() const { return _initDelay; }
    float scaleFactor() const { return _scaleFactor; }
    int32_t nextChances() const { return _nextChances; }

private:
    float _delay = 500;
    int32_t _chance = 100;
    DirtParticleManager* _dirtParticleManager = nullptr;
    bool _done = false;
    float _initDelay = 0;
    float _scaleFactor = 1;
    int32_t _nextChances = 10;
};
