#pragma once
// The engine's one audio service: effects by file name, the single
// background-music channel, controllable sound streams, and the two user
// settings kept in the key-value store ("soundDisabled" and
// "ingameBackgroundMusicEnabled_Test"). Everything goes through the audio
// facade and, for the session mode and the music loop count, the audio
// manager.
//
// The service ticks every frame on the director's scheduler: the tick runs
// the audio manager's per-frame update (music streaming, end of a pass), the
// music fade and the retry window that becoming active opens. It also hands
// the sound engine's notifications to the notification centre on the main
// thread, where the audio manager hears "kCDN_BadAlContext".

#include <AL/al.h>

#include <string>
#include <vector>

#include "Ref.h"

class GameEngineAudioStream;

class GameEngineAudio : public Object {
public:
    // Sound ids that mean that no source plays.
    static constexpr int kMuteMarker = 0xFEEDBAB;      // nothing played (disabled, no buffer)
    static constexpr int kNoSourceMarker = 0xFEEDFAC;  // every source locked or refused
    // Seconds of the music retry window that becoming active opens.
    static constexpr float kResumeWindow = 5.0f;

    static GameEngineAudio* Instance();

    GameEngineAudio();
    ~GameEngineAudio() override;

    // Effects; each returns the playing source's id or a marker.
    int playEffect(const std::string& file);
    int playEffectGain(const std::string& file, float gain);
    int playEffectPitch(const std::string& file, float pitch);
    int playEffectPitchGain(const std::string& file, float pitch, float gain);
    int playEffect(const std::string& file, float pitch, float pan, float gain, bool loop);
    // The priority is accepted and ignored.
    int playEffect(const std::string& file, float pitch, float pan, float gain, bool loop, int priority);
    // Plays at a random pitch between the two, in steps of 0.01.
    void playEffectWithPitchRangeFrom(const std::string& file, float from, float to);
    void stopEffect(int soundId);
    // YES unless that source is playing.
    bool isEffectFinished(int soundId) const;
    void preloadEffect(const std::string& file);
    // Each loads the common effects once per process.
    void preloadAllEffects();
    void postloadEffects();
    static int normalizeSoundId(int soundId);
    Ref<GameEngineAudioStream> getAudioStreamForEffect(const std::string& file);

    // Music. An empty file name stands for none.
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    // YES keeps the music when the user enabled music during races.
    void stopBackgroundMusic(bool keepInGame);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);
    void fadeBackgroundTo(float volume);
    // The current pass of the music becomes its last.
    void unloopBackgroundMusic();
    bool backgroundMusicPlaying() const { return _backgroundMusicPlaying; }
    void setBackgroundMusicPlaying(bool playing) { _backgroundMusicPlaying = playing; }
    const std::string& backgroundMusicFile() const { return _backgroundMusicFile; }
    void setBackgroundMusicFile(const std::string& file) { _backgroundMusicFile = file; }

    // Settings.
    bool disabled() const { return _disabled; }
    void setDisabled(bool disabled);
    bool backgroundMusicInGameEnabled() const { return _backgroundMusicInGameEnabled; }
    void setBackgroundMusicInGameEnabled(bool enabled);
    bool allowBackgroundMusicWhenDisabledInStorage() const { return _allowBackgroundMusicWhenDisabledInStorage; }
    void setAllowBackgroundMusicWhenDisabledInStorage(bool allow) { _allowBackgroundMusicWhenDisabledInStorage = allow; }

    // Lifecycle.
    void applicationDidBecomeActive();
    void tick(double dt);

    // State for tests and diagnostics.
    const std::vector<std::string>& audioEffectFiles() const { return _audioEffectFiles; }
    bool isFading() const { return _isFading; }
    float timeResumeBackgroundMusic() const { return _timeResumeBackgroundMusic; }
    int resumeTries() const { return _resumeTries; }

private:
    void preloadEffectFiles();

    std::vector<std::string> _audioEffectFiles;
    bool _bAudioEffectsPreloaded = false;
    bool _bAudioEffectsPostloaded = false;
    bool _disabled = false;
    bool _backgroundMusicInGameEnabled = false;
    bool _backgroundMusicPlaying = false;
    bool _isFading = false;
    float _backgroundFadeDestination = 0.0f;
    float _timeResumeBackgroundMusic = -1.0f;
    int _resumeTries = 0;
    float _backgroundMusicGain = 1.0f;
    std::string _backgroundMusicFile;
    bool _allowBackgroundMusicWhenDisabledInStorage = true;
};
