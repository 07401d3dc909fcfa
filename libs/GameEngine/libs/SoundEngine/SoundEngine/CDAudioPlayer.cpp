#include "CDAudioPlayer.h"

#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "CDAudioFileReaders.h"

Ref<CDAudioPlayer> CDAudioPlayer::playerWithContentsOfFile(const std::string& path) {
    if (alcGetCurrentContext() == nullptr) return nullptr;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return nullptr;
    Ref<CDAudioPlayer> player(new CDAudioPlayer());
    player->_file = file;  // closed by the destructor from here on
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0) return nullptr;
    // The first stretch must decode, or the file is not sound we can play.
    short probe[64];
    if (sf_readf_short(file, probe, std::min<sf_count_t>(info.frames, 32 / info.channels)) <= 0) return nullptr;
    if (sf_seek(file, 0, SEEK_SET) != 0) return nullptr;

    player->_channels = info.channels;
    player->_rate = info.samplerate;
    player->_frames = info.frames;
    player->_passFrames = info.frames;
    player->_format = info.channels > 1 ? kCDFormatStereo16 : kCDFormatMono16;
    player->_chunkFrames = std::max(1024, int(std::lround(info.samplerate * kBufferSeconds)));
    player->_scratch.resize(size_t(player->_chunkFrames) * size_t(info.channels));
    player->_duration = double(info.frames) / double(info.samplerate);

    alGetError();
    alGenBuffers(kBufferCount, player->_buffers);
    if (alGetError() != AL_NO_ERROR) {
        std::fill(std::begin(player->_buffers), std::end(player->_buffers), 0);
        return nullptr;
    }
    alGenSources(1, &player->_source);
    if (alGetError() != AL_NO_ERROR) {
        player->_source = 0;
        return nullptr;
    }
    // Music sits at the listener, whatever the listener does.
    alSourcei(player->_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(player->_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(player->_source, AL_LOOPING, AL_FALSE);
    alGetError();
    player->_free.reserve(kBufferCount);
    player->_free.assign(std::begin(player->_buffers), std::end(player->_buffers));
    return player;
}

CDAudioPlayer::~CDAudioPlayer() {
    if (_source) {
        alSourceStop(_source);
        alSourcei(_source, AL_BUFFER, 0);
        alDeleteSources(1, &_source);
    }
    if (_buffers[0]) alDeleteBuffers(kBufferCount, _buffers);
    alGetError();
    if (_file) sf_close(_file);
}

ALint CDAudioPlayer::sourceState() const {
    ALint state = 0;
    if (_source) alGetSourcei(_source, AL_SOURCE_STATE, &state);
    return state;
}

bool CDAudioPlayer::fillBuffer(ALuint buffer, int slot) {
    if (_endOfData) return false;
    const int64_t start = _readPos;
    const int64_t pass = _decodePass;
    int filled = 0;
    bool wrapped = false;
    while (filled < _chunkFrames) {
        const sf_count_t got =
            sf_readf_short(_file, _scratch.data() + size_t(filled) * size_t(_channels), _chunkFrames - filled);
        if (got > 0) {
            filled += int(got);
            _readPos += got;
            wrapped = false;
            continue;
        }
        // The end of a pass: go on with the next one in the same buffer, so
        // that a loop has no gap. A pass that yields nothing ends the sound.
        if (wrapped) {
            _endOfData = true;
            break;
        }
        if (_numberOfLoops >= 0 && _passesLeft <= 0) {
            _passesUsed = true;
            _endOfData = true;
            break;
        }
        if (sf_seek(_file, 0, SEEK_SET) != 0) {
            _endOfData = true;
            break;
        }
        if (_readPos > 0) _passFrames = _readPos;
        if (_numberOfLoops >= 0) --_passesLeft;
        _readPos = 0;
        ++_decodePass;
        wrapped = true;
    }
    if (filled == 0) return false;
    alBufferData(buffer, ALenum(_format), _scratch.data(), ALsizei(size_t(filled) * size_t(_channels) * 2), _rate);
    if (alGetError() != AL_NO_ERROR) {
        _endOfData = true;
        return false;
    }
    _ringBuffer[slot] = int(buffer);
    _ringStart[slot] = start;
    _ringPass[slot] = pass;
    _ringFrames[slot] = filled;
    return true;
}

void CDAudioPlayer::refill() {
    if (!_source) return;
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && _queued > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) break;
        _free.push_back(buffer);
        _head = (_head + 1) % kBufferCount;
        --_queued;
    }
    while (!_free.empty() && !_endOfData) {
        const ALuint buffer = _free.back();
        const int slot = (_head + _queued) % kBufferCount;
        if (!fillBuffer(buffer, slot)) break;
        alSourceQueueBuffers(_source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            _endOfData = true;
            break;
        }
        _free.pop_back();
        ++_queued;
    }
}

