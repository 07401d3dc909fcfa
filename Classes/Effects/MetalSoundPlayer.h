#pragma once
// The looping metal-stress sound of the level vehicles. Every vehicle feeds
// the one player; the loudest demand of a tick wins and the gain then falls
// by 0.025 per tick until the next demand.

#include "GameEngineAudioStream.h"
#include "Ref.h"

class MetalSoundPlayer : public Object {
public:
    static constexpr const char* kSound = "metalstress.wav";
    static constexpr float kFallPerTick = 0.025f;

    static MetalSoundPlayer* Instance();

    void gainOccurred(float g);
    // Starts the silent looping stream when there is none yet.
    void createStream();
    void tick(double dt);
    // Stops a stream that still plays, then lets it go.
    void reset();

    GameEngineAudioStream* sound() const { return _sound.get(); }
    void setSound(GameEngineAudioStream* sound) { _sound = sound; }
    float gain() const { return _gain; }

private:
    Ref<GameEngineAudioStream> _sound;
    float _gain = 0;
};
