#pragma once
// Short sounds on OpenAL: a table of buffers indexed by sound id, and up to 32
// sources divided into groups that play round-robin. A played sound's handle
// is the OpenAL name of its source.

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CDAudioInterruptProtocol.h"
#include "Ref.h"
#include "Value.h"

class CDSoundSource;
class CDBufferLoadRequest;
class DispatchQueue;

// Returned in place of a source name.
constexpr ALuint CD_MUTE = 0xFEEDBAB;       // muted, disabled or nothing to play
constexpr ALuint CD_NO_SOURCE = 0xFEEDFAC;  // no source free

constexpr int CD_SOURCE_LIMIT = 32;
constexpr int CD_BUFFERS_START = 64;
constexpr int CD_BUFFERS_INCREMENT = 16;

enum CDBufferState { CD_BS_EMPTY = 0, CD_BS_LOADED = 1, CD_BS_FAILED = 2 };

struct _bufferInfo {
    ALuint bufferId = 0;
    int bufferState = CD_BS_EMPTY;
    int format = 0;
    int sizeInBytes = 0;
    int frequencyInHertz = 0;
};

struct _sourceInfo {
    ALuint sourceId = 0;
    ALuint attachedBufferId = 0;
};

struct _sourceGroup {
    int startIndex = 0;
    int currentIndex = 0;
    int totalSources = 0;
    bool enabled = false;  // set: the group is silenced
    bool nonInterruptible = false;
    // Source index shifted left by one; bit 0 locks the slot.
    std::vector<int> sourceStatuses;
};

class CDSoundEngine : public Object, public CDAudioInterruptProtocol {
public:
    CDSoundEngine();
    ~CDSoundEngine() override;
    CDSoundEngine(const CDSoundEngine&) = delete;
    CDSoundEngine& operator=(const CDSoundEngine&) = delete;

    // Mixer rate asked of the device by engines created afterwards.
    static void setMixerSampleRate(int sampleRate);

    // Groups.
    void defineSourceGroups(const int* sourceGroupDefinitions, unsigned total);
    void defineSourceGroups(const Value::Array& sourceGroupDefinitions);
    uint64_t sourceGroupTotal() const { return _sourceGroupTotal; }
    int sourceTotal() const { return sourceTotal_; }
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // YES silences the group (and stops what it plays); NO lets it play again.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId) const;
    void stopSourceGroup(int sourceGroupId);

    // Buffers.
    bool loadBuffer(int soundId, const std::string& filePath);
    bool loadBufferFromData(int soundId, const void* soundData, int format, int size, int freq);
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId) const;
    int bufferSizeInBytes(int soundId) const;
    int bufferFrequencyInHertz(int soundId) const;
    float bufferDurationInSeconds(int soundId) const;
    int bufferTotal() const { return bufferTotal_; }
    // Loads the requests on a background queue; "kCDN_AsynchLoadComplete" is
    // posted on the main thread when they are done.
    void loadBuffersAsynchronously(const std::vector<Ref<CDBufferLoadRequest>>& loadRequests);

    // Playback.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    Ref<CDSoundSource> soundSourceForSound(int soundId, int sourceGroupId);
    void stopSound(ALuint sourceId);
    void stopAllSounds();
    float masterGain() const;
    void setMasterGain(float newGainValue);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    ALCcontext* openALContext() const { return context; }
    int lastErrorCode() const { return lastErrorCode_; }
    bool functioning() const { return functioning_; }
    float asynchLoadProgress() const { return asynchLoadProgress_.load(); }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_.store(progress); }
    bool getGainWorks() const { return getGainWorks_; }
    void _dumpSourceGroupsInfo() const {}
    // The OpenAL names of a source slot and of a sound's buffer, 0 for none
    // (for tools that list what plays).
    ALuint sourceIdAt(int index) const { return index >= 0 && index < sourceTotal_ ? _sources[index].sourceId : 0; }
    ALuint alBufferForSound(int soundId) const {
        return validateBufferId(soundId) ? _buffers[size_t(soundId)].bufferId : 0;
    }

    // Used by CDSoundSource.
    bool _soundSourceAttachToBuffer(CDSoundSource* soundSource, int soundId);
    void _soundSourcePreRelease(CDSoundSource* soundSource);

