#pragma once
// A character animation placed in a level that plays with pauses: it shows
// its first frame, waits `startDelay` seconds, plays once, waits
// `loopDelay` seconds, plays again, and so on. Every activation starts the
// wait anew.
//
// Characters are made of plain sprites showing frames of the default sheet,
// so they cannot be children of the sheet's batch node; they are drawn in the
// layer that holds the batch node, just under it (the bottom of the sheet's
// drawing order) or just over it.

#include <string>

#include "GameEngineAnimatedCharacter.h"
#include "GameEngineLandscapeGameObject.h"

class Animation : public GameEngineLandscapeGameObject {
public:
    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    ~Animation() override;
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& animationParameters();
    const LandscapeParameterTable& parameters() const override { return animationParameters(); }

    void onCreate() override;
    void tick(double dt) override;
    void onRemove() override;

    GameEngineAnimatedCharacter* character() const { return _character.get(); }
    const std::string& animation() const { return _animation; }
    double startDelay() const { return _startDelay; }
    double loopDelay() const { return _loopDelay; }
    bool playing() const { return _playing; }
    double timeUntilPlay() const { return _timeUntilPlay; }
    int32_t useRotation() const { return _useRotation; }

private:
    Ref<GameEngineAnimatedCharacter> _character;
    std::string _animation;
    double _startDelay = 0;
    double _loopDelay = 0;
    bool _playing = false;
    double _timeUntilPlay = 0;
    int32_t _useRotation = 0;
};
