/*
 * Owns one OpenAL device and context, and a fixed set of sources made at start-up. The sources are
 * split into groups, and a growable table of buffers is indexed by sound id. Buffers are filled
 * from files, either on the calling thread or through a background queue that reports progress and
 * posts kCDN_AsynchLoadComplete when done. playSound picks a source from a group round-robin and
 * starts a loaded buffer on it. soundSourceForSound instead locks a source for a CDSoundSource
 * until that object is released. Master gain, mute and enable act on the listener or on every
 * source.
 */
#include "CDSoundEngine.h"

#include <algorithm>

#include "CDAudioFileReaders.h"
#include "CDNotifications.h"
#include "CDUtilities.h"
#include "Log.h"
#include "Singletons.h"
#include "TaskQueue.h"

namespace {

// Mixer rate for the next engine to open. A value of 0 means 44100 is used at init.
int g_mixerSampleRate = 0;

// The missing device is reported once per run, however many engines try.
std::atomic<bool> g_noDeviceReported{false};

void reportNoDeviceOnce() {
    static const bool registered = [] {
        Singletons::registerReset("CDSoundEngine.noDeviceReported", [] { g_noDeviceReported = false; });
        return true;
    }();
    (void)registered;
    // exchange returns the previous flag, so only the first caller since start or since the last
    // reset writes the log line.
    if (!g_noDeviceReported.exchange(true)) VMLog("CDSoundEngine: no audio device, sound is off");
}

}  // namespace

// The rate takes effect only when an engine next runs _initOpenAL. The registered reset sets the
// rate back to 0, so the default applies again.
void CDSoundEngine::setMixerSampleRate(int sampleRate) {
    static const bool registered = [] {
        Singletons::registerReset("CDSoundEngine.mixerSampleRate", [] {
            g_mixerSampleRate = 0;
            setOpenALMixerOutputRate(0);
        });
        return true;
    }();
    (void)registered;
    g_mixerSampleRate = sampleRate;
}

CDSoundEngine::CDSoundEngine() {
    asynchLoadProgress_ = 0.0f;
    _buffers.resize(CD_BUFFERS_START);
    bufferTotal_ = CD_BUFFERS_START;
    if (_initOpenAL()) {
        const int all = sourceTotal_;
        // With all the sources in a single group, every source is usable before defineSourceGroups
        // is called.
        _setUpSourceGroups(&all, 1);
        functioning_ = true;
        // The current listener gain is taken as the gain to restore after a later unmute.
        _preMuteGain = masterGain();
        mute_ = false;
        enabled_ = true;
        _testGetGain();
    } else {
        functioning_ = false;
        reportNoDeviceOnce();
    }
}

bool CDSoundEngine::_initOpenAL() {
    // A rate of 0 means none was set, so 44100 is used.
    if (g_mixerSampleRate == 0) g_mixerSampleRate = 44100;
    setOpenALMixerOutputRate(g_mixerSampleRate);

    device = alcOpenDevice(nullptr);
    if (!device) return false;
    // The attribute list is pairs ending in 0, and here asks only for the mixer rate.
    const ALCint attributes[] = {ALC_FREQUENCY, ALCint(openALMixerOutputRate()), 0};
    context = alcCreateContext(device, attributes);
    if (context) {
        alcMakeContextCurrent(context);
        _generateBuffers(0, CD_BUFFERS_START - 1);
        _generateSources();
    }
    // Any error left pending is cleared so the next check starts clean.
    alGetError();
    return true;
}

void CDSoundEngine::_generateSources() {
    sourceTotal_ = 0;
    // Sources are made one at a time up to CD_SOURCE_LIMIT. The loop stops at the first failure,
    // so sourceTotal_ counts only sources that exist and sit in slots 0 to sourceTotal_−1.
    for (int i = 0; i < CD_SOURCE_LIMIT; ++i) {
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) break;
        alSourcei(source, AL_BUFFER, 0);
        // A source that cannot have its buffer cleared is deleted and not counted.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &source);
            alGetError();
            break;
        }
        _sources[i].sourceId = source;
        _sources[i].attachedBufferId = 0;
        sourceTotal_ = i + 1;
    }
}

void CDSoundEngine::_generateBuffers(int startIndex, int endIndex) {
    for (int i = startIndex; i <= endIndex; ++i) {
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        // The slot is reset first, so a failed generation leaves bufferId 0 and the state FAILED.
        _buffers[i] = _bufferInfo{};
        if (alGetError() == AL_NO_ERROR) {
            _buffers[i].bufferId = buffer;
            _buffers[i].bufferState = CD_BS_EMPTY;
        } else {
            _buffers[i].bufferState = CD_BS_FAILED;
        }
    }
}

