#include "CDAudioPlayer.h"

#include <AL/alc.h>

#include <algorithm>

#include "CDAudioFileReaders.h"

Ref<CDAudioPlayer> CDAudioPlayer::playerWithContentsOfFile(const std::string& path) {
    if (alcGetCurrentContext() == nullptr) return nullptr;
    uint32_t size = 0;
    int format = 0;
    int frequency = 0;
    auto data = readAudioFileForOpenAL(path, size, format, frequency);
    if (!data || size == 0 || frequency <= 0) return nullptr;

    Ref<CDAudioPlayer> player(new CDAudioPlayer());
    alGetError();
    alGenBuffers(1, &player->_buffer);
    if (alGetError() != AL_NO_ERROR) {
        player->_buffer = 0;
        return nullptr;
    }
    alBufferData(player->_buffer, ALenum(format), data.get(), ALsizei(size), frequency);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    alGenSources(1, &player->_source);
    if (alGetError() != AL_NO_ERROR) {
        player->_source = 0;
        return nullptr;
    }
    alSourcei(player->_source, AL_BUFFER, ALint(player->_buffer));
    // Music sits at the listener, whatever the listener does.
    alSourcei(player->_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(player->_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alGetError();

    const int channels = (format == kCDFormatStereo8 || format == kCDFormatStereo16) ? 2 : 1;
    const int bytes = (format == kCDFormatMono16 || format == kCDFormatStereo16) ? 2 : 1;
    player->_duration = double(size) / double(frequency * channels * bytes);
    return player;
}

CDAudioPlayer::~CDAudioPlayer() {
    if (_source) {
        alSourceStop(_source);
        alDeleteSources(1, &_source);
    }
    if (_buffer) alDeleteBuffers(1, &_buffer);
    alGetError();
}

ALint CDAudioPlayer::sourceState() const {
    ALint state = 0;
    if (_source) alGetSourcei(_source, AL_SOURCE_STATE, &state);
    return state;
}

bool CDAudioPlayer::play() {
    if (!_source) return false;
    alGetError();
    const ALint state = sourceState();
    if (state == AL_INITIAL || state == AL_STOPPED) _passesLeft = std::max<int64_t>(_numberOfLoops, 0);
    alSourcei(_source, AL_LOOPING, _numberOfLoops < 0 ? AL_TRUE : AL_FALSE);
    if (state != AL_PLAYING) alSourcePlay(_source);
    const bool ok = alGetError() == AL_NO_ERROR;
    _playing = ok;
    return ok;
}

void CDAudioPlayer::pause() {
    if (!_source) return;
    if (sourceState() == AL_PLAYING) alSourcePause(_source);
    alGetError();
    _playing = false;
}

void CDAudioPlayer::stop() { pause(); }

bool CDAudioPlayer::isPlaying() const {
    if (!_playing) return false;
    const ALint state = sourceState();
    return state == AL_PLAYING || (state == AL_STOPPED && _passesLeft > 0);
}

double CDAudioPlayer::currentTime() const {
    if (!_source) return 0.0;
    ALfloat seconds = 0.0f;
    alGetSourcef(_source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void CDAudioPlayer::setCurrentTime(double seconds) {
    if (!_source) return;
    const bool wasPlaying = sourceState() == AL_PLAYING;
    // A rewound source takes the new offset when it starts again.
    alSourceRewind(_source);
    if (seconds > 0.0) alSourcef(_source, AL_SEC_OFFSET, ALfloat(std::min(seconds, _duration)));
    if (wasPlaying) {
        alSourcei(_source, AL_LOOPING, _numberOfLoops < 0 ? AL_TRUE : AL_FALSE);
        alSourcePlay(_source);
    }
    alGetError();
}

void CDAudioPlayer::setVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (_source) alSourcef(_source, AL_GAIN, _volume);
    alGetError();
}

void CDAudioPlayer::setNumberOfLoops(int64_t loops) {
    _numberOfLoops = loops;
    _passesLeft = std::max<int64_t>(loops, 0);
    if (_source) alSourcei(_source, AL_LOOPING, loops < 0 ? AL_TRUE : AL_FALSE);
    alGetError();
}

void CDAudioPlayer::update() {
    if (!_playing || !_source) return;
    if (sourceState() != AL_STOPPED) return;
    if (_passesLeft > 0) {
        --_passesLeft;
        alSourcePlay(_source);
        alGetError();
        return;
    }
    _playing = false;
    // The delegate may release this player.
    Ref<CDAudioPlayer> keep(this);
    if (_delegate) _delegate->audioPlayerDidFinishPlaying(this, true);
}
