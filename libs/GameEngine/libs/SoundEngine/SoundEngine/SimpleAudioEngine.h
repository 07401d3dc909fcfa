#pragma once
// The small facade of the sound stack: effects by file name through the sound
// engine, music through the audio manager's music channel. CDBufferManager
// maps effect file names to the engine's buffer ids.

#include <AL/al.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "CDAudioInterruptProtocol.h"
#include "CDAudioManager.h"
#include "CDSoundEngine.h"
#include "Ref.h"

class CDBufferManager : public Object {
public:
    explicit CDBufferManager(CDSoundEngine* theSoundEngine);

    // The file's buffer id, loading it into a free id when asked to create
    // it; -1 when the file has no buffer.
    int bufferForFile(const std::string& filePath, bool create);
    void releaseBufferForFile(const std::string& filePath);
    // Every loaded file with its buffer id (for tools that list what plays).
    const std::unordered_map<std::string, int>& loadedBuffers() const { return _loadedBuffers; }

private:
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;  // reused last-in first-out
    WeakRef<CDSoundEngine> _soundEngine;
    int _nextBufferId = 0;
};

class SimpleAudioEngine : public Object, public CDAudioInterruptProtocol {
public:
    static SimpleAudioEngine* sharedEngine();
    static void end();

    // A second instance while the shared one exists is a programming error.
    SimpleAudioEngine();
    ~SimpleAudioEngine() override;

    // Music.
    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const;
    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);

    // Effects: the playing source's name, or CD_MUTE / CD_NO_SOURCE.
    ALuint playEffect(const std::string& filePath, bool loop = false);
    ALuint playEffect(const std::string& filePath, float pitch, float pan, float gain, bool loop = false);
    void stopEffect(ALuint soundId);
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    // A source locked for the caller, or null when the file has no buffer.
    Ref<CDSoundSource> soundSourceForFile(const std::string& filePath);
    float effectsVolume() const;
    void setEffectsVolume(float volume);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    CDAudioManager* audioManager() const { return _audioManager; }
    CDSoundEngine* soundEngine() const { return _soundEngine; }
    CDBufferManager* bufferManager() const { return _bufferManager; }

private:
    Ref<CDAudioManager> _audioManager;
    Ref<CDSoundEngine> _soundEngine;
    Ref<CDBufferManager> _bufferManager;
    bool mute_ = false;
    bool enabled_ = true;
};