bool CDSoundEngine::_resizeBuffers(int increment) {
    const int oldTotal = bufferTotal_;
    try {
        // The size is computed in size_t. An allocation failure leaves the table and bufferTotal_
        // unchanged.
        _buffers.resize(size_t(oldTotal) + size_t(increment));
    } catch (const std::bad_alloc&) {
        return false;
    }
    bufferTotal_ = oldTotal + increment;
    _generateBuffers(oldTotal, bufferTotal_ - 1);
    return true;
}

void CDSoundEngine::_testGetGain() {
    if (sourceTotal_ < 1) return;
    const ALuint source = _sources[0].sourceId;
    const float testValue = 0.7f;
    // The gain is set to 0 first, so a read of 0.7 can only come from the second write.
    // getGainWorks_ then records whether reading a source's gain gives back what was set.
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, testValue);
    ALfloat read = 0.0f;
    alGetSourcef(source, AL_GAIN, &read);
    getGainWorks_ = read == testValue;
    alGetError();
}

CDSoundEngine::~CDSoundEngine() {
    // A pending background load holds the engine, so the queue is idle here.
    _loadQueue.reset();
    if (!device) return;
    stopAllSounds();
    _freeSourceGroups();
    alGetError();
    for (int i = 0; i < sourceTotal_; ++i) {
        // Detaching the buffers from the sources before deleting anything lets the buffer
        // deletions below succeed.
        alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
        alDeleteSources(1, &_sources[i].sourceId);
        lastErrorCode_ = alGetError();
    }
    for (int i = 0; i < bufferTotal_; ++i) {
        if (_buffers[i].bufferId) alDeleteBuffers(1, &_buffers[i].bufferId);
    }
    alGetError();
    _buffers.clear();
    // Only this engine's own context and device are torn down.
    if (context) {
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    alcCloseDevice(device);
}

// ---- Groups ----

void CDSoundEngine::defineSourceGroups(const int* sourceGroupDefinitions, unsigned total) {
    _redefineSourceGroups(sourceGroupDefinitions, total);
}

void CDSoundEngine::defineSourceGroups(const Value::Array& sourceGroupDefinitions) {
    std::vector<int> definitions;
    definitions.reserve(sourceGroupDefinitions.size());
    // A non-number entry asks for 0 sources.
    for (const Value& v : sourceGroupDefinitions) definitions.push_back(v.isNumber() ? int(v.intValue()) : 0);
    _redefineSourceGroups(definitions.data(), unsigned(definitions.size()));
}

void CDSoundEngine::_redefineSourceGroups(const int* definitions, unsigned total) {
    if (_sourceGroupTotal > 0) {
        // Sounds are stopped before the old groups go, so no source keeps playing under a grouping
        // that no longer exists.
        stopAllSounds();
        _freeSourceGroups();
    }
    _setUpSourceGroups(definitions, total);
}

bool CDSoundEngine::_setUpSourceGroups(const int* definitions, unsigned total) {
    try {
        _sourceGroups.assign(total, _sourceGroup{});
    } catch (const std::bad_alloc&) {
        _sourceGroups.clear();
        _sourceGroupTotal = 0;
        return false;
    }
    _sourceGroupTotal = total;
    int nextSource = 0;
    for (unsigned g = 0; g < total; ++g) {
        // Groups never reach past the sources that exist, whatever is asked.
        const int wanted = std::max(0, definitions[g]);
        const int count = std::min(wanted, sourceTotal_ - nextSource);
        _sourceGroup& group = _sourceGroups[g];
        group.totalSources = count;
        group.sourceStatuses.resize(size_t(count));
        // Each status holds the source index shifted left by one, and the low bit is the lock
        // flag. Source 5 is stored as 10, and as 11 when locked.
        for (int s = 0; s < count; ++s) group.sourceStatuses[size_t(s)] = (nextSource + s) << 1;
        nextSource += count;
    }
    return true;
}

void CDSoundEngine::_freeSourceGroups() {
    _sourceGroups.clear();
    _sourceGroupTotal = 0;
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (sourceGroupId < 0 || uint64_t(sourceGroupId) >= _sourceGroupTotal) return;
    _sourceGroups[size_t(sourceGroupId)].nonInterruptible = isNonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (sourceGroupId < 0 || uint64_t(sourceGroupId) >= _sourceGroupTotal) return;
    _sourceGroups[size_t(sourceGroupId)].enabled = enabled;
    // Setting the flag stops whatever the group is playing now.
    if (enabled) stopSourceGroup(sourceGroupId);
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) const {
    if (sourceGroupId < 0 || uint64_t(sourceGroupId) >= _sourceGroupTotal) return false;
    return _sourceGroups[size_t(sourceGroupId)].enabled;
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!functioning_ || sourceGroupId < 0 || uint64_t(sourceGroupId) >= _sourceGroupTotal) return;
    const _sourceGroup& group = _sourceGroups[size_t(sourceGroupId)];
    for (int s = 0; s < group.totalSources; ++s)
        alSourceStop(_sources[group.sourceStatuses[size_t(s)] >> 1].sourceId);
    alGetError();
}

