/*
 * Keeps one looping stream, started silent on the first demand. tick applies the loudest gain
 * since the last tick, then lowers it by kFallPerTick down to 0, so a single 0.5 fades out over 20
 * ticks. reset drops the stream, and the next demand starts a new one.
 */
#include "MetalSoundPlayer.h"
#include "Prefetch.h"

#include <algorithm>

#include "EngineSingleton.h"

VM_TICK_CODE MetalSoundPlayer* MetalSoundPlayer::Instance() {
    return EngineSingleton<MetalSoundPlayer>::instance("MetalSoundPlayer");
}

void MetalSoundPlayer::gainOccurred(float g) {
    // Several demands in one tick keep only the largest.
    _gain = std::max(_gain, g);
    createStream();
}

void MetalSoundPlayer::createStream() {
    if (_sound) return;
    _sound = GameEngineAudioStream::streamWithFile(kSound);
    if (!_sound) return;
    _sound->setLooping(true);
    _sound->setGain(0);
    _sound->play();
}

VM_TICK_CODE void MetalSoundPlayer::tick(double dt) {
    (void)dt;
    if (!_sound) return;
    _sound->setGain(_gain);
    _gain = std::max(0.0f, _gain - kFallPerTick);
}

void MetalSoundPlayer::reset() {
    if (_sound && _sound->isPlaying()) _sound->stop();
    _sound = nullptr;
}
