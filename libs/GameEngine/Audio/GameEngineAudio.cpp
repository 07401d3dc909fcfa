/*
 * Implements the audio service as a lazily built singleton that forwards effects and music to the
 * shared audio facade and keeps its own flags for what it believes is playing. Instance builds the
 * object, stores it, then schedules tick on the director's scheduler with interval 0. A reset,
 * registered once with the singleton registry, unschedules that tick, unhooks the notification
 * sink and drops the object. The constructor reads the two stored settings and reapplies the ones
 * that are set. playBackgroundMusic and the settings gate music on those flags, while
 * fadeBackgroundTo and applicationDidBecomeActive only record targets that tick then works off
 * frame by frame.
 */
#include "GameEngineAudio.h"

#include "CCDirector.h"
#include "CCNotificationCenter.h"
#include "CCScheduler.h"
#include "CDAudioManager.h"
#include "CDNotifications.h"
#include "GameEngineAudioStream.h"
#include "GameEngineAudioStreamManager.h"
#include "GameEngineDevice.h"
#include "GameEngineMath.h"
#include "GameEngineStorage.h"
#include "Log.h"
#include "SimpleAudioEngine.h"
#include "Singletons.h"
#include "TaskQueue.h"

namespace {

constexpr const char* kSoundDisabledKey = "soundDisabled";
constexpr const char* kInGameMusicKey = "ingameBackgroundMusicEnabled_Test";

// The volume step of a fade, taken once per tick.
constexpr float kFadeStep = 0.01f;

// The reference lives in this function's static, so Instance and the reset closure both see and
// clear the same one.
Ref<GameEngineAudio>& sharedAudio() {
    static Ref<GameEngineAudio> audio;
    return audio;
}

// The sound engine sits below the scene graph: its notifications reach the
// notification centre through this sink, always on the main thread.
void installNotificationSink() {
    CDSetNotificationSink([](const std::string& name) {
        // The name is copied into the posted closure, so it stays valid when the main thread runs
        // it after the sink call has returned.
        MainThreadQueue::shared().post(
            [name] { CCNotificationCenter::defaultCenter()->postNotification(name, nullptr, Value()); });
    });
}

}  // namespace

GameEngineAudio* GameEngineAudio::Instance() {
    if (sharedAudio()) return sharedAudio().get();
    // The director first, so that its reset runs after this service's.
    CCScheduler* scheduler = CCDirector::sharedDirector()->scheduler();
    // The lambda runs only on the first call that gets past the early return, so the reset is
    // registered once per process even if the service is rebuilt after a reset.
    static bool registered = [] {
        Singletons::registerReset("GameEngineAudio", [] {
            // Moving the reference out means the instance is dropped only after its tick has been
            // unscheduled and the sink unhooked, and both happen only if an instance existed.
            if (Ref<GameEngineAudio> audio = std::move(sharedAudio())) {
                CCDirector::sharedDirector()->scheduler()->unscheduleAllForTarget(audio.get());
                CDSetNotificationSink(nullptr);
            }
            sharedAudio() = nullptr;
        });
        return true;
    }();
    (void)registered;
    // Stored before scheduling so the scheduler gets the live pointer; the constructor runs before
    // this store, so it must not call Instance or a second service would be built.
    sharedAudio() = makeRef<GameEngineAudio>();
    scheduler->scheduleSelector(schedule_selector(GameEngineAudio::tick), sharedAudio().get(), 0.0, false);
    return sharedAudio().get();
}

GameEngineAudio::GameEngineAudio() {
    _isFading = false;
    GameEngineStorage* store = GameEngineStorage::Instance();
    store->initValueForKeyIntValue(kInGameMusicKey, 0);

    installNotificationSink();
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->setResignBehavior(kAMRBStopPlay, true);

    // The common effects that preloadAllEffects and postloadEffects load.
    _audioEffectFiles = {"click.wav", "finished.wav", "brake1.wav", "applauseGoal.wav", "impactGravel.wav"};

    // Only stored true values are reapplied; each setter writes its value back to storage, and the
    // fields already start false.
    if (store->getBoolValueForKey(kSoundDisabledKey)) setDisabled(true);
    if (store->getBoolValueForKey(kInGameMusicKey)) setBackgroundMusicInGameEnabled(true);
}

GameEngineAudio::~GameEngineAudio() = default;

// ---- effects ----

int GameEngineAudio::playEffect(const std::string& file) { return playEffect(file, 1.0f, 0.0f, 1.0f, false); }

// These shortcuts fill in pitch 1.0, pan 0, gain 1.0 and no looping for whatever they do not take.
int GameEngineAudio::playEffectGain(const std::string& file, float gain) {
    return playEffect(file, 1.0f, 0.0f, gain, false);
}