// ---- Buffers ----

bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    // An empty resolved path counts as a failed load, and no buffer slot is touched.
    const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
    if (path.empty()) return false;
    uint32_t size = 0;
    int format = 0, frequency = 0;
    std::unique_ptr<uint8_t[]> data = readAudioFileForOpenAL(path, size, format, frequency);
    // A failed read hands null data on, and that marks the slot FAILED.
    return loadBufferFromData(soundId, data.get(), format, int(size), frequency);
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void* soundData, int format, int size, int freq) {
    std::lock_guard<std::mutex> lock(_mutexBufferLoad);
    if (soundId < 0 || !functioning_) return false;
    // The table grows by CD_BUFFERS_INCREMENT steps until the id fits, so a large id can need
    // several growths.
    while (soundId >= bufferTotal_) {
        if (!_resizeBuffers(CD_BUFFERS_INCREMENT)) return false;
    }
    _bufferInfo& buffer = _buffers[size_t(soundId)];
    if (!soundData) {
        buffer.bufferState = CD_BS_FAILED;
        return false;
    }
    if (buffer.bufferState != CD_BS_EMPTY) {
        // A slot that already holds a sound (or failed) is freed and given a fresh OpenAL name
        // before it is filled.
        if (!unloadBuffer(soundId)) return false;
    }
    alGetError();
    alBufferData(_buffers[size_t(soundId)].bufferId, format, soundData, size, freq);
    lastErrorCode_ = alGetError();
    _bufferInfo& loaded = _buffers[size_t(soundId)];
    if (lastErrorCode_ != AL_NO_ERROR) {
        loaded.bufferState = CD_BS_FAILED;
        return false;
    }
    loaded.format = format;
    loaded.sizeInBytes = size;
    loaded.frequencyInHertz = freq;
    loaded.bufferState = CD_BS_LOADED;
    return true;
}

bool CDSoundEngine::unloadBuffer(int soundId) {
    if (soundId < 0 || soundId >= bufferTotal_) return false;
    _bufferInfo& buffer = _buffers[size_t(soundId)];
    alGetError();
    // Any source still bound to this buffer is stopped and unbound first, since OpenAL will not
    // delete a buffer that is in use.
    for (int i = 0; i < sourceTotal_; ++i) {
        if (buffer.bufferId != 0 && _sources[i].attachedBufferId == buffer.bufferId) {
            alSourceStop(_sources[i].sourceId);
            alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
            lastErrorCode_ = alGetError();
            if (lastErrorCode_ == AL_NO_ERROR) _sources[i].attachedBufferId = 0;
        }
    }
    alDeleteBuffers(1, &buffer.bufferId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        buffer.bufferState = CD_BS_FAILED;
        return false;
    }
    buffer = _bufferInfo{};
    // A new name is generated right away so the slot is back to EMPTY and ready for the next load.
    alGenBuffers(1, &buffer.bufferId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        buffer.bufferId = 0;
        buffer.bufferState = CD_BS_FAILED;
        return false;
    }
    buffer.bufferState = CD_BS_EMPTY;
    return true;
}

bool CDSoundEngine::validateBufferId(int soundId) const {
    // Only LOADED slots count. EMPTY or FAILED slots are rejected, like out-of-range ids.
    return soundId >= 0 && soundId < bufferTotal_ && _buffers[size_t(soundId)].bufferState == CD_BS_LOADED;
}

int CDSoundEngine::bufferSizeInBytes(int soundId) const {
    return validateBufferId(soundId) ? _buffers[size_t(soundId)].sizeInBytes : -1;
}

