/*
 * Wraps one OpenAL source lent to a single owner, plus a group that forwards mute and enable
 * switches to its members. Each driver call stores alGetError in lastError. To skip repeated
 * driver calls, the source caches the gain and pitch last set without error, and whether it is
 * known to be stopped. Muting keeps the caller's gain in _preMuteGain while the source sits at 0;
 * unmuting applies that value again. CDAudioInterruptTargetGroup holds strong references to its
 * members and gives each new member the group's current mute and enable state.
 */
#include "CDSoundEngine.h"
#include "Prefetch.h"

#include <algorithm>

#include "CDNotifications.h"

CDSoundSource::CDSoundSource(ALuint sourceId, int sourceIndex, CDSoundEngine* engine)
    : _sourceId(sourceId), _sourceIndex(unsigned(sourceIndex)), _engine(engine) {
    // The source's gain at hand-over is read into _preMuteGain, and any error from the read is
    // kept in lastError.
    alGetSourcef(_sourceId, AL_GAIN, &_preMuteGain);
    storeError();
}

CDSoundSource::~CDSoundSource() {
    // Only a live engine is told of the release, which is what frees the slot for group playback;
    // with the engine gone there is no one to tell.
    if (CDSoundEngine* engine = _engine.get()) engine->_soundSourcePreRelease(this);
}

VM_TICK_CODE void CDSoundSource::setPitch(float pitch) {
    // Cache hit: setPitch(1.0) twice in a row reaches the driver once, and the second call reports
    // AL_NO_ERROR as if it had succeeded.
    if (_pitchSet >= 0 && pitch == _pitchSet) {
        lastError_ = AL_NO_ERROR;
        return;
    }
    alSourcef(_sourceId, AL_PITCH, pitch);
    storeError();
    // Only a successful, non-negative pitch is cached; a failure or a negative value resets it to
    // -1, so the next set and read go to the driver.
    _pitchSet = lastError_ == AL_NO_ERROR && pitch >= 0 ? pitch : -1.0f;
}

VM_TICK_CODE float CDSoundSource::pitch() {
    if (_pitchSet >= 0) return _pitchSet;
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    storeError();
    return value;
}

VM_TICK_CODE void CDSoundSource::setGain(float gain) {
    // While muted, the source stays at gain 0 and the value is only kept for setMute(false) to
    // apply.
    if (mute_) {
        _preMuteGain = gain;
        return;
    }
    if (_gainSet >= 0 && gain == _gainSet) {
        lastError_ = AL_NO_ERROR;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    storeError();
    _gainSet = lastError_ == AL_NO_ERROR && gain >= 0 ? gain : -1.0f;
}

VM_TICK_CODE float CDSoundSource::gain() {
    // Muted: report the gain the caller will get back, not the 0 the source holds.
    if (mute_) return _preMuteGain;
    if (_gainSet >= 0) return _gainSet;
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    storeError();
    return value;
}

void CDSoundSource::setPan(float pan) {
    // Pan is the x of the source position; y and z are forced to 0, and pan() reads x back.
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    storeError();
}

float CDSoundSource::pan() {
    ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
    storeError();
    return x;
}

void CDSoundSource::setLooping(bool looping) {
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    storeError();
}

bool CDSoundSource::looping() {
    ALint value = 0;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    storeError();
    return value != 0;
}

VM_TICK_CODE bool CDSoundSource::isPlaying() {
    // The flag holds until play() clears it, so a stopped lent source is answered from the cache.
    if (_knownStopped) {
        lastError_ = AL_NO_ERROR;
        return false;
    }
    ALint state = 0;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    storeError();
    // A failed query leaves the flag false, so the next call asks the driver again.
    _knownStopped = lastError_ == AL_NO_ERROR && state != AL_PLAYING;
    return state == AL_PLAYING;
}

bool CDSoundSource::play() {
    if (!enabled_) return false;
    // Cleared before playing, so even a failed play sends the next isPlaying to the driver.
    _knownStopped = false;
    alSourcePlay(_sourceId);
    storeError();
    if (lastError_ == AL_NO_ERROR) return true;
    // With no current OpenAL context, the failure is also announced as kCDN_BadAlContext; other
    // errors only return false.
    if (alcGetCurrentContext() == nullptr) CDPostNotification(kCDN_BadAlContext);
    return false;
}

bool CDSoundSource::pause() {
    alSourcePause(_sourceId);
    storeError();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::stop() {
    alSourceStop(_sourceId);
    storeError();
    if (lastError_ == AL_NO_ERROR) _knownStopped = true;
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::rewind() {
    alSourceRewind(_sourceId);
    storeError();
    return lastError_ == AL_NO_ERROR;
}

void CDSoundSource::setSoundId(int soundId) {
    // The engine does the attaching; with no engine the call does nothing.
    if (CDSoundEngine* engine = _engine.get()) engine->_soundSourceAttachToBuffer(this, soundId);
}

float CDSoundSource::durationInSeconds() const {
    CDSoundEngine* engine = _engine.get();
    // -1 once the engine is gone.
    return engine ? engine->bufferDurationInSeconds(_soundId) : -1.0f;
}

void CDSoundSource::setMute(bool mute) {
    if (mute == mute_) return;
    if (mute) {
        // gain() runs while mute_ is still false, so it returns the cached or live gain rather
        // than the stored pre-mute value.
        _preMuteGain = gain();
        alSourcef(_sourceId, AL_GAIN, 0.0f);
        storeError();
        // Caching 0 means the unmute's setGain reaches the driver unless the restored gain is
        // itself 0.
        _gainSet = lastError_ == AL_NO_ERROR ? 0.0f : -1.0f;
        mute_ = true;
    } else {
        // mute_ is cleared first; otherwise setGain would only store the value again.
        mute_ = false;
        setGain(_preMuteGain);
    }
}

void CDSoundSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Disabling stops playback, and play() refuses until re-enabled; enabling again does not
    // resume.
    if (!enabled) stop();
}

// ---- CDAudioInterruptTargetGroup ----

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(Object* interruptibleTarget) {
    // Objects that do not adopt the protocol are dropped silently.
    auto* target = dynamic_cast<CDAudioInterruptProtocol*>(interruptibleTarget);
    if (!target) return;
    target->setMute(mute_);
    target->setEnabled(enabled_);
    // Adding the same object twice stores two entries, and each remove erases only the first
    // match.
    children_.push_back(Member{Ref<Object>(interruptibleTarget), target});
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(Object* interruptibleTarget) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const Member& m) { return m.object.get() == interruptibleTarget; });
    if (it != children_.end()) children_.erase(it);
}

void CDAudioInterruptTargetGroup::setMute(bool mute) {
    // An unchanged group state returns early, so members whose state was switched directly are not
    // brought back in line.
    if (mute == mute_) return;
    mute_ = mute;
    for (const Member& m : children_) m.target->setMute(mute);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    for (const Member& m : children_) m.target->setEnabled(enabled);
}
