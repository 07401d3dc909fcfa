/*
 * Implements a stream as a thin wrapper around one sound source taken from the audio facade at
 * init. Every control checks for the source and forwards to it, giving false or 0 without one.
 * play also consults the audio service's disabled setting, which builds that service if it does
 * not exist yet.
 */
#include "GameEngineAudioStream.h"
#include "Prefetch.h"

#include "CDSoundEngine.h"
#include "GameEngineAudio.h"
#include "SimpleAudioEngine.h"

Ref<GameEngineAudioStream> GameEngineAudioStream::streamWithFile(const std::string& file) {
    auto stream = makeRef<GameEngineAudioStream>();
    stream->initWithFile(file);
    return stream;
}

bool GameEngineAudioStream::initWithFile(const std::string& file) {
    _path = file;
    _loop = false;
    _recordId = nullptr;
    // The facade may hand back no source; the stream then stays silent rather than failing init,
    // which reports true either way.
    _sndSource = SimpleAudioEngine::sharedEngine()->soundSourceForFile(file);
    return true;
}

GameEngineAudioStream::~GameEngineAudioStream() {
    // Releasing the source afterwards unlocks its slot for effects.
    if (_sndSource) _sndSource->stop();
}

void GameEngineAudioStream::setSndSource(CDSoundSource* source) { _sndSource = source; }

bool GameEngineAudioStream::play() {
    // While sound is off a stream refuses to play; its owner tries again later.
    if (GameEngineAudio::Instance()->disabled()) return false;
    return _sndSource && _sndSource->play();
}
bool GameEngineAudioStream::stop() { return _sndSource && _sndSource->stop(); }
bool GameEngineAudioStream::pause() { return _sndSource && _sndSource->pause(); }
bool GameEngineAudioStream::rewind() { return _sndSource && _sndSource->rewind(); }
VM_TICK_CODE bool GameEngineAudioStream::isPlaying() { return _sndSource && _sndSource->isPlaying(); }

VM_TICK_CODE void GameEngineAudioStream::setPitch(float pitch) {
    if (_sndSource) _sndSource->setPitch(pitch);
}
VM_TICK_CODE float GameEngineAudioStream::pitch() { return _sndSource ? _sndSource->pitch() : 0.0f; }
VM_TICK_CODE void GameEngineAudioStream::setGain(float gain) {
    if (_sndSource) _sndSource->setGain(gain);
}
VM_TICK_CODE float GameEngineAudioStream::gain() { return _sndSource ? _sndSource->gain() : 0.0f; }
void GameEngineAudioStream::setPan(float pan) {
    if (_sndSource) _sndSource->setPan(pan);
}
float GameEngineAudioStream::pan() { return _sndSource ? _sndSource->pan() : 0.0f; }

void GameEngineAudioStream::setLooping(bool loop) {
    // The loop flag is kept even without a source, so looping() still answers what was asked.
    _loop = loop;
    if (_sndSource) _sndSource->setLooping(loop);
}

void GameEngineAudioStream::mute(bool mute) {
    if (_sndSource) _sndSource->setMute(mute);
}