int CDSoundEngine::bufferFrequencyInHertz(int soundId) const {
    return validateBufferId(soundId) ? _buffers[size_t(soundId)].frequencyInHertz : -1;
}

float CDSoundEngine::bufferDurationInSeconds(int soundId) const {
    if (!validateBufferId(soundId)) return -1.0f;
    const _bufferInfo& b = _buffers[size_t(soundId)];
    if (b.frequencyInHertz <= 0) return 0.0f;
    float factor;
    switch (b.format) {
        case kCDFormatMono8: factor = 1.0f; break;
        case kCDFormatMono16: factor = 0.5f; break;
        case kCDFormatStereo8: factor = 0.5f; break;
        case kCDFormatStereo16: factor = 0.25f; break;
        default: factor = 0.0f; break;
    }
    // The factor turns bytes per sample frame into frames. Example: 88200 bytes of mono 16-bit
    // audio at 44100 Hz gives 88200 / 44100 × 0.5 = 1 s. An unknown format gives 0.
    return float(b.sizeInBytes) / float(b.frequencyInHertz) * factor;
}

void CDSoundEngine::loadBuffersAsynchronously(const std::vector<Ref<CDBufferLoadRequest>>& loadRequests) {
    std::lock_guard<std::mutex> lock(_asynchLoadLock);
    asynchLoadProgress_ = 0.0f;
    // The queue is made on the first asynchronous load and reused. The loader holds the engine
    // until the posted task has run.
    if (!_loadQueue) _loadQueue = std::make_unique<DispatchQueue>("CDAsynchBufferLoader");
    Ref<CDAsynchBufferLoader> loader = makeRef<CDAsynchBufferLoader>(loadRequests, this);
    _loadQueue->async([loader]() mutable {
        loader->main();
        // The loader (and with it the engine) is handed to the main thread, so
        // the engine is never released on its own loading queue.
        MainThreadQueue::shared().post([done = std::move(loader)] {
            (void)done;
            CDPostNotification(kCDN_AsynchLoadComplete);
        });
    });
}

void CDAsynchBufferLoader::main() {
    _soundEngine->setAsynchLoadProgress(0.0f);
    // Progress rises by an equal share per request, so 4 requests add 0.25 each. It is then set to
    // exactly 1 to absorb rounding. With no requests it goes straight to 1.
    const float step = _loadRequests.empty() ? 0.0f : 1.0f / float(_loadRequests.size());
    for (const Ref<CDBufferLoadRequest>& request : _loadRequests) {
        _soundEngine->loadBuffer(request->soundId(), request->filePath());
        _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + step);
    }
    _soundEngine->setAsynchLoadProgress(1.0f);
}

// ---- Playback ----

bool CDSoundEngine::_isPlaying(ALuint sourceId) const {
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

int CDSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId) {
    if (sourceGroupId < 0 || uint64_t(sourceGroupId) >= _sourceGroupTotal) return int(CD_NO_SOURCE);
    _sourceGroup& group = _sourceGroups[size_t(sourceGroupId)];
    if (group.totalSources <= 0) return int(CD_NO_SOURCE);
    // The search starts where the last pick left off and wraps once round the group. It skips
    // locked slots, and in a non-interruptible group it also skips sources that are still playing.
    // Example: with 3 slots, startIndex 1 and slot 1 locked, slot 2 is chosen and startIndex
    // becomes 0.
    const int start = group.startIndex;
    int slot = start;
    do {
        const int status = group.sourceStatuses[size_t(slot)];
        if ((status & 1) == 0) {
            const int sourceIndex = status >> 1;
            if (!group.nonInterruptible || !_isPlaying(_sources[sourceIndex].sourceId)) {
                group.startIndex = slot + 1 >= group.totalSources ? 0 : slot + 1;
                return sourceIndex;
            }
        }
        slot = slot + 1 >= group.totalSources ? 0 : slot + 1;
    } while (slot != start);
    // Every slot was locked or busy.
    return int(CD_NO_SOURCE);
}

void CDSoundEngine::_lockSource(int sourceIndex, bool lock) {
    for (_sourceGroup& group : _sourceGroups) {
        for (int& status : group.sourceStatuses) {
            // Each source sits in at most one group, so the first match is the only match and the
            // search stops there.
            if ((status >> 1) == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
                return;
            }
        }
    }
}