private:
    bool _initOpenAL();
    void _generateSources();
    void _generateBuffers(int startIndex, int endIndex);
    bool _resizeBuffers(int increment);
    void _testGetGain();
    void _lockSource(int sourceIndex, bool lock);
    int _getSourceIndexForSourceGroup(int sourceGroupId);
    void _redefineSourceGroups(const int* definitions, unsigned total);
    bool _setUpSourceGroups(const int* definitions, unsigned total);
    void _freeSourceGroups();
    bool _isPlaying(ALuint sourceId) const;

    std::vector<_bufferInfo> _buffers;
    int bufferTotal_ = 0;
    _sourceInfo _sources[CD_SOURCE_LIMIT];
    int sourceTotal_ = 0;
    std::vector<_sourceGroup> _sourceGroups;
    uint64_t _sourceGroupTotal = 0;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    float _preMuteGain = 1.0f;
    std::mutex _mutexBufferLoad;
    std::mutex _asynchLoadLock;
    std::unique_ptr<DispatchQueue> _loadQueue;
    bool mute_ = false;
    bool enabled_ = true;
    int lastErrorCode_ = 0;
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
};

// A source lent to one owner: group playback skips its slot until the object
// is destroyed.
class CDSoundSource : public Object, public CDAudioInterruptProtocol, public CDAudioTransportProtocol {
public:
    CDSoundSource(ALuint sourceId, int sourceIndex, CDSoundEngine* engine);
    ~CDSoundSource() override;

    void setPitch(float pitch);
    float pitch();
    void setGain(float gain);
    float gain();
    void setPan(float pan);
    float pan();
    void setLooping(bool looping);
    bool looping();
    bool isPlaying();

    bool play() override;
    bool pause() override;
    bool stop() override;
    bool rewind() override;

    void setSoundId(int soundId);
    int soundId() const { return _soundId; }
    float durationInSeconds() const;

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    int lastError() const { return lastError_; }
    ALuint sourceId() const { return _sourceId; }
    unsigned sourceIndex() const { return _sourceIndex; }

private:
    friend class CDSoundEngine;
    void storeError() { lastError_ = alGetError(); }

    ALuint _sourceId;
    unsigned _sourceIndex;
    // Not owned: a source outliving its engine no longer reaches it.
    WeakRef<CDSoundEngine> _engine;
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
    int lastError_ = AL_NO_ERROR;
    // The gain and pitch last set on the source without error (-1 unknown):
    // owners set them every frame, mostly to the value they already have,
    // and the source is lent to this object alone, so an unchanged value
    // skips the driver call and a read needs none.
    float _gainSet = -1.0f;
    float _pitchSet = -1.0f;
    // The source was seen not playing, or stopped, and has not been played
    // since: nothing else plays a lent source, so it is still not playing
    // and `isPlaying` needs no driver call.
    bool _knownStopped = false;
};

// Passes mute and enable switches on to its members.
class CDAudioInterruptTargetGroup : public Object, public CDAudioInterruptProtocol {
public:
    CDAudioInterruptTargetGroup() { children_.reserve(32); }
    // The member must adopt CDAudioInterruptProtocol; others are ignored.
    void addAudioInterruptTarget(Object* interruptibleTarget);
    void removeAudioInterruptTarget(Object* interruptibleTarget);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

private:
    struct Member {
        Ref<Object> object;
        CDAudioInterruptProtocol* target;
    };
    std::vector<Member> children_;
    bool mute_ = false;
    bool enabled_ = true;
};

class CDBufferLoadRequest : public Object {
public:
    CDBufferLoadRequest(int soundId, std::string filePath) : _soundId(soundId), _filePath(std::move(filePath)) {}
    int soundId() const { return _soundId; }
    const std::string& filePath() const { return _filePath; }

private:
    const int _soundId;
    const std::string _filePath;
};

// Loads a list of buffers into an engine, in order, updating its progress.
class CDAsynchBufferLoader : public Object {
public:
    CDAsynchBufferLoader(std::vector<Ref<CDBufferLoadRequest>> loadRequests, CDSoundEngine* theSoundEngine)
        : _loadRequests(std::move(loadRequests)), _soundEngine(theSoundEngine) {}
    void main();

private:
    std::vector<Ref<CDBufferLoadRequest>> _loadRequests;
    Ref<CDSoundEngine> _soundEngine;
};