void CDAudioPlayer::resetStream(int64_t frame) {
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    alGetError();
    _free.assign(std::begin(_buffers), std::end(_buffers));
    _head = 0;
    _queued = 0;
    frame = std::clamp<int64_t>(frame, 0, _frames);
    _readPos = sf_seek(_file, frame, SEEK_SET) == frame ? frame : 0;
    if (_readPos != frame) sf_seek(_file, 0, SEEK_SET);
    _decodePass = 0;
    _endOfData = false;
    _passesUsed = false;
}

void CDAudioPlayer::heardPosition(int64_t& pass, int64_t& frame) const {
    ALint processed = 0;
    if (_queued > 0) alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    if (_queued == 0 || processed >= _queued) {
        // Everything queued has been heard: the position is the decoder's.
        pass = _decodePass;
        frame = _readPos;
        return;
    }
    // The offset counts from the start of the oldest queued buffer; the
    // queued sound runs on across the ends of passes without a break.
    ALint offset = 0;
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    const int64_t at = _ringStart[_head] + offset;
    const int64_t length = std::max<int64_t>(_passFrames, 1);
    pass = _ringPass[_head] + at / length;
    frame = at % length;
    if (pass > _decodePass) {
        // Exactly at the end of the last pass decoded.
        pass = _decodePass;
        frame = length;
    }
}

bool CDAudioPlayer::play() {
    if (!_source) return false;
    if (!_started) {
        _passesLeft = std::max<int64_t>(_numberOfLoops, 0);
        if (_endOfData) resetStream(0);
        _started = true;
    }
    alGetError();
    refill();
    if (sourceState() != AL_PLAYING && _queued > 0) alSourcePlay(_source);
    const bool ok = _queued > 0 && alGetError() == AL_NO_ERROR;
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
    if (!_endOfData || sourceState() != AL_STOPPED) return true;
    // Everything is decoded and the source has stopped: playing only while
    // queued sound is left.
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    return processed < _queued;
}

double CDAudioPlayer::currentTime() const {
    if (!_source || _rate <= 0) return 0.0;
    int64_t pass = 0;
    int64_t frame = 0;
    heardPosition(pass, frame);
    return double(frame) / _rate;
}

double CDAudioPlayer::queuedSeconds() const {
    if (!_source || _rate <= 0) return 0.0;
    int64_t frames = 0;
    for (int i = 0; i < _queued; ++i) frames += _ringFrames[(_head + i) % kBufferCount];
    ALint offset = 0;
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    return double(std::max<int64_t>(frames - offset, 0)) / _rate;
}

void CDAudioPlayer::setCurrentTime(double seconds) {
    if (!_source) return;
    const bool wasPlaying = sourceState() == AL_PLAYING;
    resetStream(int64_t(std::max(0.0, seconds) * _rate));
    if (seconds <= 0.0) _started = false;
    if (wasPlaying) {
        refill();
        if (_queued > 0) alSourcePlay(_source);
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
    if (!_started || !_source) {
        _passesLeft = std::max<int64_t>(loops, 0);
        return;
    }
    // While playing, the count runs from the pass being heard; the decoder
    // may have begun later passes already.
    int64_t pass = 0;
    int64_t frame = 0;
    heardPosition(pass, frame);
    const int64_t ahead = _decodePass - pass;
    if (loops >= 0 && ahead > loops) {
        // Sound of passes the new count leaves out is queued: decode again
        // from the frame being heard.
        const bool wasPlaying = sourceState() == AL_PLAYING;
        resetStream(frame);
        _passesLeft = loops;
        if (wasPlaying) {
            refill();
            if (_queued > 0) alSourcePlay(_source);
        }
        alGetError();
        return;
    }
    _passesLeft = loops >= 0 ? loops - ahead : 0;
    // A decoder that stopped for want of passes goes on when the new count
    // allows more.
    if (_passesUsed && (loops < 0 || _passesLeft > 0)) {
        _passesUsed = false;
        _endOfData = false;
    }
}

void CDAudioPlayer::update() {
    if (!_playing || !_source) return;
    refill();
    if (sourceState() == AL_PLAYING) return;
    if (_queued > 0) {
        // The source ran dry before the refill (a long frame): go on.
        ALint processed = 0;
        alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
        if (processed < _queued) {
            alSourcePlay(_source);
            alGetError();
            return;
        }
    }
    if (!_endOfData) return;
    _playing = false;
    _started = false;
    // The delegate may release this player.
    Ref<CDAudioPlayer> keep(this);
    if (_delegate) _delegate->audioPlayerDidFinishPlaying(this, true);
}