ALuint CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop) {
    // CD_MUTE means the sound was deliberately not played, and CD_NO_SOURCE means no source could
    // take it.
    if (!enabled_ || !functioning_ || !validateBufferId(soundId)) return CD_MUTE;
    if (sourceGroupId < 0 || uint64_t(sourceGroupId) >= _sourceGroupTotal) return CD_NO_SOURCE;
    if (_sourceGroups[size_t(sourceGroupId)].enabled) return CD_MUTE;

    const int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == int(CD_NO_SOURCE)) return CD_NO_SOURCE;

    _sourceInfo& source = _sources[sourceIndex];
    const ALuint buffer = _buffers[size_t(soundId)].bufferId;
    alGetError();
    if (_isPlaying(source.sourceId)) alSourceStop(source.sourceId);
    alSourcei(source.sourceId, AL_BUFFER, ALint(buffer));
    alSourcef(source.sourceId, AL_PITCH, pitch);
    alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.sourceId, AL_GAIN, gain);
    // Pan is applied as the x position of the source.
    alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    // Errors from the set-up calls are cleared so that only the result of alSourcePlay is judged.
    alGetError();
    alSourcePlay(source.sourceId);
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        source.attachedBufferId = buffer;
        // On success the OpenAL source id is returned, so the caller can later stop it with
        // stopSound.
        return source.sourceId;
    }
    lastErrorCode_ = error;
    // A failure with no current context is reported to observers and the sink as a lost context.
    if (alcGetCurrentContext() == nullptr) CDPostNotification(kCDN_BadAlContext);
    return CD_NO_SOURCE;
}

Ref<CDSoundSource> CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!functioning_) return nullptr;
    const int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == int(CD_NO_SOURCE)) return nullptr;
    Ref<CDSoundSource> result = makeRef<CDSoundSource>(_sources[sourceIndex].sourceId, sourceIndex, this);
    // The lock bit keeps playSound from giving this source to another sound while the
    // CDSoundSource exists.
    _lockSource(sourceIndex, true);
    if (!_soundSourceAttachToBuffer(result, soundId)) return nullptr;  // releasing unlocks the slot
    result->setPitch(1.0f);
    result->setPan(0.0f);
    result->setGain(1.0f);
    result->setLooping(false);
    return result;
}

bool CDSoundEngine::_soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId) {
    if (soundId < 0 || soundId >= bufferTotal_) return false;
    const ALuint sourceId = soundSource->_sourceId;
    alGetError();
    // The source is stopped before it is rebound, since OpenAL will not change the buffer of a
    // playing source.
    if (_isPlaying(sourceId)) alSourceStop(sourceId);
    const ALuint buffer = _buffers[size_t(soundId)].bufferId;
    alSourcei(sourceId, AL_BUFFER, ALint(buffer));
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) return false;
    _sources[soundSource->_sourceIndex].attachedBufferId = buffer;
    soundSource->_soundId = soundId;
    return true;
}

void CDSoundEngine::_soundSourcePreRelease(CDSoundSource* soundSource) {
    // Clearing the lock bit puts the source back in its group's round-robin.
    _lockSource(int(soundSource->_sourceIndex), false);
}

void CDSoundEngine::stopSound(ALuint sourceId) {
    if (!functioning_) return;
    alSourceStop(sourceId);
    alGetError();
}

void CDSoundEngine::stopAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) alSourceStop(_sources[i].sourceId);
    alGetError();
}

float CDSoundEngine::masterGain() const {
    // While muted the listener gain is 0, so the gain to be restored is reported instead.
    if (mute_) return _preMuteGain;
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void CDSoundEngine::setMasterGain(float newGainValue) {
    // A gain set while muted is only stored, and it takes effect on unmute.
    if (mute_)
        _preMuteGain = newGainValue;
    else
        alListenerf(AL_GAIN, newGainValue);
}

void CDSoundEngine::setMute(bool mute) {
    if (mute == mute_) return;
    if (mute) {
        _preMuteGain = masterGain();
        alListenerf(AL_GAIN, 0.0f);
        mute_ = true;
    } else {
        // The flag is cleared before setMasterGain is called, so the stored gain reaches the
        // listener. Example: a gain of 0.8 is saved on mute, the listener sits at 0, and unmuting
        // writes 0.8 back.
        mute_ = false;
        setMasterGain(_preMuteGain);
    }
}

void CDSoundEngine::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Disabling silences everything at once, and playSound refuses new sounds until the engine is
    // enabled again.
    if (!enabled) stopAllSounds();
}
