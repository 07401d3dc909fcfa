#pragma once
// The audio manager: the sound engine for effects, two long-audio channels
// (channel 0 is the background music) and the audio session. On Linux the
// session is a small stand-in: no other application's audio is ever playing,
// activation always succeeds, and it is never interrupted, so nothing calls
// the interruption pair (beginInterruption, endInterruption). The
// application's resign, become-active and terminate events, which the engine
// forwards with CDAudioManager::postApplicationNotification, drive the resign
// behaviour.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "CDAudioInterruptProtocol.h"
#include "CDAudioPlayer.h"
#include "CDSoundEngine.h"
#include "Ref.h"
#include "Selectors.h"

extern const char* const kCDN_AudioManagerInitialised;

extern const char* const kCDAudioSessionCategoryAmbient;
extern const char* const kCDAudioSessionCategorySoloAmbient;
extern const char* const kCDAudioSessionCategoryPlayback;
extern const char* const kCDAudioSessionCategoryPlayAndRecord;

extern const char* const kCDApplicationWillResignActiveNotification;
extern const char* const kCDApplicationDidBecomeActiveNotification;
extern const char* const kCDApplicationWillTerminateNotification;

// Session modes.
enum {
    kAMM_FxOnly = 0,
    kAMM_FxPlusMusic = 1,
    kAMM_FxPlusMusicIfNoOtherAudio = 2,
    kAMM_MediaPlayback = 3,
    kAMM_PlayAndRecord = 4,
};

// Resign behaviours.
enum {
    kAMRBDoNothing = 0,
    kAMRBStopPlay = 1,
    kAMRBStop = 2,
};

// The process's audio session.
class CDAudioSession {
public:
    static CDAudioSession& shared();
    bool setCategory(const std::string& category);
    const std::string& category() const { return _category; }
    bool setActive(bool active);
    bool active() const { return _active; }
    bool otherAudioIsPlaying() const { return false; }
    // The output route's name; empty means no route.
    std::string route() const { return "Speaker"; }

private:
    std::string _category = kCDAudioSessionCategorySoloAmbient;
    bool _active = false;
};

class CDLongAudioSource;

class CDLongAudioSourceDelegate {
public:
    virtual ~CDLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {}
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource*) {}
};

// One channel of long audio (music) with its own player.
class CDLongAudioSource : public Object, public CDAudioInterruptProtocol, public CDAudioPlayerDelegate {
public:
    CDLongAudioSource() = default;
    ~CDLongAudioSource() override;

    // Loading the file that is loaded rewinds its player; a file whose
    // earlier load failed is opened again.
    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    void rewind();
    void resume();
    bool isPlaying() const;

    float volume() const { return _volume; }
    void setVolume(float volume);
    int64_t numberOfLoops() const { return _numberOfLoops; }
    void setNumberOfLoops(int64_t loops);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    void audioPlayerDidFinishPlaying(CDAudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(CDAudioPlayer*) override {}
    void audioPlayerEndInterruption(CDAudioPlayer* player) override;

    CDAudioPlayer* audioSourcePlayer() const { return _audioSourcePlayer; }
    const std::string& audioSourceFilePath() const { return _audioSourceFilePath; }
    CDLongAudioSourceDelegate* delegate() const { return _delegate; }
    void setDelegate(CDLongAudioSourceDelegate* delegate) { _delegate = delegate; }
    bool backgroundMusic() const { return _backgroundMusic; }
    void setBackgroundMusic(bool backgroundMusic) { _backgroundMusic = backgroundMusic; }
    bool systemPaused() const { return _systemPaused; }
    void setSystemPaused(bool systemPaused) { _systemPaused = systemPaused; }
    int state() const { return _state; }

    // Polls the player for the end of playback.
    void update();

private:
    Ref<CDAudioPlayer> _audioSourcePlayer;
    std::string _audioSourceFilePath;
    int64_t _numberOfLoops = 0;
    float _volume = 1.0f;
    CDLongAudioSourceDelegate* _delegate = nullptr;  // not retained
    bool mute_ = false;
    bool enabled_ = true;
    bool _backgroundMusic = false;
    bool _systemPaused = false;
    int _state = 0;
};

class CDAudioManager : public Object, public CDLongAudioSourceDelegate, public CDAudioInterruptProtocol {
public:
    // Creates the manager on first use with the configured mode (2 unless
    // configure was called) and posts kCDN_AudioManagerInitialised.
    static CDAudioManager* sharedManager();
    static void configure(int mode);
    // Creates the shared manager on a background queue.
    static void initAsynchronously(int mode);
    // 0 not created, 1 being created in the background, 2 created.
    static int sharedManagerState();
    // Releases the shared manager. With none left the state reads 0 again,
    // so that a later creation, a background one too, can run.
    static void end();
    // Delivers one of the application notifications (kCDApplication...) to
    // the shared manager when it exists and observes them.
    static void postApplicationNotification(const std::string& name);

    // A second instance while the shared one exists is a programming error.
    explicit CDAudioManager(int mode);
    ~CDAudioManager() override;

    void setMode(int mode);
    bool isOtherAudioPlaying() const;
    bool audioSessionSetCategory(const std::string& category);
    bool audioSessionSetActive(bool active);
    bool isDeviceMuted() const;
    const std::string& audioSessionCategory() const { return _audioSessionCategory; }

    // Null for a channel other than 0 or 1.
    CDLongAudioSource* audioSourceForChannel(int channel) const;
    CDLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);
    CDLongAudioSource* backgroundMusic() const { return _backgroundMusic; }
    CDSoundEngine* soundEngine() const { return _soundEngine; }

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void rewindBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

    // The listener is not retained; a listener that is gone is not called.
    void setBackgroundMusicCompletionListener(Object* listener, SEL_CallFunc selector);
    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* source) override;

    void setResignBehavior(int resignBehavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    void beginInterruption();
    void endInterruption();
    void endInterruptionWithFlags(unsigned flags);
    // For kCDN_BadAlContext, which the manager observes for its whole life:
    // restores sound when an interruption's end was lost.
    void badAlContextHandler();

    // Polls the channels for the end of playback, which tells the completion
    // listener; the engine calls it once per frame.
    void update();

private:
    void audioSessionInterrupted();
    void audioSessionResumed();

    Ref<CDSoundEngine> _soundEngine;
    std::vector<Ref<CDLongAudioSource>> _audioSourceChannels;
    CDLongAudioSource* _backgroundMusic = nullptr;
    std::string _audioSessionCategory;
    int _mode = kAMM_FxPlusMusicIfNoOtherAudio;
    WeakRef<Object> _backgroundMusicCompletionListener;
    SEL_CallFunc _backgroundMusicCompletionSelector = nullptr;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool enabled_ = true;
    bool _isObservingAppEvents = false;
    int _resignBehavior = kAMRBDoNothing;
};