int GameEngineAudio::playEffectPitch(const std::string& file, float pitch) {
    return playEffect(file, pitch, 0.0f, 1.0f, false);
}

int GameEngineAudio::playEffectPitchGain(const std::string& file, float pitch, float gain) {
    return playEffect(file, pitch, 0.0f, gain, false);
}

int GameEngineAudio::playEffect(const std::string& file, float pitch, float pan, float gain, bool loop) {
    // Whatever id or marker the facade returns is narrowed to int and handed back.
    return int(SimpleAudioEngine::sharedEngine()->playEffect(file, pitch, pan, gain, loop));
}

int GameEngineAudio::playEffect(const std::string& file, float pitch, float pan, float gain, bool loop, int) {
    return playEffect(file, pitch, pan, gain, loop);
}

void GameEngineAudio::playEffectWithPitchRangeFrom(const std::string& file, float from, float to) {
    // The bounds become hundredths, truncated: from 1.0 to 1.5 asks the math service for a whole
    // number between 100 and 150, and a draw of 123 plays at pitch 1.23.
    const int step = GameEngineMath::Instance()->getRandomFrom(int(from * 100.0f), int(to * 100.0f));
    playEffect(file, float(step) * 0.01f, 0.0f, 1.0f, false);
}

void GameEngineAudio::stopEffect(int soundId) { SimpleAudioEngine::sharedEngine()->stopEffect(ALuint(soundId)); }

bool GameEngineAudio::isEffectFinished(int soundId) const {
    ALint state = 0;
    // state starts at 0 and a failed query leaves it there, so ids that are no source, markers
    // included, read as finished; paused and stopped sources do too.
    alGetSourcei(ALuint(soundId), AL_SOURCE_STATE, &state);
    // Clears the error flag so a failed query does not show up at the next OpenAL error check.
    alGetError();
    return state != AL_PLAYING;
}

void GameEngineAudio::preloadEffect(const std::string& file) { SimpleAudioEngine::sharedEngine()->preloadEffect(file); }

void GameEngineAudio::preloadEffectFiles() {
    for (const std::string& file : _audioEffectFiles) preloadEffect(file);
}

void GameEngineAudio::preloadAllEffects() {
    // Each of the two flags guards only its own method, and both walk the same file list.
    if (_bAudioEffectsPreloaded) return;
    _bAudioEffectsPreloaded = true;
    preloadEffectFiles();
}

void GameEngineAudio::postloadEffects() {
    if (_bAudioEffectsPostloaded) return;
    _bAudioEffectsPostloaded = true;
    preloadEffectFiles();
}

// For example, 500007 becomes 7 while 499999 stays as it is.
int GameEngineAudio::normalizeSoundId(int soundId) { return soundId >= 500000 ? soundId - 500000 : soundId; }

Ref<GameEngineAudioStream> GameEngineAudio::getAudioStreamForEffect(const std::string& file) {
    return GameEngineAudioStream::streamWithFile(file);
}

// ---- music ----

void GameEngineAudio::playBackgroundMusic(const std::string& file, bool loop) {
    // Asking for the file already playing keeps it running instead of restarting it.
    if (_backgroundMusicPlaying && _backgroundMusicFile == file) return;
    if (_disabled) return;
    // Music starts only when the user enabled in-game music in storage or the allow flag, true by
    // default, lets it through.
    if (!GameEngineStorage::Instance()->getBoolValueForKey(kInGameMusicKey) &&
        !_allowBackgroundMusicWhenDisabledInStorage)
        return;
    // Stopping before the empty check makes an empty name stop the current music and start
    // nothing.
    stopBackgroundMusic();
    if (file.empty()) return;
    _backgroundMusicPlaying = true;
    _backgroundMusicFile = file;
    GameEngineAudioStreamManager::Instance()->startedBackgroundMusicWithPath(file, loop, _backgroundMusicGain);
    SimpleAudioEngine::sharedEngine()->playBackgroundMusic(file, loop);
    // A file that cannot be opened or decoded leaves the channel without a
    // player: the music does not count as playing, so a later call tries
    // again. Music that the session only holds back still counts.
    if (!CDAudioManager::sharedManager()->backgroundMusic()->audioSourcePlayer()) {
        VMLog("GameEngineAudio: cannot play music %s", file.c_str());
        _backgroundMusicPlaying = false;
        GameEngineAudioStreamManager::Instance()->stoppedBackgroundMusic();
    }
}

void GameEngineAudio::stopBackgroundMusic() {
    _backgroundMusicPlaying = false;
    GameEngineAudioStreamManager::Instance()->stoppedBackgroundMusic();
    SimpleAudioEngine::sharedEngine()->stopBackgroundMusic();
}

