#pragma once
// A looping sound placed in a level that grows louder as the player comes
// near: the target gain is maxGain x (1 - distance / screen width), not
// below 0, halved while the landscape would retire the node; the gain
// eases toward it (0.8 rising, 0.95 falling per tick). Below 0.05 the stream
// is stopped, not just muted; the node is retired only once that quiet.

#include <string>

#include "GameEngineAudioStream.h"
#include "GameEngineLandscapeGameObject.h"

class GameHelper;

class SoundSource : public GameEngineLandscapeGameObject {
public:
    static constexpr float kAudibleGain = 0.05f;

    static Ref<GameEngineLandscapeNode> nodeWithDict(const Value& dict, GameEngineLandscape* landscape);
    ~SoundSource() override;
    bool initWithDict(const Value& dict, GameEngineLandscape* landscape) override;

    static const LandscapeParameterTable& soundSourceParameters();
    const LandscapeParameterTable& parameters() const override { return soundSourceParameters(); }

    void onCreate() override;
    void tick(double dt) override;
    bool allowedToRemove() override;
    void onRemove() override;

    GameEngineAudioStream* snd() const { return _snd.get(); }
    const std::string& file() const { return _file; }
    float maxGain() const { return _maxGain; }
    // The gain last given to the stream.
    float gain() const { return _gain; }
    bool parentAllowedToRemove() const { return _parentAllowedToRemove; }

private:
    Ref<GameEngineAudioStream> _snd;
    std::string _file;
    GameHelper* _gh = nullptr;
    float _maxGain = 1;
    float _gain = 0;
    bool _parentAllowedToRemove = false;
};
