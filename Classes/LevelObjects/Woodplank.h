#pragma once
// A loose wooden plank: an image whose body the level makes dynamic, with a
// looping rattle whose loudness follows how fast the plank turns and how
// near the player is. The landscape keeps a loud plank until it has faded.

#include "GameEngineAudioStream.h"
#include "GameEngineLandscapeSprite.h"

class GameHelper;

class Woodplank : public GameEngineLandscapeSprite {
public:
    static constexpr float kMaxGain = 0.5f;
    // Above this gain the plank is loud: kept by the landscape (and logged
    // as it rises past it and fades below it).
    static constexpr float kLoudGain = 0.1f;
    // A rattle below this gain is silence.
    static constexpr float kSilentGain = 0.001f;

    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    ~Woodplank() override;
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    // The rattle's target gain for a turn rate (radians per second) and the
    // distance to the player (points).
    static float targetGain(float angularSpeed, float distance);

    void onCreate() override;
    void tick(double dt) override;
    bool allowedToRemove() override;
    void onRemove() override;

    GameEngineAudioStream* audio() const { return _audio.get(); }
    float audioGain() const { return _audioGain; }

private:
    Ref<GameEngineAudioStream> _audio;
    float _audioGain = 0;
    GameHelper* _gh = nullptr;
};