void GameEngineAudio::stopBackgroundMusic(bool keepInGame) {
    // With keepInGame set and in-game music enabled, the music keeps playing and the flags stay as
    // they are.
    if (keepInGame && _backgroundMusicInGameEnabled) return;
    stopBackgroundMusic();
}

void GameEngineAudio::pauseBackgroundMusic() { SimpleAudioEngine::sharedEngine()->pauseBackgroundMusic(); }

void GameEngineAudio::resumeBackgroundMusic() { SimpleAudioEngine::sharedEngine()->resumeBackgroundMusic(); }

float GameEngineAudio::backgroundMusicVolume() const {
    return SimpleAudioEngine::sharedEngine()->backgroundMusicVolume();
}

void GameEngineAudio::setBackgroundMusicVolume(float volume) {
    // The stored gain is what the next playBackgroundMusic reports to the stream manager; fades in
    // tick set the facade volume directly and leave this field alone.
    _backgroundMusicGain = volume;
    SimpleAudioEngine::sharedEngine()->setBackgroundMusicVolume(volume);
    GameEngineAudioStreamManager::Instance()->changedBackgroundMusicVolumeTo(volume);
}

void GameEngineAudio::fadeBackgroundTo(float volume) {
    // Only records the target; tick moves the volume toward it by one step per frame.
    _backgroundFadeDestination = volume;
    _isFading = true;
}

void GameEngineAudio::unloopBackgroundMusic() {
    CDAudioManager::sharedManager()->backgroundMusic()->setNumberOfLoops(0);
}

// ---- settings ----

void GameEngineAudio::setDisabled(bool disabled) {
    _disabled = disabled;
    GameEngineStorage::Instance()->setValueForKeyBoolValue(kSoundDisabledKey, disabled);
    SimpleAudioEngine::sharedEngine()->setEnabled(!disabled);
    // Clearing the playing flag lets a later playBackgroundMusic with the same file start again,
    // once sound is enabled, instead of returning early.
    if (disabled) _backgroundMusicPlaying = false;
}

void GameEngineAudio::setBackgroundMusicInGameEnabled(bool enabled) {
    _backgroundMusicInGameEnabled = enabled;
    GameEngineStorage::Instance()->setValueForKeyBoolValue(kInGameMusicKey, enabled);
}

// ---- lifecycle ----

void GameEngineAudio::applicationDidBecomeActive() {
    // Opens the window of kResumeWindow seconds that tick uses to bring the music back, with a
    // fresh try count.
    _timeResumeBackgroundMusic = kResumeWindow;
    _resumeTries = 0;
}

void GameEngineAudio::tick(double dt) {
    SimpleAudioEngine* engine = SimpleAudioEngine::sharedEngine();
    // Runs on every tick, before the fade and the resume window.
    engine->audioManager()->update();

    if (_isFading) {
        // The facade's volume is read on each tick, so a volume set elsewhere mid-fade becomes the
        // new start; from 0.8 toward 0.5 the fade takes about 30 steps of 0.01.
        const float v = engine->backgroundMusicVolume();
        const float d = _backgroundFadeDestination;
        float next;
        // The fade ends on the step that reaches or passes the destination;
        // that step lands on it exactly.
        if (v < d) {
            next = v + kFadeStep;
            if (next >= d) _isFading = false;
        } else {
            next = v - kFadeStep;
            if (next <= d) _isFading = false;
        }
        engine->setBackgroundMusicVolume(_isFading ? next : d);
    }

    // A non-positive time means no window is open; -1 is the resting value.
    if (_timeResumeBackgroundMusic <= 0.0f) return;
    _timeResumeBackgroundMusic -= float(dt);
    ++_resumeTries;
    // The check runs only on every tenth tick in the window; at 60 ticks a second a 5-second
    // window gives about 30 checks.
    if (_resumeTries % 10 != 0) return;
    // A resume is tried only when this service thinks music is playing, the facade says it is not,
    // and the device multitasks; otherwise the window closes at once.
    if (_backgroundMusicPlaying && !engine->isBackgroundMusicPlaying() &&
        GameEngineDevice::Instance()->hasDeviceMultitasking()) {
        CDAudioManager* manager = engine->audioManager();
        manager->setMode(kAMM_FxPlusMusicIfNoOtherAudio);
        // While another application plays, the window stays open and the
        // check repeats.
        if (manager->isOtherAudioPlaying()) return;
        engine->resumeBackgroundMusic();
    }
    // Reached after a resume or when none was needed; a window that runs out while other audio
    // plays ends at the early return above instead.
    _timeResumeBackgroundMusic = -1.0f;
}
